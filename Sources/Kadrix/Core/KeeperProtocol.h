#pragma once

#include "Pasteboard.h"

#include <QByteArray>

#include <optional>

// What Kadrix tells its clipboard keeper over the keeper's standard input: "hold" with the user's
// copy and a digest of the picture we are about to put over it, and "drop" once the copy is back
// or no longer ours to bring back. Each message is a kind byte, a 64-bit length (big-endian) and
// the body. The copy travels only through the pipe, never through a file.
namespace KeeperProtocol {

struct Message
{
    enum class Kind : char { Hold = 'H', Drop = 'D' };
    Kind kind = Kind::Drop;
    PasteboardItem saved;   // Hold: the user's copy (no entries: the clipboard was empty)
    QByteArray ourDigest;   // Hold: SHA-256 of the PNG we write over it

    friend bool operator==(const Message &, const Message &) = default;
};

// SHA-256 of the PNG bytes: how the keeper knows our screenshot when it sees it.
QByteArray digest(const QByteArray &png);
QByteArray hold(const PasteboardItem &saved, const QByteArray &png);
// The same with the digest made beforehand (off the GUI thread, for a large picture).
QByteArray holdWithDigest(const PasteboardItem &saved, const QByteArray &pngDigest);
QByteArray drop();

// Takes the pipe's bytes as they come and hands out whole messages.
class Reader
{
public:
    void append(const QByteArray &bytes);
    // The next whole message; nothing while it is incomplete, and nothing ever again once the
    // stream was damaged.
    std::optional<Message> next();
    bool damaged() const { return m_damaged; }

private:
    QByteArray m_buffer;
    bool m_damaged = false;
};

} // namespace KeeperProtocol
