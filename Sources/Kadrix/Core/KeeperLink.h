#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class ProcessInput;
class Processes;
struct PasteboardItem;

// Kadrix's side of its clipboard keeper, the program "kadrix-keeper" beside ours: it runs while
// the hot keys are taken, and holds the user's copy while a paste has it off the clipboard, so
// that the copy comes back even if Kadrix is killed before its restore. A keeper that has ended
// (crashed, killed) is seen at once through its pipe and started again before the next paste
// touches the clipboard. Without a keeper (it could not be started) pastes go on as before.
class KeeperLink
{
public:
    static const QString programName; // "kadrix-keeper"

    // An empty `program` means the keeper beside the running executable.
    KeeperLink(Processes &processes, QString program = {});
    ~KeeperLink();
    KeeperLink(const KeeperLink &) = delete;
    KeeperLink &operator=(const KeeperLink &) = delete;

    // Starts the keeper unless it runs.
    void start();
    // Ends it: its input closes with nothing held, so it leaves.
    void stop();
    // Whether a keeper runs now: asks the pipe, never waits.
    bool isRunning() const;

    // Hands the user's copy and the digest (KeeperProtocol::digest) of the picture about to go over
    // it to the keeper; `then` runs once the keeper is sure to get them (at once when no keeper
    // runs). A later hold or a drop before that cancels `then`.
    void hold(const PasteboardItem &saved, const QByteArray &pngDigest, std::function<void()> then);
    // The copy is back, or no longer ours to bring back.
    void drop();

private:
    Processes &m_processes;
    QString m_program;
    bool m_started = false;
    bool m_holding = false;
    std::unique_ptr<ProcessInput> m_input;
};
