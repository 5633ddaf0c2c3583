#pragma once

#include "Models.h"
#include "Processes.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

// Gives presentation decks their slide pictures. The macOS presentation app cannot be driven
// here, so a deck is converted to PDF by LibreOffice running headless (every slide, hidden ones
// included), on a fresh copy in "Work", with a private profile, in its own process group and
// under the caller's time limit; notes and skip marks are read in process (PowerPoint decks by
// PPTXReader, ".key" decks by KeyReader). The user's own LibreOffice is never touched.
//
// render() waits for the conversion: call it off the GUI thread.
class KeynoteBridge
{
public:
    struct Rendered
    {
        QStringList notes;         // per slide, in deck order
        std::vector<bool> skipped; // per slide, same length

        friend bool operator==(const Rendered &, const Rendered &) = default;
    };

    struct Failure
    {
        enum class Kind { notInstalled, notAuthorized, timedOut, failed };
        Kind kind = Kind::failed;
        QString message; // for `failed`

        static Failure failed(QString message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const Failure &, const Failure &) = default;
    };

    static constexpr QChar fieldSeparator = QChar(0x1F);
    static constexpr QChar recordSeparator = QChar(0x1E);
    // The program this bridge runs; the name the tool shows for it.
    static QString appName();
    // The desktop entry of the app, as the desktop's MIME associations name it.
    static QString appId();

    KeynoteBridge(Processes &processes, QString workDirectory);
    virtual ~KeynoteBridge() = default;

    // Replaceable operations; the defaults suit this system.
    std::function<bool()> installed;                  // "soffice" is on the PATH
    std::function<bool()> running;                    // a conversion of ours is under way
    std::function<bool()> launchHidden;               // nothing to launch: true
    std::function<void()> forceQuit;                  // nothing of ours outlives its run
    std::function<void()> quit;
    std::function<bool(const QString &path)> openFile; // shows the deck in the desktop's app for it

    bool ownsKeynote = false;

    virtual std::variant<Rendered, Failure> render(const QString &deck, const QString &pdf, double timeout);
    // Opens the deck at its first slide; nothing on success.
    virtual std::optional<Failure> open(const QString &deck, int slide);
    // No document of another app can be added to here: always failed("NO_DECK"), nothing run.
    virtual std::variant<QString, Failure> insert(const QString &deck, int slide);
    std::optional<QString> frontDeckName();
    virtual void finishedBatch();

    static Rendered parseRenderOutput(const QString &output);
    static std::optional<Failure> classify(const ScriptResult &result);

private:
    QString freshCopy(const QString &deck, QString *folder); // empty on failure
    std::optional<Rendered> readNotes(const QString &copy) const;

    Processes &m_processes;
    QString m_workDirectory;
    std::atomic<int> m_conversions{0};
};
