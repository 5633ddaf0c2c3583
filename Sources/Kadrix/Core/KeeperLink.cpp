/*
 * Keeps the pipe to the keeper process and tells it what to hold. m_started says whether a keeper
 * is wanted, m_input is the pipe to the one last launched, and m_holding says whether it has a
 * copy; hold() restarts an ended keeper only while one is wanted.
 */
#include "KeeperLink.h"

#include "KeeperProtocol.h"
#include "Pasteboard.h"
#include "Processes.h"

#include <QCoreApplication>
#include <QDir>

const QString KeeperLink::programName = QStringLiteral("kadrix-keeper");

KeeperLink::KeeperLink(Processes &processes, QString program) : m_processes(processes), m_program(std::move(program)) {}

KeeperLink::~KeeperLink() = default;

void KeeperLink::start()
{
    m_started = true;
    if (isRunning())
        return;
    if (m_program.isEmpty())
        m_program = QDir(QCoreApplication::applicationDirPath()).filePath(programName);
    // A fresh process knows nothing of an earlier hold, so no drop is owed to it.
    m_holding = false;
    m_input = m_processes.startWithInput(m_program, {});
}

void KeeperLink::stop()
{
    m_started = false;
    m_holding = false;
    m_input.reset();
}

bool KeeperLink::isRunning() const
{
    return m_input && m_input->isOpen();
}

void KeeperLink::hold(const PasteboardItem &saved, const QByteArray &pngDigest, std::function<void()> then)
{
    // A keeper that ended (it crashed, or was killed) is started again for this paste, before
    // anything touches the clipboard; one that ends between that look and our write, once more.
    const QByteArray message = KeeperProtocol::holdWithDigest(saved, pngDigest);
    bool sent = false;
    // If the write fails because the keeper has just ended, the second round starts another and
    // sends the message again; after stop() no round runs and `then` is called at once.
    for (int attempt = 0; attempt < 2 && m_started && !sent; ++attempt) {
        if (!isRunning())
            start();
        sent = isRunning() && m_input->write(message);
    }
    if (!sent) {
        m_holding = false;
        then();
        return;
    }
    m_holding = true;
    m_input->whenWritten(std::move(then));
}

void KeeperLink::drop()
{
    if (!m_input)
        return;
    // The waiting callback is cancelled first, so a paste not yet written can't follow the drop.
    m_input->whenWritten(nullptr);
    if (m_holding && m_input->isOpen())
        m_input->write(KeeperProtocol::drop());
    m_holding = false;
}
