// Compiled with -mavx2 -mfma and called only where the processor has both. Eigen's templates are
// renamed here so that none of their AVX2 code can stand in for the portable copies at link time.
#include "YamnetForward.h"

#define Eigen QuilloEigenAvx2
#include <Eigen/Core>

#define YAMNET_KERNELS YamnetKernelsAvx2
#include "YamnetKernels.inc"
