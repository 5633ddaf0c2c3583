/*
 * Turns a TensorFlow Lite file and a class list into the plain layer list, weights and names that
 * the forward pass runs on. load() reads both files and hands their bytes to fromBytes(), which
 * verifies the buffer, reads the names, then follows the operators in one chain from the first
 * convolution to the logistic scores. GraphReader looks up tensors and copies constants out as
 * floats, so the finished model keeps no pointer into the file's bytes. The first check that fails
 * ends the load with a null result and a sentence in `error`.
 */
#include "YamnetModel.h"

#include "TfLiteModel_generated.h"

#include <QFile>

#include <cstring>
#include <map>
#include <optional>

namespace tfl = quillo::tflite;

namespace {

// The format's operator numbers that this network uses after its front end.
enum Operator : int {
    Conv2D = 3,
    DepthwiseConv2D = 4,
    Dequantize = 6,
    FullyConnected = 9,
    Logistic = 14,
    Mean = 40,
};

// Gives an empty shape for a missing tensor as well as for one without dimensions. Callers compare
// against a full shape, so a bad index ends as a shape mismatch and needs no test of its own.
std::vector<int> shapeOf(const tfl::Tensor *tensor)
{
    std::vector<int> shape;
    if (tensor && tensor->shape())
        shape.assign(tensor->shape()->begin(), tensor->shape()->end());
    return shape;
}

QString shapeText(const std::vector<int> &shape)
{
    QStringList parts;
    for (const int d : shape)
        parts.append(QString::number(d));
    return u'[' + parts.join(u", ") + u']';
}

// Reads the graph; every check that fails ends the reading with its reason.
class GraphReader
{
public:
    // Keeps the pointer without owning it, so the file's bytes must outlive the reader.
    explicit GraphReader(const tfl::Model *model) : m_model(model) {}

    QString error;

    const tfl::SubGraph *graph() const { return m_graph; }

    // Must succeed before the tensor lookups are used, because they go through m_graph, which is
    // null until then. It also records which tensors are dequantized copies, so constant() can go
    // straight to the stored integers.
    bool open()
    {
        if (!m_model->subgraphs() || m_model->subgraphs()->size() != 1 || !m_model->operator_codes() || !m_model->buffers())
            return fail(QStringLiteral("it does not hold exactly one graph"));
        m_graph = m_model->subgraphs()->Get(0);
        if (!m_graph->tensors() || !m_graph->operators() || !m_graph->outputs())
            return fail(QStringLiteral("its graph has no tensors or no operators"));
        // Weights kept as 8-bit integers reach the layers through a dequantizing operator.
        for (const tfl::Operator *op : *m_graph->operators())
            if (code(op) == Dequantize && inputCount(op) == 1 && op->outputs() && op->outputs()->size() == 1)
                m_dequantized[op->outputs()->Get(0)] = op->inputs()->Get(0);
        return true;
    }

    // The operator's number in the format, or -1 when its index lies outside the code table; -1
    // matches none of the operators above, so such an operator is refused if the walk meets it.
    int code(const tfl::Operator *op) const
    {
        const auto *codes = m_model->operator_codes();
        if (op->opcode_index() >= codes->size())
            return -1;
        const tfl::OperatorCode *c = codes->Get(op->opcode_index());
        // The format keeps the number in two fields: an old one of 8 bits and a newer, wider one.
        // A file that fills only one leaves the other at 0, so the larger value is the real one.
        return std::max<int>(c->deprecated_builtin_code(), c->builtin_code());
    }

    static int inputCount(const tfl::Operator *op) { return op->inputs() ? int(op->inputs()->size()) : 0; }

    // Accepts the -1 that input() and output() return for an absent tensor and answers null, so
    // lookups can be nested without a test between them.
    const tfl::Tensor *tensor(int index) const
    {
        if (index < 0 || size_t(index) >= m_graph->tensors()->size())
            return nullptr;
        return m_graph->tensors()->Get(flatbuffers::uoffset_t(index));
    }

    int input(const tfl::Operator *op, int which) const { return which < inputCount(op) ? op->inputs()->Get(which) : -1; }
    int output(const tfl::Operator *op) const
    {
        // An operator with several outputs counts as having none, since the network is followed as
        // a single chain.
        return op->outputs() && op->outputs()->size() == 1 ? op->outputs()->Get(0) : -1;
    }

    // A constant tensor as floats, of exactly `shape`; weights stored as 8-bit integers are
    // dequantized with their scale (one for the tensor, or one along its quantized dimension).
    std::optional<std::vector<float>> constant(int index, const std::vector<int> &shape, const QString &what)
    {
        // The layer names the float tensor, but the data sit in the 8-bit tensor before it. The
        // shape, type and scale below are then read from that source.
        if (const auto source = m_dequantized.find(index); source != m_dequantized.end())
            index = source->second;
        const tfl::Tensor *t = tensor(index);
        if (!t) {
            fail(what + QStringLiteral(" is missing"));
            return std::nullopt;
        }
        if (shapeOf(t) != shape) {
            fail(what + QStringLiteral(" has the shape %1, not %2").arg(shapeText(shapeOf(t)), shapeText(shape)));
            return std::nullopt;
        }
        // The element count comes from the expected shape, and the stored byte count must equal it
        // exactly before anything is copied. A 3 x 3 kernel for 32 channels is 288 values: 1152
        // bytes as floats, 288 as 8-bit integers.
        size_t count = 1;
        for (const int d : shape)
            count *= size_t(d);
        const tfl::Buffer *buffer = t->buffer() < m_model->buffers()->size() ? m_model->buffers()->Get(t->buffer()) : nullptr;
        const flatbuffers::Vector<uint8_t> *data = buffer ? buffer->data() : nullptr;
        std::vector<float> values(count);
        if (t->type() == tfl::TensorType_FLOAT32 && data && data->size() == count * sizeof(float)) {
            std::memcpy(values.data(), data->data(), count * sizeof(float));
            return values;
        }
        if (t->type() == tfl::TensorType_INT8 && data && data->size() == count) {
            const tfl::QuantizationParameters *q = t->quantization();
            const auto *scales = q ? q->scale() : nullptr;
            const auto *zeros = q ? q->zero_point() : nullptr;
            const int axis = q ? q->quantized_dimension() : 0;
            // More than one scale means one per step along the quantized dimension. With a single
            // scale, or a dimension outside the shape, this stays 1, and a list of several scales
            // then fails the next check.
            const size_t channels = scales && scales->size() > 1 && axis >= 0 && size_t(axis) < shape.size()
                                        ? size_t(shape[size_t(axis)]) : 1;
            // The scale and zero point are both looked up by channel below, so their counts must
            // agree. Absent zero points are allowed and count as 0.
            if (!scales || (scales->size() != 1 && scales->size() != channels) || (zeros && zeros->size() > 0 && zeros->size() != scales->size())) {
                fail(what + QStringLiteral(" has no usable scale"));
                return std::nullopt;
            }
            size_t inner = 1; // elements between two steps along the quantized dimension
            for (size_t d = size_t(axis) + 1; channels > 1 && d < shape.size(); ++d)
                inner *= size_t(shape[d]);
            const auto *raw = reinterpret_cast<const int8_t *>(data->data());
            // Walks runs of `inner` elements that share one scale, and wraps the channel at the
            // end of the dimension. For a [1][3][3][32] kernel quantized along dimension 3,
            // `inner` is 1 and element 33 uses scale 1; for [64][1][1][32] along dimension 0,
            // `inner` is 32 and element 33 also uses scale 1, as part of the second run.
            for (size_t start = 0, c = 0; start < count; start += inner, c = (c + 1) % channels) {
                const size_t end = channels > 1 ? start + inner : count;
                const float scale = scales->Get(flatbuffers::uoffset_t(c));
                const float zero = zeros && zeros->size() > 0 ? float(zeros->Get(flatbuffers::uoffset_t(c))) : 0.0f;
                // With scale 0.5 and zero point -3, a stored 5 becomes 0.5 * (5 + 3) = 4.
                for (size_t i = start; i < end; ++i)
                    values[i] = scale * (float(raw[i]) - zero);
                // One scale covers the whole tensor, so the first pass has already converted
                // everything.
                if (channels == 1)
                    break;
            }
            return values;
        }
        fail(what + QStringLiteral(" is not stored as 32-bit floats or 8-bit integers"));
        return std::nullopt;
    }

    // A constant tensor of 32-bit integers; empty when it is not one.
    std::vector<int32_t> integers(int index) const
    {
        const tfl::Tensor *t = tensor(index);
        if (!t || t->type() != tfl::TensorType_INT32 || t->buffer() >= m_model->buffers()->size())
            return {};
        const flatbuffers::Vector<uint8_t> *data = m_model->buffers()->Get(t->buffer())->data();
        // A size that is not a multiple of four bytes would leave a partial integer, which the
        // copy below would write past the end of the vector.
        if (!data || data->size() % sizeof(int32_t) != 0)
            return {};
        std::vector<int32_t> values(data->size() / sizeof(int32_t));
        std::memcpy(values.data(), data->data(), data->size());
        return values;
    }

    // Keeps the first reason, which is the closest to the cause, and returns false so that a check
    // can report and leave in one statement.
    bool fail(const QString &why)
    {
        if (error.isEmpty())
            error = why;
        return false;
    }

private:
    const tfl::Model *m_model;
    const tfl::SubGraph *m_graph = nullptr;
    std::map<int, int> m_dequantized; // float tensor -> the 8-bit tensor it is made from
};

// `known` tells a layer without an activation from one whose activation is unsupported, as both
// return None.
YamnetModel::Activation activation(tfl::ActivationFunctionType type, bool *known)
{
    *known = true;
    switch (type) {
    case tfl::ActivationFunctionType_NONE:
        return YamnetModel::Activation::None;
    case tfl::ActivationFunctionType_RELU:
        return YamnetModel::Activation::Relu;
    case tfl::ActivationFunctionType_RELU6:
        return YamnetModel::Activation::Relu6;
    default:
        *known = false;
        return YamnetModel::Activation::None;
    }
}

// Output size and leading padding of one spatial dimension, as the format's SAME and VALID define them.
bool outputSize(int in, int kernel, int stride, tfl::Padding padding, int *out, int *padBefore)
{
    // The stride is a divisor below, so zero has to be turned away first.
    if (in <= 0 || kernel <= 0 || stride <= 0)
        return false;
    // VALID places the kernel only where it fits entirely: 96 cells, kernel 3 and stride 2 give 93
    // / 2 + 1 = 47. SAME rounds 96 / 2 up to 48 and needs 47 * 2 + 3 - 96 = 1 cell of padding;
    // halving that gives 0 in front, so the odd cell goes behind the input.
    if (padding == tfl::Padding_VALID) {
        if (in < kernel)
            return false;
        *out = (in - kernel) / stride + 1;
        *padBefore = 0;
    } else {
        *out = (in + stride - 1) / stride;
        *padBefore = std::max((*out - 1) * stride + kernel - in, 0) / 2;
    }
    return true;
}

// One row of the class map: index, AudioSet id, display name (quoted when it holds a comma).
std::optional<QStringList> csvRow(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character. This has to be tested
            // before the closing quote, or the first of the pair would end the quoted part.
            if (c == u'"' && i + 1 < line.size() && line[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    // A quote still open at the end of the line means the row is malformed, so no fields are
    // returned.
    if (quoted)
        return std::nullopt;
    // No comma follows the last field, so it is added here. An empty line therefore gives one
    // empty field, not an empty list.
    fields.append(field);
    return fields;
}

}

// `error` must not be null: it is written on failure without a test, and left alone on success.
std::shared_ptr<const YamnetModel> YamnetModel::load(const QString &modelPath, const QString &classMapPath, QString *error)
{
    const auto read = [error](const QString &path, const QString &what) -> std::optional<QByteArray> {
        QFile file(path);
        if (!file.exists()) {
            *error = QStringLiteral("The %1 is missing (%2).").arg(what, path);
            return std::nullopt;
        }
        if (!file.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("The %1 can't be read (%2: %3).").arg(what, path, file.errorString());
            return std::nullopt;
        }
        return file.readAll();
    };
    const std::optional<QByteArray> model = read(modelPath, QStringLiteral("sound model"));
    if (!model)
        return nullptr;
    const std::optional<QByteArray> classMap = read(classMapPath, QStringLiteral("sound model's class list"));
    if (!classMap)
        return nullptr;
    auto loaded = fromBytes(*model, *classMap, error);
    if (!loaded) {
        // Relies on each message from fromBytes() ending in a full stop. "... is empty." becomes
        // "... is empty (path)."
        error->chop(1); // the full stop, to name the file before it
        *error += QStringLiteral(" (%1).").arg(modelPath);
    }
    return loaded;
}

// Both byte arrays are needed only during the call, since names and weights are copied into the
// model.
std::shared_ptr<const YamnetModel> YamnetModel::fromBytes(const QByteArray &bytes, const QByteArray &classMap, QString *error)
{
    const auto failed = [error](const QString &why) {
        *error = QStringLiteral("The sound model can't be used: %1.").arg(why);
        return nullptr;
    };
    const auto *data = reinterpret_cast<const uint8_t *>(bytes.constData());
    // The reader follows offsets stored in the file, so the buffer is verified before the reader
    // is given it.
    flatbuffers::Verifier verifier(data, size_t(bytes.size()));
    if (!tfl::ModelBufferHasIdentifier(data) || !tfl::VerifyModelBuffer(verifier))
        return failed(QStringLiteral("the file is damaged or not a TensorFlow Lite model"));

    auto model = std::make_shared<YamnetModel>();
    const QStringList lines = QString::fromUtf8(classMap).split(u'\n', Qt::SkipEmptyParts);
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const std::optional<QStringList> row = csvRow(lines[i].trimmed());
        bool numbered = false;
        // Rows must be numbered from 0 without gaps, so that a name's position in the list is the
        // index of its score. `numbered` is tested too because toInt() gives 0 for text that is no
        // number, which would pass as the first row's index.
        if (!row || row->size() != 3 || row->at(0).toInt(&numbered) != i - 1 || !numbered)
            return failed(QStringLiteral("line %1 of the class list is not \"index,id,name\"").arg(i + 1));
        model->m_classNames.append(row->at(2));
    }
    if (model->m_classNames.isEmpty())
        return failed(QStringLiteral("the class list is empty"));

    GraphReader reader(tfl::GetModel(data));
    if (!reader.open())
        return failed(reader.error);
    const tfl::SubGraph *graph = reader.graph();
    const auto &ops = *graph->operators();

    // The network starts at the first convolution, whose input is the log-mel patch.
    flatbuffers::uoffset_t first = 0;
    while (first < ops.size() && reader.code(ops.Get(first)) != Conv2D)
        ++first;
    if (first == ops.size())
        return failed(QStringLiteral("its graph has no convolution"));
    // `current` and `shape` describe the tensor the chain has reached; each operator must take it
    // as its first input. Shapes are ordered batch, height, width, channels, with time as the
    // height and mel bands as the width.
    int current = reader.input(ops.Get(first), 0);
    std::vector<int> shape = shapeOf(reader.tensor(current));
    if (shape != std::vector<int>{1, patchFrames, melBands, 1})
        return failed(QStringLiteral("its network takes %1, not a patch of %2 frames by %3 mel bands")
                          .arg(shapeText(shape)).arg(patchFrames).arg(melBands));

    bool scored = false;
    for (flatbuffers::uoffset_t at = first; at < ops.size() && !scored; ++at) {
        const tfl::Operator *op = ops.Get(at);
        const int code = reader.code(op);
        // These only unpack weights, which open() has already noted, so they leave the chain where
        // it is.
        if (code == Dequantize)
            continue;
        // Refuses branches and skipped steps: layers are stored as a plain list, so each one has
        // to feed the next.
        if (reader.input(op, 0) != current)
            return failed(QStringLiteral("operator %1 does not continue the network").arg(at));
        const int next = reader.output(op);
        const std::vector<int> nextShape = shapeOf(reader.tensor(next));
        const QString name = QStringLiteral("layer %1").arg(model->m_layers.size() + 1);

        if (code == Conv2D || code == DepthwiseConv2D) {
            Layer layer;
            layer.inHeight = shape[1];
            layer.inWidth = shape[2];
            layer.inChannels = shape[3];
            const std::vector<int> kernelShape = shapeOf(reader.tensor(reader.input(op, 1)));
            if (kernelShape.size() != 4 || reader.inputCount(op) != 3)
                return failed(name + QStringLiteral(" has no 4-dimensional kernel and bias"));
            tfl::Padding padding = tfl::Padding_SAME;
            tfl::ActivationFunctionType fused = tfl::ActivationFunctionType_NONE;
            int strideX = 0, strideY = 0, dilationX = 0, dilationY = 0;
            // The two option types share these accessor names but no base class, hence a generic
            // lambda.
            const auto read = [&](const auto *o) {
                padding = o->padding();
                fused = o->fused_activation_function();
                strideX = o->stride_w();
                strideY = o->stride_h();
                dilationX = o->dilation_w_factor();
                dilationY = o->dilation_h_factor();
            };
            layer.kernelHeight = kernelShape[1];
            layer.kernelWidth = kernelShape[2];
            if (code == Conv2D) {
                const tfl::Conv2DOptions *o = op->builtin_options_as_Conv2DOptions();
                if (!o)
                    return failed(name + QStringLiteral(" has no options"));
                read(o);
                layer.kind = Layer::Kind::Convolution;
                // A convolution's kernel is stored as [out][height][width][in], a depthwise one as
                // [1][height][width][channel], so the output channels come from opposite ends of
                // the shape.
                layer.outChannels = kernelShape[0];
                if (kernelShape[3] != layer.inChannels)
                    return failed(name + QStringLiteral("'s kernel does not match its input"));
            } else {
                const tfl::DepthwiseConv2DOptions *o = op->builtin_options_as_DepthwiseConv2DOptions();
                if (!o)
                    return failed(name + QStringLiteral(" has no options"));
                read(o);
                layer.kind = Layer::Kind::Depthwise;
                layer.outChannels = kernelShape[3];
                // Each input channel must have exactly one filter and give one output channel.
                if (kernelShape[0] != 1 || layer.outChannels != layer.inChannels || o->depth_multiplier() != 1)
                    return failed(name + QStringLiteral(" is a depthwise convolution with a channel multiplier"));
            }
            bool known = false;
            layer.activation = activation(fused, &known);
            if (!known || dilationX != 1 || dilationY != 1)
                return failed(name + QStringLiteral(" uses an activation or a dilation this reader does not run"));
            layer.strideX = strideX;
            layer.strideY = strideY;
            if (!outputSize(layer.inHeight, layer.kernelHeight, strideY, padding, &layer.outHeight, &layer.padTop)
                || !outputSize(layer.inWidth, layer.kernelWidth, strideX, padding, &layer.outWidth, &layer.padLeft))
                return failed(name + QStringLiteral(" has a kernel or stride that does not fit its input"));
            // The size worked out here must agree with the one the file declares; a difference
            // would mean the padding or stride was understood differently.
            if (nextShape != std::vector<int>{1, layer.outHeight, layer.outWidth, layer.outChannels})
                return failed(name + QStringLiteral(" gives %1, not %2").arg(shapeText(nextShape),
                    shapeText({1, layer.outHeight, layer.outWidth, layer.outChannels})));
            auto weights = reader.constant(reader.input(op, 1), kernelShape, name + QStringLiteral("'s kernel"));
            auto bias = reader.constant(reader.input(op, 2), {layer.outChannels}, name + QStringLiteral("'s bias"));
            // If both are missing, reader.error names the kernel, which was read first.
            if (!weights || !bias)
                return failed(reader.error);
            layer.weights = std::move(*weights); // a depthwise [1][ky][kx][channel] is [ky][kx][channel]
            layer.bias = std::move(*bias);
            // Inputs count as well as outputs, so that the incoming patch is covered.
            // YamnetForward sizes both of its map buffers by this value.
            model->m_largestMap = std::max({model->m_largestMap,
                                            size_t(layer.inHeight) * size_t(layer.inWidth) * size_t(layer.inChannels),
                                            size_t(layer.outHeight) * size_t(layer.outWidth) * size_t(layer.outChannels)});
            model->m_layers.push_back(std::move(layer));
        } else if (code == Mean) {
            // Axes 1 and 2 are height and width, so the average leaves one value per channel: a 3
            // x 2 map with 1024 channels becomes an embedding of 1024 values.
            if (reader.integers(reader.input(op, 1)) != std::vector<int32_t>{1, 2})
                return failed(QStringLiteral("the global average is not taken over the feature map"));
            if (model->m_layers.empty() || nextShape != std::vector<int>{1, shape[3]})
                return failed(QStringLiteral("the global average gives %1").arg(shapeText(nextShape)));
            model->m_embeddingSize = shape[3];
        } else if (code == FullyConnected) {
            // The embedding size stays 0 until the average has been read, so it also shows whether
            // the operators come in the right order.
            if (model->m_embeddingSize == 0 || nextShape.size() != 2 || nextShape[0] != 1)
                return failed(QStringLiteral("the dense layer does not follow the global average"));
            const int classes = nextShape[1];
            // Scores are matched to names by position alone, so the two counts must be equal.
            if (classes != model->classCount())
                return failed(QStringLiteral("the network scores %1 classes and the class list names %2")
                                  .arg(classes).arg(model->classCount()));
            const tfl::FullyConnectedOptions *o = op->builtin_options_as_FullyConnectedOptions();
            // Options may be absent here, which is taken as no activation; the logistic operator
            // that follows turns the sums into scores.
            if (o && o->fused_activation_function() != tfl::ActivationFunctionType_NONE)
                return failed(QStringLiteral("the dense layer has an activation"));
            // One row per class, each holding a weight for every embedding value.
            auto weights = reader.constant(reader.input(op, 1), {classes, model->m_embeddingSize},
                                           QStringLiteral("the dense layer's weights"));
            auto bias = reader.constant(reader.input(op, 2), {classes}, QStringLiteral("the dense layer's bias"));
            if (!weights || !bias)
                return failed(reader.error);
            model->m_classWeights = std::move(*weights);
            model->m_classBias = std::move(*bias);
        } else if (code == Logistic) {
            // Empty weights mean that no dense layer has been read yet.
            if (model->m_classWeights.empty())
                return failed(QStringLiteral("the scores are not made by the dense layer"));
            bool isOutput = false;
            for (const int o : *graph->outputs())
                isOutput = isOutput || o == next;
            if (!isOutput)
                return failed(QStringLiteral("the scores are not an output of the graph"));
            // Ends the walk, so operators after the scores are not examined.
            scored = true;
        } else {
            return failed(QStringLiteral("operator %1 (type %2) is not part of the network this reader runs").arg(at).arg(code));
        }
        current = next;
        shape = nextShape;
        // The average, the dense layer and the scores are flat by design; a convolution must leave
        // four dimensions, because the next one reads its height, width and channels from them.
        if (code != Logistic && code != FullyConnected && code != Mean && shape.size() != 4)
            return failed(name + QStringLiteral(" does not give a feature map"));
    }
    if (!scored)
        return failed(QStringLiteral("its graph ends before the class scores"));
    return model;
}
