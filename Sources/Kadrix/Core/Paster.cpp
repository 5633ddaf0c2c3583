/*
 * Puts a screenshot on the clipboard, types the paste keys, and afterwards brings back what the
 * user had there. paste() checks the file and key access, then read() has a worker load the
 * picture; pasteRead() takes a snapshot of the clipboard and lets the keeper have it before
 * writeAndType() writes the picture. Then whenShortcutReleased() waits for the shortcut's keys,
 * post() types, and scheduleRestore() times runRestore(). m_pending carries the snapshot through
 * these steps and says whether a restore is still owed. A copy shares read() but cancels the
 * restore.
 */
#include "Paster.h"

#include "Clock.h"
#include "HostApps.h"
#include "KeeperLink.h"
#include "KeeperProtocol.h"
#include "Workspace.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QUrl>

const QString Paster::pngType = QStringLiteral("image/png");

namespace {
QString fileName(const QString &path)
{
    return QFileInfo(path).fileName();
}

bool isControl(char32_t c)
{
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f);
}
}

Paster::Paster(Pasteboard &pasteboard, KeyEvents &keys, const Workspace &workspace, SettingsStore &statsDefaults,
               const Clock &clock, Scheduler &scheduler, double restoreDelay, KeeperLink *keeper,
               Worker::Mode reading, QObject *parent)
    : QObject(parent)
    , m_pasteboard(pasteboard)
    , m_keys(keys)
    , m_workspace(workspace)
    , m_clock(clock)
    , m_scheduler(scheduler)
    , m_restoreDelay(restoreDelay)
    , m_keeper(keeper)
    , m_stats(statsDefaults, clock)
    , m_accessibilityGranted(isTrusted())
    // One at a time: pictures come back in the order they were asked for.
    , m_reader(QStringLiteral("Kadrix paster"), 1, reading)
{
    connect(&m_stats, &QuilloStats::changed, this, &Paster::changed);
}

Paster::~Paster()
{
    // The user's clipboard is not left holding our screenshot.
    restoreNow();
}

bool Paster::isTrusted() const
{
    return m_keys.unavailableReason().isEmpty();
}

void Paster::setAccessibilityGranted(bool granted)
{
    if (granted == m_accessibilityGranted)
        return;
    m_accessibilityGranted = granted;
    Q_EMIT changed();
}

void Paster::refreshTrust()
{
    setAccessibilityGranted(isTrusted());
}

Paster::Outcome Paster::paste(const QString &path)
{
    const QString name = fileName(path);
    if (!QFileInfo(path).isFile()) {
        show(name + QStringLiteral(" is no longer on this computer."));
        return Outcome::Failed;
    }
    refreshTrust();
    if (!m_accessibilityGranted)
        return copy(path,
                    QStringLiteral("Keys can't be typed here without an X11 session, so Kadrix copied the "
                                   "screenshot. Press Ctrl+V to paste it."),
                    Outcome::Copied);

    return read(path, m_keeper != nullptr,
                [this, path](const Picture &picture) { return pasteRead(path, picture); });
}

// Returns the result of `then` if the worker has finished before run() returns, else Reading; a
// failure that comes later reaches the user only as a notice.
Paster::Outcome Paster::read(const QString &path, bool withDigest, AfterRead then)
{
    const quint64 serial = m_nextRead++;
    auto outcome = std::make_shared<std::optional<Outcome>>();
    m_reads[serial] = m_reader.run(
        this,
        [path, withDigest] {
            Picture picture{pngData(path), {}};
            // Hashing a large picture takes as long as reading it: here too, not on the GUI thread.
            if (picture.png && withDigest)
                picture.digest = KeeperProtocol::digest(*picture.png);
            return picture;
        },
        [this, serial, outcome, then = std::move(then)](const Picture &picture) {
            m_reads.erase(serial);
            *outcome = then(picture);
        });
    // When the callback has already run, its own erase came before the ticket was stored above, so
    // the ticket is taken out here.
    if (*outcome)
        m_reads.erase(serial);
    return outcome->value_or(Outcome::Reading);
}

Paster::Outcome Paster::pasteRead(const QString &path, const Picture &picture)
{
    const std::optional<QByteArray> &png = picture.png;
    if (!png) {
        show(QStringLiteral("Couldn't read ") + fileName(path) + QStringLiteral("."));
        return Outcome::Failed;
    }

    // A restore still waiting holds the user's own clipboard: a quick second paste keeps it, so
    // the last restore brings back what the user had, not the first screenshot.
    Pending pending;
    // If the user copied text B between two pastes, the check fails and item() takes B as the copy
    // to bring back.
    pending.saved = m_pending && stillHoldsOurWrite(*m_pending) ? m_pending->saved : m_pasteboard.item();
    // Left running, the earlier paste's timer could put the old copy back before the new paste's
    // keys are typed.
    m_restore.cancel();

    const KeyEvents::PasteGesture gesture = gestureFor(m_workspace.frontApp().id);
    pending.written = itemFor(path, *png, gesture == KeyEvents::PasteGesture::ControlShiftV);
    // The wait for the shortcut's keys counts from our write, as when the picture was at hand.
    const QDateTime releaseDeadline = m_clock.now().addMSecs(qint64(releaseWait * 1000.0));
    m_stats.record(1);
    if (!m_keeper) {
        writeAndType(std::move(pending), releaseDeadline, gesture);
        return Outcome::Pasted;
    }
    // The keeper gets the user's copy before our write takes it off the clipboard.
    const PasteboardItem saved = pending.saved;
    // `saved` is a separate copy because pending is moved into the callback while the arguments
    // are made, so pending.saved would reach the keeper already moved from.
    m_keeper->hold(saved, picture.digest, [this, pending = std::move(pending), releaseDeadline, gesture]() mutable {
        writeAndType(std::move(pending), releaseDeadline, gesture);
    });
    return Outcome::Pasted;
}

void Paster::writeAndType(Pending pending, QDateTime releaseDeadline, KeyEvents::PasteGesture gesture)
{
    m_pasteboard.write(pending.written);
    // Read right after our write: a count that differs later means the clipboard was written
    // again.
    pending.changeCount = m_pasteboard.changeCount();
    m_pending = std::move(pending);
    whenShortcutReleased(releaseDeadline, gesture);
}

Paster::Outcome Paster::copy(const QString &path, const std::optional<QString> &note, Outcome outcome)
{
    return read(path, false, [this, path, note, outcome](const Picture &picture) {
        return copyRead(path, picture, note, outcome);
    });
}

Paster::Outcome Paster::copyRead(const QString &path, const Picture &picture, const std::optional<QString> &note,
                                 Outcome outcome)
{
    const QString name = fileName(path);
    const std::optional<QByteArray> &png = picture.png;
    if (!png) {
        show(QStringLiteral("Couldn't read ") + name + QStringLiteral("."));
        return Outcome::Failed;
    }
    // The user asked for this copy: no earlier paste may put something else back over it.
    m_restore.cancel();
    // Without this, copying the very picture just pasted would pass stillHoldsOurWrite() by its
    // PNG, and the next restoreNow() would replace it.
    m_pending.reset();
    if (m_keeper)
        m_keeper->drop();
    m_pasteboard.write(itemFor(path, *png, false));
    show(note.value_or(QStringLiteral("Copied ") + name + QStringLiteral(". Press Ctrl+V to paste it.")));
    m_stats.record(1);
    return outcome;
}

void Paster::restoreNow()
{
    // Pastes and copies still being read are dropped with the rest.
    for (const auto &[serial, ticket] : m_reads)
        ticket.cancel();
    m_reads.clear();
    m_waits.clear();
    m_restore.cancel();
    runRestore();
}

// The keeper is told to drop only after the restore has been written, so until then it can still
// bring the copy back if this program is killed.
void Paster::runRestore()
{
    if (m_pending) {
        const Pending pending = std::move(*m_pending);
        m_pending.reset();
        // Someone copied since: the newer copy stays.
        if (stillHoldsOurWrite(pending))
            restore(pending);
    }
    // Also drops a paste still waiting for the keeper to take the copy.
    if (m_keeper)
        m_keeper->drop();
}

PasteboardItem Paster::itemFor(const QString &path, const QByteArray &png, bool pathAsText) const
{
    PasteboardItem item;
    item.set(pngType, png);
    // The URL form is percent-encoded: "a b.png" is offered as "a%20b.png".
    item.set(Pasteboard::uriList, QUrl::fromLocalFile(path).toEncoded());
    if (pathAsText)
        item.set(Pasteboard::plainText, shellEscaped(path).toUtf8());
    return item;
}

bool Paster::stillHoldsOurWrite(const Pending &pending) const
{
    // An equal count settles it without reading the picture back.
    if (m_pasteboard.changeCount() == pending.changeCount)
        return true;
    // A clipboard keeper that took the copy over offers the same picture (its other types may come
    // back respelled, a URI list with a line end added).
    return m_pasteboard.data(pngType) == pending.written.data(pngType);
}

void Paster::restore(const Pending &pending)
{
    // An empty snapshot leaves the clipboard empty again.
    m_pasteboard.write(pending.saved);
}

void Paster::whenShortcutReleased(QDateTime deadline, KeyEvents::PasteGesture gesture)
{
    m_waits.remove_if([](const ScheduledCall &call) { return !call.isActive(); });
    // With Super still down, a typed Ctrl+V would arrive as Ctrl+Super+V. Once the deadline has
    // passed the keys are typed even if some are still held.
    const bool held = m_keys.isHeld(modifiersToRelease(gesture), Qt::Key_V);
    if (held && m_clock.now() < deadline) {
        m_waits.push_back(
            m_scheduler.after(releasePoll, [this, deadline, gesture] { whenShortcutReleased(deadline, gesture); }));
        return;
    }
    m_waits.push_back(m_scheduler.after(postDelay, [this, gesture] { post(gesture); }));
}

void Paster::post(KeyEvents::PasteGesture gesture)
{
    m_keys.postPaste(gesture);
    // The restore is timed from the typing, not from the write, so a long wait for the keys takes
    // nothing from the time the app has to read the clipboard.
    scheduleRestore();
}

void Paster::scheduleRestore()
{
    // Each typed paste moves the restore on: only the last one runs.
    m_restore = m_scheduler.after(m_restoreDelay, [this] { runRestore(); });
}

void Paster::show(const QString &message)
{
    m_notice = message;
    // A newer notice replaces this timer too, so an older one can't clear it early.
    m_noticeClear = m_scheduler.after(noticeSeconds, [this] {
        m_notice.reset();
        Q_EMIT changed();
    });
    Q_EMIT changed();
}

QString Paster::shellEscaped(const QString &path)
{
    const std::u32string chars = path.toStdU32String();
    bool hasControl = false;
    for (const char32_t c : chars)
        hasControl = hasControl || isControl(c);

    QString out;
    if (hasControl) {
        out += QStringLiteral("$'");
        for (const char32_t c : chars) {
            if (c == U'\n') {
                out += QStringLiteral("\\n");
            } else if (c == U'\t') {
                out += QStringLiteral("\\t");
            } else if (isControl(c)) {
                // Written byte by byte in UTF-8: ESC becomes \x1b and U+0085 becomes \xc2\x85. Two
                // digits each keep a following hex letter out of the code.
                for (const char byte : QString::fromUcs4(&c, 1).toUtf8())
                    out += QStringLiteral("\\x%1").arg(uint(uchar(byte)), 2, 16, QLatin1Char('0'));
            } else if (c == U'\\' || c == U'\'') {
                out += QLatin1Char('\\') + QString::fromUcs4(&c, 1);
            } else {
                out += QString::fromUcs4(&c, 1);
            }
        }
        out += QLatin1Char('\'');
        return out;
    }

    static const QString special = QStringLiteral(" \\'\"()[]{}&;|<>$`!*?#~^");
    for (const QChar c : path) {
        if (special.contains(c))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

// Gives the file's own bytes for a .png and a fresh PNG encoding for other formats. A .png that
// can't be opened or is empty falls through to the image reader; nullopt means that decoding or
// encoding failed.
std::optional<QByteArray> Paster::pngData(const QString &path)
{
    if (QFileInfo(path).suffix().toLower() == QLatin1String("png")) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            if (!bytes.isEmpty())
                return bytes;
        }
    }
    QImageReader reader(path);
    // Applies the orientation stored in the picture, so a photo turned by its metadata comes out
    // upright in the new PNG.
    reader.setAutoTransform(true);
    const QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        return std::nullopt;
    return bytes;
}

// Terminals commonly pass Ctrl+V to the program inside them and paste on Ctrl+Shift+V.
KeyEvents::PasteGesture Paster::gestureFor(const std::optional<QString> &appId)
{
    return HostApps::kind(appId) == HostApps::Kind::Terminal ? KeyEvents::PasteGesture::ControlShiftV
                                                             : KeyEvents::PasteGesture::ControlV;
}

Qt::KeyboardModifiers Paster::modifiersToRelease(KeyEvents::PasteGesture gesture)
{
    Qt::KeyboardModifiers all = Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    // Modifiers that belong to the gesture itself may stay down: for Ctrl+V the wait covers Shift,
    // Alt and Super, for Ctrl+Shift+V just Alt and Super.
    all &= ~Qt::KeyboardModifiers(Qt::ControlModifier);
    if (gesture == KeyEvents::PasteGesture::ControlShiftV)
        all &= ~Qt::KeyboardModifiers(Qt::ShiftModifier);
    return all;
}
