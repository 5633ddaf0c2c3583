/*
 * Follows the messages as they arrive, so that the last complete one decides whether a copy is
 * held, and settles the clipboard once the input has ended.
 */
#include "ClipboardKeeper.h"

#include "Paster.h"

void ClipboardKeeper::read(const QByteArray &bytes)
{
    m_reader.append(bytes);
    while (std::optional<KeeperProtocol::Message> message = m_reader.next()) {
        if (message->kind == KeeperProtocol::Message::Kind::Hold)
            m_held = std::move(message);
        else
            m_held.reset();
    }
    // Checked after the loop, so damage also drops a copy taken from good messages in the same
    // bytes.
    if (m_reader.damaged())
        m_held.reset();
}

ClipboardKeeper::Ending ClipboardKeeper::finish()
{
    if (!m_held)
        return Ending::NothingHeld;
    const KeeperProtocol::Message held = std::move(*m_held);
    // A second finish() finds nothing held and leaves the clipboard alone.
    m_held.reset();

    const bool empty = m_pasteboard.types().isEmpty();
    const std::optional<QByteArray> png = empty ? std::nullopt : m_pasteboard.data(Paster::pngType);
    // An empty clipboard is never read; otherwise the PNG's digest tells our screenshot from a
    // newer copy.
    const bool ours = png && KeeperProtocol::digest(*png) == held.ourDigest;
    if (!empty && !ours)
        return Ending::LeftNewer;
    if (held.saved.entries.isEmpty()) {
        // The user's clipboard was empty: ours must not stay there in its place.
        if (ours)
            m_pasteboard.write({});
        return Ending::Emptied;
    }
    m_pasteboard.write(held.saved);
    return Ending::Restored;
}
