#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// One copy on the clipboard: its data in each of the MIME types it offers, in the order given.
struct PasteboardItem
{
    QList<std::pair<QString, QByteArray>> entries;

    QStringList types() const;
    bool has(const QString &type) const;
    std::optional<QByteArray> data(const QString &type) const;
    // Replaces the type's data, or adds the type at the end.
    void set(const QString &type, const QByteArray &data);

    friend bool operator==(const PasteboardItem &, const PasteboardItem &) = default;
};

// An open watch on the clipboard's changes; destroying it ends the watch, and no call comes after that.
class PasteboardWatch
{
public:
    virtual ~PasteboardWatch() = default;
};

// The desktop clipboard (X11 CLIPBOARD) as tools see it: the current copy's types and data, and
// a counter that moves on every change, ours included, so a reader notices a new copy by
// comparing changeCount() with the value it saw last. Reading asks the program that made the
// copy, so it is done only after the counter moved.
class Pasteboard
{
public:
    // The types this desktop uses for what the tools read and write.
    static const QString plainText; // "text/plain;charset=utf-8"; every text flavour reads as this
    static const QString uriList;   // "text/uri-list"
    static const QString html;      // "text/html"
    static const QString rtf;       // "text/rtf"
    // Set by password managers on a copy that must not be kept or rewritten (its data is "secret").
    static const QString concealed; // "x-kde-passwordManagerHint"

    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() const = 0;
    // The MIME types of the current copy; empty when the clipboard is empty.
    virtual QStringList types() const = 0;
    // The current copy's data in one type; nothing when it does not offer the type.
    virtual std::optional<QByteArray> data(const QString &type) const = 0;
    // Replaces the clipboard's contents with one copy carrying all of the item's types.
    virtual void write(const PasteboardItem &item) = 0;
    // Non-empty only when the clipboard of other programs cannot be reached here.
    virtual QString unavailableReason() const { return {}; }
    // Calls `onChange` on the main thread each time the counter has moved, ours included (so a
    // call may come while write() runs). Nothing where this clipboard does not announce its
    // changes: a reader then compares the counter now and then.
    virtual std::unique_ptr<PasteboardWatch> watchChanges(std::function<void()> onChange)
    {
        (void)onChange;
        return nullptr;
    }
    // How many times other programs have read the text of the copies we wrote, where the
    // clipboard can tell: a paste reads the clipboard after its key went on, so this says when it
    // has been served. Nothing where it cannot tell.
    virtual std::optional<qint64> textReadsServed() const { return std::nullopt; }

    // The current copy's plain text, when it has one.
    std::optional<QString> text() const;
    // The current copy with every type it offers: what it takes to put it back as it was.
    PasteboardItem item() const;
};
