#include "PasteboardX11.h"

#include <QClipboard>
#include <QMimeData>
#include <QPointer>
#include <QScopedValueRollback>

namespace {
// Qt names every text target of an X11 owner "text/plain"; owners may also offer the UTF-8 name.
bool isText(const QString &format)
{
    return format == QLatin1String("text/plain") || format == Pasteboard::plainText;
}

// TARGETS, MULTIPLE, TIMESTAMP, SAVE_TARGETS, COMPOUND_TEXT...: atoms of the selection protocol
// itself, never a kind of content a reader asks for by name.
bool isProtocolTarget(const QString &format)
{
    if (format.isEmpty())
        return true;
    for (const QChar c : format) {
        if (!(c.isUpper() || c.isDigit() || c == QLatin1Char('_')))
            return false;
    }
    return true;
}
}

// What we put on the clipboard. Qt asks it for its data whenever a program reads the clipboard
// while we own it, so a read of its text is a paste being served.
class PasteboardX11::OwnCopy final : public QMimeData
{
public:
    explicit OwnCopy(PasteboardX11 *owner) : m_owner(owner) {}

protected:
    QVariant retrieveData(const QString &format, QMetaType type) const override
    {
        if (m_owner && !m_owner->m_readingOurselves && isText(format))
            ++m_owner->m_textReadsServed;
        return QMimeData::retrieveData(format, type);
    }

private:
    QPointer<PasteboardX11> m_owner; // the copy may outlive us on the clipboard
};

PasteboardX11::PasteboardX11(QClipboard &clipboard, QObject *parent) : QObject(parent), m_clipboard(clipboard)
{
    connect(&m_clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) {
            ++m_changeCount;
            Q_EMIT changed();
        }
    });
}

std::unique_ptr<PasteboardWatch> PasteboardX11::watchChanges(std::function<void()> onChange)
{
    class Watch final : public PasteboardWatch
    {
    public:
        explicit Watch(QMetaObject::Connection connection) : m_connection(std::move(connection)) {}
        ~Watch() override { QObject::disconnect(m_connection); }

    private:
        QMetaObject::Connection m_connection;
    };
    return std::make_unique<Watch>(connect(this, &PasteboardX11::changed, this, std::move(onChange)));
}

QStringList PasteboardX11::types() const
{
    const QScopedValueRollback reading(m_readingOurselves, true);
    const QMimeData *mime = m_clipboard.mimeData(QClipboard::Clipboard);
    if (!mime)
        return {};
    QStringList out;
    for (const QString &format : mime->formats()) {
        const QString type = isText(format) ? plainText : format;
        if (!isProtocolTarget(type) && !out.contains(type))
            out << type;
    }
    return out;
}

std::optional<QByteArray> PasteboardX11::data(const QString &type) const
{
    const QScopedValueRollback reading(m_readingOurselves, true);
    const QMimeData *mime = m_clipboard.mimeData(QClipboard::Clipboard);
    if (!mime)
        return std::nullopt;
    if (type == plainText) {
        if (!mime->hasText())
            return std::nullopt;
        return mime->text().toUtf8();
    }
    if (!mime->hasFormat(type))
        return std::nullopt;
    return mime->data(type);
}

void PasteboardX11::write(const PasteboardItem &item)
{
    auto *mime = new OwnCopy(this);
    for (const auto &[type, bytes] : item.entries) {
        // Qt offers text under every name X11 programs ask for (UTF8_STRING, STRING, text/plain).
        if (isText(type))
            mime->setText(QString::fromUtf8(bytes));
        else
            mime->setData(type, bytes);
    }
    // Qt reports its own write as a change at once, which moves the counter.
    m_clipboard.setMimeData(mime, QClipboard::Clipboard);
}
