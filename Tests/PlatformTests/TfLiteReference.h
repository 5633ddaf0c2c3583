#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <vector>

// A slow, plain interpreter of a TensorFlow Lite graph, for checking the sound classifier's own
// front end and network against the model file's graph: every operator the YAMNet file holds, run
// with loops in double precision over weights dequantized from their 8-bit integers.
class TfLiteReference
{
public:
    struct Tensor
    {
        std::vector<int> shape;
        std::vector<double> values;
    };

    // Reads the file; error() says why not.
    explicit TfLiteReference(const QString &path);
    QString error() const { return m_error; }

    // Runs the graph on its one input (its shape's worth of values); every tensor computed is kept
    // by name.
    bool run(const std::vector<float> &input);
    // A tensor of the last run (or a constant) by its name in the graph; empty when none.
    const Tensor *tensor(const QString &name) const;
    // The tensor of the graph's `index`-th output.
    const Tensor *output(int index) const;

private:
    QByteArray m_bytes;
    QString m_error;
    std::map<int, Tensor> m_values;
};
