#pragma once

#include "TextReader.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// How the new names are made. Stored in the tool's settings under the same names.
struct NamingOptions
{
    enum class Style { Hyphens, TitleCase };

    bool includeApp = true;
    bool includeDate = false;
    Style style = Style::Hyphens;
    // Ask the on-device language model first. No such model ships on this system, so the choice
    // is kept but the heuristic names every screenshot.
    bool useAppleIntelligence = true;

    static QString styleName(Style style); // "hyphens", "titleCase"
    static Style styleFromName(const QString &name); // anything else reads as Hyphens
    // The separator of the style: "-" or a space.
    static QString separator(Style style);

    friend bool operator==(const NamingOptions &, const NamingOptions &) = default;
};

// Where a name's title words came from.
enum class NamingMethod { AppleIntelligence, Text };
QString namingMethodName(NamingMethod method); // "appleIntelligence", "text"
std::optional<NamingMethod> namingMethodFromName(const QString &name);

struct NameSuggestion
{
    QString name; // without extension, at most 80 characters
    NamingMethod method = NamingMethod::Text;

    friend bool operator==(const NameSuggestion &, const NameSuggestion &) = default;
};

// Makes a short file name from the text lines of a screenshot, the app in front and the capture
// date: the title words come from the most prominent meaningful lines. Stateless and safe to call
// from any thread. Characters are user-perceived characters throughout.
class Namer
{
public:
    static constexpr int maxCharacters = 80;
    static constexpr int maxTitleWords = 6;

    Namer() = delete;

    static std::optional<NameSuggestion> suggest(const std::vector<TextLine> &lines, const std::optional<QString> &appName,
                                                 const QDateTime &date, const NamingOptions &options);
    // Lower-case words: letters and numbers of any script, apostrophes dropped ("Don't" is "dont").
    static QStringList words(QStringView text);
    // Besides the tests on its text, a line made mostly of interface words, or only of a clock and
    // calendar words, is not meaningful.
    static bool isMeaningful(QStringView line, const QStringList &lineWords);
    // The title words from the most prominent meaningful lines. Interface words never enter it;
    // paths and file names give only the file's name; a window title's " - App" ending and lines
    // that only name the app are left out. In a terminal the title is the last command typed at a
    // prompt, or else the first meaningful line. A long message that quotes a name or names a file
    // is titled by that name.
    static QStringList heuristicTitle(const std::vector<TextLine> &lines, const std::optional<QString> &appName = std::nullopt);
    static QString format(const QStringList &words, NamingOptions::Style style);
    // A line's weight: the height of its letters (of its box when they are unknown), up to 1.6
    // times as much near the top edge.
    static double prominence(const TextLine &line)
    {
        const double height = line.textHeight > 0 ? line.textHeight : line.height;
        return height * ((1.0 - line.top) * 0.6 + 1.0);
    }
    // Terminals by their app name: there every line has the same size, and the heading is the
    // command typed at the prompt.
    static bool isTerminal(const std::optional<QString> &appName);
    // Whether the on-device language model can be asked here; never, on this system.
    static bool languageModelAvailable() { return false; }

    static bool isInterfaceWord(const QString &word);
    static bool isStopword(const QString &word);

private:
    static QStringList trimStopwords(QStringList words);
    static QStringList terminalTitle(const std::vector<TextLine> &lines, const QStringList &appWords);
};
