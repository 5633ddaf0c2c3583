/*
 * Builds the shared kernel code as the portable set, in YamnetKernelsPortable.
 */
#include "YamnetForward.h"

#include <Eigen/Core>

#define YAMNET_KERNELS YamnetKernelsPortable
#include "YamnetKernels.inc"
