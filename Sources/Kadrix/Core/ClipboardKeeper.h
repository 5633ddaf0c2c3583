#pragma once

#include "KeeperProtocol.h"

#include <QByteArray>

#include <optional>

class Pasteboard;

// The keeper program's work. While Kadrix has the user's copy off the clipboard (from just before
// it writes a screenshot there until its restore), the keeper holds that copy too. Should Kadrix
// end without restoring it, its input ends with a copy held: the copy goes back when the
// clipboard is empty (it left with Kadrix) or still holds our screenshot (a clipboard manager
// took it over), and a copy the user made since stays.
class ClipboardKeeper
{
public:
    enum class Ending {
        NothingHeld,  // Kadrix restored the copy itself, or never pasted
        Restored,     // the user's copy is on the clipboard again, served by us
        Emptied,      // the user's clipboard was empty, and is again
        LeftNewer,    // the user copied something else since; it stays
    };

    explicit ClipboardKeeper(Pasteboard &pasteboard) : m_pasteboard(pasteboard) {}

    // Bytes from Kadrix, as they come. Damaged input drops what is held: it cannot be trusted.
    void read(const QByteArray &bytes);
    // Kadrix's input ended.
    Ending finish();
    bool isHolding() const { return m_held.has_value(); }

private:
    Pasteboard &m_pasteboard;
    KeeperProtocol::Reader m_reader;
    std::optional<KeeperProtocol::Message> m_held;
};
