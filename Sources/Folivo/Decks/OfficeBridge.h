#pragma once

#include "KeynoteBridge.h"
#include "Processes.h"

#include <memory>
#include <mutex>

// Runs LibreOffice so that a conversion ends with Folivo, even a killed one. "soffice" is a
// script that starts a launcher that starts the office itself, and the office outlives a killed
// launcher: so the office program is run directly, under `setpriv --pdeathsig KILL`, which has
// the kernel kill it once the thread that started it is gone (the thread waits for it, so that
// is when Folivo ends). A fresh profile makes the office ask once to be started again (exit
// status 81), which the launcher did and this does. Where the office program or setpriv cannot
// be found, "soffice" is run as it is. Every other program goes to the wrapped Processes.
class OfficeProcesses final : public Processes
{
public:
    explicit OfficeProcesses(Processes &inner);

    ScriptResult run(const QString &program, const QStringList &args, const QByteArray &input, double timeout) override;
    bool startDetached(const QString &program, const QStringList &args) override;
    std::unique_ptr<ProcessInput> startWithInput(const QString &program, const QStringList &args) override;

    // Kills every office whose profile lies inside `workFolder`: what a run of ours that was
    // killed, or that ended without setpriv, left running. How many were found.
    static int killLeftovers(const QString &workFolder);

private:
    Processes &m_inner;
    QString m_office;  // the office program, or empty
    QString m_setpriv; // or empty
};

// The bridge over LibreOffice that the library makes for itself: its conversions go through
// OfficeProcesses, and LibreOffice's own decks get their notes and hidden marks from ODPReader.
// Every conversion uses one profile in Work, made by the first and kept warm for the next (a
// fresh profile costs the office several seconds to make); they take turns, since two offices
// on one profile would hand their work to each other. The pass clears Work, and the profile
// with it, when it ends.
class OfficeBridge final : public KeynoteBridge
{
public:
    OfficeBridge(std::unique_ptr<OfficeProcesses> processes, QString workDirectory);
    static std::shared_ptr<OfficeBridge> make(Processes &platformProcesses, QString workDirectory);

    std::variant<Rendered, Failure> render(const QString &deck, const QString &pdf, double timeout) override;
    std::vector<std::variant<Rendered, Failure>> renderMany(const std::vector<Job> &jobs) override;

private:
    std::unique_ptr<OfficeProcesses> m_processes;
    QString m_profile;
    std::mutex m_turn;
};
