/*
 * Reads freedesktop.org key files line by line and splits Exec values into a program and its
 * arguments. DesktopEntry::read checks the size, then parse keeps the first value of each key in
 * one group, unescaped. KeyFile::values instead gathers every match from every group of the given
 * name and leaves escapes alone. The Exec functions undo a second layer, the quoting, which parse
 * does not touch.
 */
#include "DesktopEntry.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include <utility>

namespace {
constexpr qint64 largestEntry = 256 * 1024;

// Undoes the backslash escapes in one pass, so an escaped backslash followed by an s stays a
// backslash and an s. An unknown escape loses its backslash; a lone one at the very end is kept.
QString unescape(const QString &raw)
{
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out += c;
            continue;
        }
        switch (raw.at(++i).unicode()) {
        case 's': out += QLatin1Char(' '); break;
        case 'n': out += QLatin1Char('\n'); break;
        case 't': out += QLatin1Char('\t'); break;
        case 'r': out += QLatin1Char('\r'); break;
        default: out += raw.at(i); break;
        }
    }
    return out;
}
}

DesktopEntry DesktopEntry::parse(const QByteArray &contents, bool *hasGroup)
{
    DesktopEntry entry;
    bool inGroup = false;
    bool seen = false;
    for (const QByteArray &raw : contents.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            if (inGroup)
                break; // keys of later groups (actions) are not the entry's
            inGroup = line == QLatin1String("[Desktop Entry]");
            seen = seen || inGroup;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Position 0 would mean an empty key and -1 no equals sign at all; both kinds of line are
        // skipped.
        if (!inGroup || line.startsWith(QLatin1Char('#')) || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        if (!entry.values.contains(key)) // the first of a repeated key counts
            entry.values.insert(key, unescape(line.mid(eq + 1).trimmed()));
    }
    if (hasGroup)
        *hasGroup = seen;
    return entry;
}

std::optional<DesktopEntry> DesktopEntry::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largestEntry)
        return std::nullopt;
    bool hasGroup = false;
    // The read is capped as well, in case the file grows after its size was checked.
    DesktopEntry entry = parse(file.read(largestEntry), &hasGroup);
    if (!hasGroup)
        return std::nullopt;
    return entry;
}

QStringList KeyFile::values(const QString &path, const QString &group, const QStringList &keys, qint64 largest)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > largest)
        return {};
    const QString header = QLatin1Char('[') + group + QLatin1Char(']');
    QStringList out;
    bool inGroup = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            // No stop at the next header here, unlike in parse: the group may come again further
            // down.
            inGroup = line == header;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inGroup || line.startsWith(QLatin1Char('#')) || eq <= 0 || !keys.contains(line.left(eq).trimmed()))
            continue;
        // Only the line's ends were trimmed, so spaces right after the equals sign stay in the
        // value. Repeated keys each add an entry.
        out << line.mid(eq + 1);
    }
    return out;
}

namespace {
// The words of an Exec value with its quoting undone (a quoted word may hold spaces and
// backslash-escaped characters).
QStringList execWords(const QString &exec)
{
    QStringList words;
    QString word;
    bool quoted = false;
    bool inWord = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"'))
                quoted = false;
            else if (c == QLatin1Char('\\') && i + 1 < exec.size())
                word += exec.at(++i);
            else
                word += c;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            // Set at the quote itself, so that an empty pair of quotes still counts as a word.
            // Quotes can also open inside a word: a"b c"d becomes the single word ab cd.
            inWord = true;
        } else if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
            if (inWord)
                words << std::exchange(word, {});
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // Also keeps the last word when its closing quote is missing.
    if (inWord)
        words << word;
    return words;
}
}

// Empty when the value holds no words.
QString DesktopEntry::program(const QString &exec)
{
    return execWords(exec).value(0);
}

QStringList DesktopEntry::arguments(const QString &exec)
{
    QStringList args;
    const QStringList words = execWords(exec);
    for (qsizetype i = 1; i < words.size(); ++i) {
        QString word = words.at(i);
        // Field codes stand for files, URLs and the entry's own icon and name; nothing is
        // passed for them when an app is started on its own.
        static const QRegularExpression fieldCode(QStringLiteral("^%[fFuUdDnNickvm]$"));
        // Only a word that is a field code and nothing else is dropped; --file=%f is passed on as
        // it stands.
        if (fieldCode.match(word).hasMatch())
            continue;
        // Done after the field code test, or %%f would turn into %f and be dropped instead of
        // passed on literally.
        word.replace(QStringLiteral("%%"), QStringLiteral("%"));
        args << word;
    }
    return args;
}
