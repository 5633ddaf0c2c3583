/*
 * Interprets the first subgraph of a TensorFlow Lite file with plain loops. The constructor loads
 * and verifies the bytes; run() fills m_values, keyed by tensor index, with the constants, then
 * the input, then the result of one operator after another in the file's order, so each finds its
 * inputs already there. Output shapes are taken from the file, not worked out. tensor() and
 * output() return pointers into m_values, which the next run() that gets past its error check
 * invalidates.
 */
#include "TfLiteReference.h"

#include "TfLiteModel_generated.h"

#include <QFile>

#include <cmath>
#include <cstring>
#include <functional>

namespace tfl = quillo::tflite;

namespace {

// The empty shape of a scalar gives 1, and a dimension of 0 gives 0, which makes forEachIndex()
// call nothing.
size_t count(const std::vector<int> &shape)
{
    size_t n = 1;
    for (const int d : shape)
        n *= size_t(d);
    return n;
}

// Row-major strides of a shape.
std::vector<size_t> strides(const std::vector<int> &shape)
{
    std::vector<size_t> s(shape.size(), 1);
    // The condition compares d before lowering it, so the body last runs with d = 1 and not at all
    // for rank 0 or 1. Shape {2, 3, 4} gives {12, 4, 1}.
    for (size_t d = shape.size(); d-- > 1;)
        s[d - 1] = s[d] * size_t(shape[d]);
    return s;
}

// Calls `f` with each index of `shape`, in row-major order.
void forEachIndex(const std::vector<int> &shape, const std::function<void(const std::vector<int> &)> &f)
{
    std::vector<int> index(shape.size(), 0);
    // The count ends the loop, not the index, which has wrapped round to zeros after the last
    // call. A scalar gets one call with an empty index.
    for (size_t n = count(shape); n > 0; --n) {
        f(index);
        // Counts like an odometer: in shape {2, 3}, raising {0, 2} overflows the last axis, which
        // returns to 0 and carries into the first, giving {1, 0}.
        for (size_t d = shape.size(); d-- > 0;) {
            if (++index[d] < shape[d])
                break;
            index[d] = 0;
        }
    }
}

// NumPy broadcasting of `t` to `shape`, at `index`.
double broadcastAt(const TfLiteReference::Tensor &t, const std::vector<int> &shape, const std::vector<int> &index)
{
    const std::vector<size_t> s = strides(t.shape);
    size_t at = 0;
    // Shapes are aligned at their last axis, and the leading axes that t lacks are passed over, so
    // t may not have more axes than the target shape. With t {3, 1}, target {2, 3, 4} and index
    // {1, 2, 3}, the offset is 1; axis 0 reads index 2, axis 1 has length 1 and stays at 0, so the
    // value at 2 is taken.
    const size_t offset = shape.size() - t.shape.size();
    for (size_t d = 0; d < t.shape.size(); ++d)
        at += s[d] * size_t(t.shape[d] == 1 ? 0 : index[d + offset]);
    return t.values[at];
}

// Applies the activation fused into an operator. Kinds without a case here, NONE among them, leave
// x as it is.
double activate(double x, tfl::ActivationFunctionType a)
{
    switch (a) {
    case tfl::ActivationFunctionType_RELU:
        return std::max(0.0, x);
    case tfl::ActivationFunctionType_RELU6:
        return std::clamp(x, 0.0, 6.0);
    default:
        return x;
    }
}

}

TfLiteReference::TfLiteReference(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    // The model is read in place, so these bytes must stay unchanged for as long as the object is
    // used.
    m_bytes = file.readAll();
    flatbuffers::Verifier verifier(reinterpret_cast<const uint8_t *>(m_bytes.constData()), size_t(m_bytes.size()));
    // FlatBuffers accessors do not check bounds themselves; the other methods rely on this check
    // having passed.
    if (!tfl::VerifyModelBuffer(verifier))
        m_error = QStringLiteral("not a TensorFlow Lite model");
}

// Scans the names in order, and the first match decides: the result is null if the last run stored
// no value for that tensor. The name is optional in the file, hence the null test before the
// comparison.
const TfLiteReference::Tensor *TfLiteReference::tensor(const QString &name) const
{
    const tfl::SubGraph *graph = tfl::GetModel(m_bytes.constData())->subgraphs()->Get(0);
    for (flatbuffers::uoffset_t i = 0; i < graph->tensors()->size(); ++i)
        if (graph->tensors()->Get(i)->name() && QString::fromStdString(graph->tensors()->Get(i)->name()->str()) == name)
            return m_values.contains(int(i)) ? &m_values.at(int(i)) : nullptr;
    return nullptr;
}

const TfLiteReference::Tensor *TfLiteReference::output(int index) const
{
    const tfl::SubGraph *graph = tfl::GetModel(m_bytes.constData())->subgraphs()->Get(0);
    // The graph lists its outputs as tensor indices, so the position is translated before the
    // lookup. The result is null until a run has computed that tensor.
    const int t = graph->outputs()->Get(flatbuffers::uoffset_t(index));
    return m_values.contains(t) ? &m_values.at(t) : nullptr;
}

bool TfLiteReference::run(const std::vector<float> &input)
{
    if (!m_error.isEmpty())
        return false;
    const tfl::Model *model = tfl::GetModel(m_bytes.constData());
    const tfl::SubGraph *graph = model->subgraphs()->Get(0);
    // Values of an earlier run must not pass for results of this one if it stops early.
    m_values.clear();

    // A tensor without a shape gets the empty one, which counts as a single value.
    const auto shapeOf = [&](int index) {
        const tfl::Tensor *t = graph->tensors()->Get(flatbuffers::uoffset_t(index));
        return t->shape() ? std::vector<int>(t->shape()->begin(), t->shape()->end()) : std::vector<int>{};
    };
    // Constants are read as they are stored: floats, 32-bit integers, or 8-bit integers (kept
    // raw here; DEQUANTIZE and the operators with 8-bit weights apply the scale).
    for (flatbuffers::uoffset_t i = 0; i < graph->tensors()->size(); ++i) {
        const tfl::Tensor *t = graph->tensors()->Get(i);
        // Tensors without stored bytes are passed over here; the input or an operator supplies
        // their values later.
        const tfl::Buffer *b = model->buffers()->Get(t->buffer());
        if (!b->data() || b->data()->size() == 0)
            continue;
        Tensor value{shapeOf(int(i)), std::vector<double>(count(shapeOf(int(i))))};
        const uint8_t *raw = b->data()->data();
        for (size_t k = 0; k < value.values.size(); ++k) {
            if (t->type() == tfl::TensorType_FLOAT32) {
                // The stored bytes are copied into a float because a cast pointer into the buffer
                // could be misaligned.
                float f;
                std::memcpy(&f, raw + 4 * k, 4);
                value.values[k] = f;
            } else if (t->type() == tfl::TensorType_INT32) {
                int32_t n;
                std::memcpy(&n, raw + 4 * k, 4);
                value.values[k] = n;
            } else if (t->type() == tfl::TensorType_INT8) {
                // Eight-bit constants become real numbers already here: with scale 0.5 and zero
                // point 3, a raw 7 gives 0.5 * (7 - 3) = 2. The operators below therefore use the
                // weights directly, and DEQUANTIZE only copies. The first scale and zero point
                // serve the whole tensor.
                const double scale = t->quantization()->scale()->Get(0);
                const double zero = t->quantization()->zero_point() && t->quantization()->zero_point()->size()
                                        ? double(t->quantization()->zero_point()->Get(0)) : 0.0;
                value.values[k] = scale * (double(int8_t(raw[k])) - zero);
            }
        }
        m_values[int(i)] = std::move(value);
    }
    const int inputIndex = graph->inputs()->Get(0);
    Tensor in{shapeOf(inputIndex), {}};
    // The input comes as a flat list, so only the number of values can be checked; they are taken
    // in row-major order.
    if (input.size() != count(in.shape)) {
        // The error stays set, so later calls of run() return false at once.
        m_error = QStringLiteral("the input needs %1 values").arg(count(in.shape));
        return false;
    }
    in.values.assign(input.begin(), input.end());
    m_values[inputIndex] = std::move(in);

    for (const tfl::Operator *op : *graph->operators()) {
        const tfl::OperatorCode *code = model->operator_codes()->Get(op->opcode_index());
        // The code is held in two fields. Older files fill only the narrow deprecated one, and
        // codes too large for it put the placeholder 127 there, so the larger value is the right
        // one: 9 and 0 give 9, 127 and 150 give 150.
        const int kind = std::max<int>(code->deprecated_builtin_code(), code->builtin_code());
        // Looks inputs up by their position in the operator's list. at() throws if nothing has
        // been stored for that tensor.
        const auto arg = [&](int which) -> const Tensor & { return m_values.at(op->inputs()->Get(which)); };
        const int outIndex = op->outputs()->Get(0);
        // The zeros matter: PAD leaves its border untouched and MEAN adds onto them.
        Tensor out{shapeOf(outIndex), std::vector<double>(count(shapeOf(outIndex)), 0.0)};
        const std::vector<size_t> outStrides = strides(out.shape);
        const auto outAt = [&](const std::vector<int> &index) {
            size_t at = 0;
            for (size_t d = 0; d < index.size(); ++d)
                at += outStrides[d] * size_t(index[d]);
            return at;
        };

        switch (kind) {
        case 6:  // DEQUANTIZE: the constant was dequantized when read
        case 22: // RESHAPE
        case 43: // SQUEEZE
        case 70: // EXPAND_DIMS
            // The flat row-major values stay the same; only the shape differs, and that is already
            // set from the file.
            out.values = arg(0).values;
            break;
        case 14: // LOGISTIC
        case 73: // LOG
        case 75: // SQRT
            for (size_t k = 0; k < out.values.size(); ++k) {
                const double x = arg(0).values[k];
                out.values[k] = kind == 14 ? 1.0 / (1.0 + std::exp(-x)) : kind == 73 ? std::log(x) : std::sqrt(x);
            }
            break;
        case 0:  // ADD
        case 18: // MUL
            forEachIndex(out.shape, [&](const std::vector<int> &index) {
                const double a = broadcastAt(arg(0), out.shape, index), b = broadcastAt(arg(1), out.shape, index);
                out.values[outAt(index)] = kind == 0 ? a + b : a * b;
            });
            break;
        case 65: // SLICE: begin, size
        case 45: { // STRIDED_SLICE: begin, end, strides (with begin and end masks)
            const Tensor &source = arg(0);
            const std::vector<size_t> s = strides(source.shape);
            // For SLICE this is null, since the operator carries other options. Neither the end
            // nor the size is read: the output shape already says how many elements each axis
            // takes.
            const tfl::StridedSliceOptions *o = op->builtin_options_as_StridedSliceOptions();
            forEachIndex(out.shape, [&](const std::vector<int> &index) {
                size_t at = 0;
                for (size_t d = 0; d < index.size(); ++d) {
                    int begin = int(arg(1).values[d]);
                    int step = 1;
                    if (kind == 45) {
                        step = int(arg(3).values[d]);
                        // A set bit d means that the stored begin of axis d is ignored, so a mask
                        // of 2 frees axis 1. The axis then starts at its first element, or at its
                        // last when walking backwards.
                        if (o && (o->begin_mask() >> d & 1))
                            begin = step > 0 ? 0 : source.shape[d] - 1;
                        // A negative begin counts from the end: -2 on an axis of length 10 becomes
                        // 8.
                        if (begin < 0)
                            begin += source.shape[d];
                    }
                    at += s[d] * size_t(begin + index[d] * step);
                }
                out.values[outAt(index)] = source.values[at];
            });
            break;
        }
        case 36: { // GATHER along an axis
            const Tensor &params = arg(0);
            const Tensor &indices = arg(1);
            const tfl::GatherOptions *o = op->builtin_options_as_GatherOptions();
            const size_t axis = o ? size_t(o->axis()) : 0;
            const std::vector<size_t> s = strides(params.shape);
            forEachIndex(out.shape, [&](const std::vector<int> &index) {
                // The output's axes are those of params before the gathered axis, then all axes of
                // indices, then the rest of params. With params {5, 6, 7}, axis 1 and indices {2,
                // 3}, the output is {5, 2, 3, 7}, and this takes index[1] and index[2].
                std::vector<int> which(index.begin() + long(axis), index.begin() + long(axis + indices.shape.size()));
                size_t i = 0;
                const std::vector<size_t> is = strides(indices.shape);
                for (size_t d = 0; d < which.size(); ++d)
                    i += is[d] * size_t(which[d]);
                // The value looked up in indices is the position along the gathered axis; the two
                // loops add the other axes.
                size_t at = s[axis] * size_t(indices.values[i]);
                for (size_t d = 0; d < axis; ++d)
                    at += s[d] * size_t(index[d]);
                // Axes behind the gathered one are shifted by the rank of indices less one. In the
                // example above, d = 2 reads index[2 - 1 - 1 + 1 + 2], which is index[3].
                for (size_t d = axis + 1; d < params.shape.size(); ++d)
                    at += s[d] * size_t(index[d - axis - 1 + axis + indices.shape.size()]);
                out.values[outAt(index)] = params.values[at];
            });
            break;
        }
        case 34: { // PAD with zeros
            const Tensor &source = arg(0);
            const std::vector<size_t> s = strides(source.shape);
            // Walks the source, not the output, so cells that no source element lands on keep
            // their zero.
            forEachIndex(source.shape, [&](const std::vector<int> &index) {
                std::vector<int> to(index);
                size_t from = 0;
                for (size_t d = 0; d < index.size(); ++d) {
                    // The paddings lie as pairs of before and after for each axis, and only the
                    // first moves an element. An axis of 4 padded by 1 and 2 has length 7 in the
                    // output, and source element 0 lands at 1.
                    to[d] += int(arg(1).values[2 * d]);
                    from += s[d] * size_t(index[d]);
                }
                out.values[outAt(to)] = source.values[from];
            });
            break;
        }
        case 9: { // FULLY_CONNECTED: rows of the input times the weights' rows, plus the bias
            const Tensor &x = arg(0);
            const Tensor &w = arg(1);
            const int units = w.shape[0], depth = w.shape[1];
            // The bias is optional: the third input may be missing from the list or be given as a
            // negative index.
            const bool hasBias = op->inputs()->size() > 2 && op->inputs()->Get(2) >= 0;
            // All leading axes of the input are folded into rows: {2, 3, 4} with a depth of 4
            // makes 6 rows.
            const size_t rows = x.values.size() / size_t(depth);
            for (size_t r = 0; r < rows; ++r)
                for (int u = 0; u < units; ++u) {
                    double sum = hasBias ? arg(2).values[size_t(u)] : 0.0;
                    for (int k = 0; k < depth; ++k)
                        sum += x.values[r * size_t(depth) + size_t(k)] * w.values[size_t(u) * size_t(depth) + size_t(k)];
                    const tfl::FullyConnectedOptions *o = op->builtin_options_as_FullyConnectedOptions();
                    out.values[r * size_t(units) + size_t(u)] = activate(sum, o ? o->fused_activation_function() : tfl::ActivationFunctionType_NONE);
                }
            break;
        }
        case 3:   // CONV_2D
        case 4: { // DEPTHWISE_CONV_2D
            const Tensor &x = arg(0);
            const Tensor &w = arg(1);
            const Tensor &bias = arg(2);
            int strideX, strideY;
            tfl::Padding padding;
            tfl::ActivationFunctionType act;
            if (kind == 3) {
                const auto *o = op->builtin_options_as_Conv2DOptions();
                strideX = o->stride_w(), strideY = o->stride_h(), padding = o->padding(), act = o->fused_activation_function();
            } else {
                const auto *o = op->builtin_options_as_DepthwiseConv2DOptions();
                strideX = o->stride_w(), strideY = o->stride_h(), padding = o->padding(), act = o->fused_activation_function();
            }
            // Images lie as batch, height, width, channels. The loops have no batch axis, so they
            // compute a batch of one.
            const int inH = x.shape[1], inW = x.shape[2], inC = x.shape[3];
            // Height and width are axes 1 and 2 of the weights in both kinds. What differs is the
            // rest: CONV_2D has output channels first and input channels last, DEPTHWISE_CONV_2D
            // has its output channels last.
            const int kh = w.shape[1], kw = w.shape[2];
            const int outH = out.shape[1], outW = out.shape[2], outC = out.shape[3];
            // SAME padding is what the last window lacks, half of it on top. Input 5, kernel 3,
            // stride 2 and output 3 lack 2 * 2 + 3 - 5 = 2, so 1 goes on top; input 6 lacks 1,
            // which halves to 0 and falls at the bottom. A stride wider than the kernel can make
            // the sum negative, hence the floor of 0.
            const int padTop = padding == tfl::Padding_SAME ? std::max((outH - 1) * strideY + kh - inH, 0) / 2 : 0;
            const int padLeft = padding == tfl::Padding_SAME ? std::max((outW - 1) * strideX + kw - inW, 0) / 2 : 0;
            for (int oy = 0; oy < outH; ++oy)
                for (int ox = 0; ox < outW; ++ox)
                    for (int oc = 0; oc < outC; ++oc) {
                        double sum = bias.values[size_t(oc)];
                        for (int ky = 0; ky < kh; ++ky)
                            for (int kx = 0; kx < kw; ++kx) {
                                const int iy = oy * strideY - padTop + ky, ix = ox * strideX - padLeft + kx;
                                // Padding counts as zeros, so leaving these terms out gives the
                                // same sum.
                                if (iy < 0 || iy >= inH || ix < 0 || ix >= inW)
                                    continue;
                                const double *pixel = x.values.data() + (size_t(iy) * size_t(inW) + size_t(ix)) * size_t(inC);
                                if (kind == 3) {
                                    for (int ic = 0; ic < inC; ++ic)
                                        sum += pixel[ic] * w.values[((size_t(oc) * size_t(kh) + size_t(ky)) * size_t(kw) + size_t(kx)) * size_t(inC) + size_t(ic)];
                                } else {
                                    // Each output channel reads the input channel of the same
                                    // number, which is a depth multiplier of 1.
                                    sum += pixel[oc] * w.values[(size_t(ky) * size_t(kw) + size_t(kx)) * size_t(outC) + size_t(oc)];
                                }
                            }
                        out.values[(size_t(oy) * size_t(outW) + size_t(ox)) * size_t(outC) + size_t(oc)] = activate(sum, act);
                    }
            break;
        }
        case 40: { // MEAN over the axes of its second input
            const Tensor &x = arg(0);
            std::vector<bool> reduced(x.shape.size(), false);
            for (const double a : arg(1).values)
                reduced[size_t(a)] = true;
            std::vector<int> kept;
            for (size_t d = 0; d < x.shape.size(); ++d)
                if (!reduced[d])
                    kept.push_back(0);
            // The number of input values averaged into one output value: {1, 3, 2, 4} over axes 1
            // and 2 gives 6.
            size_t n = 1;
            for (size_t d = 0; d < x.shape.size(); ++d)
                n *= reduced[d] ? size_t(x.shape[d]) : 1;
            // Strides over the kept axes alone, {4, 1} in that example. The offset is the same
            // whether the output keeps the reduced axes with length 1 or drops them.
            const std::vector<size_t> keptStrides = strides([&] {
                std::vector<int> s;
                for (size_t d = 0; d < x.shape.size(); ++d)
                    if (!reduced[d])
                        s.push_back(x.shape[d]);
                return s;
            }());
            size_t from = 0;
            forEachIndex(x.shape, [&](const std::vector<int> &index) {
                size_t at = 0, k = 0;
                for (size_t d = 0; d < index.size(); ++d)
                    if (!reduced[d])
                        at += keptStrides[k++] * size_t(index[d]);
                // forEachIndex() goes in row-major order, so a running counter finds the matching
                // input value. Dividing each term makes the sum come out as the mean without a
                // second pass.
                out.values[at] += x.values[from++] / double(n);
            });
            break;
        }
        default:
            // Stops at the first operator without a case; tensors computed before it remain
            // readable.
            m_error = QStringLiteral("operator %1 is not interpreted").arg(kind);
            return false;
        }
        // Stored only now, because the code above reads its inputs by reference from the same map.
        m_values[outIndex] = std::move(out);
    }
    return true;
}
