#pragma once

#include "Pasteboard.h"

// A clipboard in memory. copy() stands for another program's copy; write() is the code under
// test writing. Both move the change counter, as on the desktop.
class FakePasteboard final : public Pasteboard
{
public:
    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() const override
    {
        ++reads;
        return m_item.types();
    }
    std::optional<QByteArray> data(const QString &type) const override
    {
        ++reads;
        return m_item.data(type);
    }
    void write(const PasteboardItem &item) override
    {
        m_item = item;
        ++m_changeCount;
        ++writes;
    }
    QString unavailableReason() const override { return reason; }

    void copy(const PasteboardItem &item)
    {
        m_item = item;
        ++m_changeCount;
    }
    // A copy of plain text, with further types after it.
    void copyText(const QString &text, const QList<std::pair<QString, QByteArray>> &more = {})
    {
        PasteboardItem item;
        item.set(plainText, text.toUtf8());
        for (const auto &[type, bytes] : more)
            item.set(type, bytes);
        copy(item);
    }
    const PasteboardItem &current() const { return m_item; }

    mutable int reads = 0; // questions about the current copy
    int writes = 0;
    QString reason; // set to play a session without a reachable clipboard

private:
    PasteboardItem m_item;
    qint64 m_changeCount = 0;
};
