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

// Gives presentation decks their slide pictures: a deck is converted to PDF by LibreOffice
// running headless (every slide, hidden ones included), on a fresh copy in "Work", with a private
// profile, in its own process group and under the caller's time limit; notes and skip marks are
// read in process (PowerPoint decks by PPTXReader, Keynote ".key" decks by KeyReader). The user's
// own LibreOffice is never touched.
//
// A running Impress cannot be reached from here (LibreOffice takes remote calls only on a listener
// a normal start does not open), so the bridge never names a front deck, never adds a slide to one
// and opens a deck at its first slide, in the desktop's app for it.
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

    // The program this bridge runs; the name the tool shows for it.
    static QString appName();
    // The desktop entry of the app, as the desktop's MIME associations name it.
    static QString appId();

    KeynoteBridge(Processes &processes, QString workDirectory);
    virtual ~KeynoteBridge() = default;

    // Replaceable operations; the defaults suit this system.
    std::function<bool()> installed;                  // "soffice" is on the PATH
    std::function<bool()> running;                    // a conversion of ours is under way
    std::function<bool(const QString &path)> openFile; // shows the deck in the desktop's app for it

    // A conversion of ours is what runs LibreOffice: set when a render starts none running, cleared
    // when the batch ends, a render times out (its process group is gone) or a deck is opened.
    bool ownsKeynote = false;

    virtual std::variant<Rendered, Failure> render(const QString &deck, const QString &pdf, double timeout);

    // One deck of several converted together: where its PDF goes, and how long it may take.
    struct Job
    {
        QString deck;
        QString pdf;
        double timeout = 0;
    };
    // Converts the decks one after another, in the order given, with one outcome per job in that
    // order. Here one render() each; a bridge that can convert several decks in one run of its
    // app does so.
    virtual std::vector<std::variant<Rendered, Failure>> renderMany(const std::vector<Job> &jobs);
    // Opens the deck in the desktop's app for it, at its first slide: `slide` cannot be passed on.
    // Nothing on success.
    virtual std::optional<Failure> open(const QString &deck, int slide);
    // Always failed("NO_DECK"): there is no deck of the user's to add to. Nothing is run.
    virtual std::variant<QString, Failure> insert(const QString &deck, int slide);
    // Always nothing, so the search window never offers to add a slide.
    std::optional<QString> frontDeckName();
    virtual void finishedBatch();

    // A conversion's outcome: nothing when it succeeded, else timed out or failed with the
    // program's error text. `notInstalled` comes from render() itself; `notAuthorized` never
    // happens here, since running LibreOffice needs no one's leave.
    static std::optional<Failure> classify(const ScriptResult &result);

protected:
    // Converts the decks in one run of LibreOffice per turn, with the profile at `profile` (made
    // on first use and kept for the next turns). A run past the sum of its decks' time limits is
    // ended: the decks whose PDF is complete keep it, the first without one timed out, and the
    // ones after it go to the next run. Notes and skip marks come from readNotes().
    std::vector<std::variant<Rendered, Failure>> convertMany(const std::vector<Job> &jobs, const QString &profile);
    std::optional<Rendered> readNotes(const QString &copy) const;

private:
    QString freshCopy(const QString &deck, QString *folder); // empty on failure

    Processes &m_processes;
    QString m_workDirectory;
    std::atomic<int> m_conversions{0};
};
