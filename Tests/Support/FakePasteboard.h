#pragma once

#include "Pasteboard.h"

#include <vector>

// A clipboard in memory. copy() stands for another program's copy; write() is the code under
// test writing. Both move the change counter and announce it, as on the desktop (unless
// `announcesChanges` is cleared, to play a clipboard that must be polled).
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
        announce();
    }
    QString unavailableReason() const override { return reason; }
    std::unique_ptr<PasteboardWatch> watchChanges(std::function<void()> onChange) override
    {
        if (!announcesChanges)
            return nullptr;
        struct Watch final : PasteboardWatch
        {
            std::shared_ptr<std::function<void()>> listener;
        };
        auto watch = std::make_unique<Watch>();
        watch->listener = std::make_shared<std::function<void()>>(std::move(onChange));
        m_listeners.push_back(watch->listener);
        return watch;
    }
    std::optional<qint64> textReadsServed() const override
    {
        return tellsReads ? std::optional<qint64>(m_served) : std::nullopt;
    }
    // Another program reads the current copy's text, as a paste does after its key went on.
    QString serveText()
    {
        ++m_served;
        return QString::fromUtf8(m_item.data(plainText).value_or(QByteArray()));
    }

    void copy(const PasteboardItem &item)
    {
        m_item = item;
        ++m_changeCount;
        announce();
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
    bool announcesChanges = true;
    bool tellsReads = false; // set to play a clipboard that counts the reads it serves

private:
    void announce()
    {
        std::erase_if(m_listeners, [](const auto &weak) { return weak.expired(); });
        const auto listeners = m_listeners; // a listener may start or end a watch
        for (const auto &weak : listeners) {
            if (const auto listener = weak.lock())
                (*listener)();
        }
    }

    PasteboardItem m_item;
    qint64 m_changeCount = 0;
    std::vector<std::weak_ptr<std::function<void()>>> m_listeners; // each alive while its watch is
    qint64 m_served = 0;
};
