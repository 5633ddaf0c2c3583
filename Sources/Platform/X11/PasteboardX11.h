#pragma once

#include "Pasteboard.h"

#include <QObject>

class QClipboard;

// The X11 CLIPBOARD selection through QClipboard. The change counter moves on every change Qt
// reports: another program taking the selection (seen through XFixes) and each of our own writes;
// each move is announced, so readers need not poll. Every text flavour an owner offers
// (UTF8_STRING, STRING, text/plain...) reads as plain text, and the selection protocol's own
// targets (TARGETS, TIMESTAMP...) are not listed. Qt serves our own copies to other programs from
// the data we gave it, which counts each read of their text.
class PasteboardX11 final : public QObject, public Pasteboard
{
    Q_OBJECT

public:
    explicit PasteboardX11(QClipboard &clipboard, QObject *parent = nullptr);

    qint64 changeCount() const override { return m_changeCount; }
    QStringList types() const override;
    std::optional<QByteArray> data(const QString &type) const override;
    void write(const PasteboardItem &item) override;
    std::unique_ptr<PasteboardWatch> watchChanges(std::function<void()> onChange) override;
    std::optional<qint64> textReadsServed() const override { return m_textReadsServed; }

Q_SIGNALS:
    void changed(); // the counter moved

private:
    class OwnCopy;

    QClipboard &m_clipboard;
    qint64 m_changeCount = 0;
    qint64 m_textReadsServed = 0;
    mutable bool m_readingOurselves = false; // our own reads of our copy are no one's paste
};

// Where no clipboard of other programs can be reached (a Wayland session without X11): nothing is
// ever on it, and writes go nowhere.
class PasteboardUnavailable final : public Pasteboard
{
public:
    explicit PasteboardUnavailable(QString reason) : m_reason(std::move(reason)) {}

    qint64 changeCount() const override { return 0; }
    QStringList types() const override { return {}; }
    std::optional<QByteArray> data(const QString &) const override { return std::nullopt; }
    void write(const PasteboardItem &) override {}
    QString unavailableReason() const override { return m_reason; }

private:
    QString m_reason;
};
