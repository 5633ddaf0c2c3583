// Reads and names every screenshot of the evaluation set (Tests/Fixtures/LabrioShots, made by its
// make-shots script from real programs) and prints how many got a good name, by theme, program,
// language and scale. The score is printed, not enforced; what is enforced is that no name is ever
// made of a menu bar, the panel's clock or a shell prompt.
//
//   LabrioShotEvaluation [--light-text=second-pass] [--verbose] [--only=FILE-PREFIX]
#include "Namer.h"
#include "TesseractTextRecognizer.h"
#include "TextReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <map>

using namespace Qt::StringLiterals;

namespace {

bool verbose = false;
QString only; // one shot's file name, or all
TesseractTextRecognizer::LightText lightText = TesseractTextRecognizer::LightText::EvenTone;

struct Shot
{
    QString file, program, app, theme, language, scale;
    QList<QStringList> expected; // alternatives, each the words of a heading
};

QString folded(const QString &word)
{
    QString out;
    for (const QChar c : word.normalized(QString::NormalizationForm_D)) {
        if (c.category() != QChar::Mark_NonSpacing)
            out += c;
    }
    return out;
}

QStringList foldedWords(const QString &text)
{
    QStringList out;
    for (const QString &word : Namer::words(text))
        out << folded(word);
    return out;
}

std::vector<Shot> readManifest()
{
    std::vector<Shot> shots;
    QFile file(QStringLiteral(QUILLO_FIXTURES "/LabrioShots/manifest.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return shots;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList cells = line.split(u'\t');
        if (cells.size() < 7)
            continue;
        Shot shot{cells[0], cells[1], cells[2], cells[3], cells[4], cells[5], {}};
        for (const QString &alternative : cells[6].split(u'|'))
            shot.expected << foldedWords(alternative);
        shots.push_back(shot);
    }
    return shots;
}

// Good: the name holds most of the words of one of the expected headings (at least two, or the
// one word of a one-word heading). Accents are ignored: "einfuhrung" finds "einführung".
bool isGood(const QStringList &nameWords, const QList<QStringList> &expected)
{
    for (const QStringList &heading : expected) {
        const auto found = std::count_if(heading.cbegin(), heading.cend(), [&](const QString &w) { return nameWords.contains(w); });
        const qsizetype needed = std::max<qsizetype>(std::min<qsizetype>(2, heading.size()), (heading.size() + 1) / 2);
        if (found >= needed)
            return true;
    }
    return false;
}

// Words a name may never hold: the shell prompt's user and host, the panel clock's day and month,
// and the words of the menu bars of the programs in the set, as they show them.
const QSet<QString> &chromeWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        const char *lists[] = {
            "ada thinkpad",
            "mon tue wed thu fri sat sun jan feb mar apr may jun jul aug sep oct nov dec",
            "file edit view insert format styles table form tools window help search document sheet data slide show",
            "datei bearbeiten ansicht einfugen vorlagen tabelle formular extras fenster hilfe suchen dokument daten folie",
            "fichier edition affichage insertion tableau formulaire outils fenetre aide rechercher feuille donnees diapo diaporama",
        };
        for (const char *list : lists) {
            for (const QString &word : QString::fromLatin1(list).split(u' '))
                set.insert(word);
        }
        return set;
    }();
    return words;
}

struct Tally
{
    int good = 0, total = 0;
};

class ShotEvaluation : public ::testing::Test
{
};

TEST_F(ShotEvaluation, NamesTheSetAndNeverFromChrome)
{
    const std::vector<Shot> shots = readManifest();
    ASSERT_GE(shots.size(), 40u) << "the evaluation set is missing";
    std::map<QString, std::unique_ptr<TextRecognizer::Engine>> engines;
    std::map<QString, Tally> byGroup;
    Tally all;
    double seconds = 0;
    NamingOptions options;
    options.includeApp = false;
    for (const Shot &shot : shots) {
        if (!only.isEmpty() && !shot.file.startsWith(only))
            continue;
        const QStringList languages = shot.language == u"de"_s   ? QStringList{u"eng"_s, u"deu"_s}
                                      : shot.language == u"fr"_s ? QStringList{u"eng"_s, u"fra"_s}
                                                                : QStringList{u"eng"_s};
        auto &engine = engines[languages.join(u'+')];
        if (!engine)
            engine = TesseractTextRecognizer::makeEngine(languages, lightText);
        const std::clock_t start = std::clock();
        const TextReader::Result text = TextReader::lines(QStringLiteral(QUILLO_FIXTURES "/LabrioShots/") + shot.file, *engine);
        if (!text.ok()) {
            ADD_FAILURE() << shot.file.toStdString() << ": " << text.message.toStdString();
            continue;
        }
        const auto suggestion = Namer::suggest(text.lines, shot.app, QDateTime::currentDateTime(), options);
        seconds += double(std::clock() - start) / CLOCKS_PER_SEC;
        const QString name = suggestion ? suggestion->name : QString();
        const QStringList nameWords = foldedWords(name);
        const bool good = isGood(nameWords, shot.expected);
        for (const QString &word : nameWords)
            EXPECT_FALSE(chromeWords().contains(word)) << shot.file.toStdString() << " was named " << name.toStdString();
        for (const QString &group : {u"theme "_s + shot.theme, u"program "_s + shot.program, u"language "_s + shot.language,
                                     u"scale "_s + shot.scale}) {
            byGroup[group].total += 1;
            byGroup[group].good += good ? 1 : 0;
        }
        all.total += 1;
        all.good += good ? 1 : 0;
        std::printf("%-4s %-28s %s\n", good ? "ok" : "BAD", qPrintable(shot.file), qPrintable(name.isEmpty() ? u"(none)"_s : name));
        if (verbose && (!good || !only.isEmpty())) {
            for (const TextLine &line : text.lines)
                std::printf("      > %.4f %.4f %.4f  %s\n", line.top, line.height, line.textHeight, qPrintable(line.text));
            // What the recogniser read, each line's top and height, each word with its confidence.
            const QImage image(QStringLiteral(QUILLO_FIXTURES "/LabrioShots/") + shot.file);
            for (const RecognizedLine &line : engine->recognize(image).lines) {
                std::printf("        %4d %3d |", line.box.top(), line.box.height());
                for (const RecognizedWord &word : line.words)
                    std::printf(" %s(%.0f)", qPrintable(word.text), word.confidence * 100);
                std::printf("\n");
            }
        }
    }
    std::printf("\nGood names by group:\n");
    for (const auto &[group, tally] : byGroup)
        std::printf("  %-26s %2d / %2d\n", qPrintable(group), tally.good, tally.total);
    std::printf("  %-26s %2d / %2d (%.0f %%)\n", "all", all.good, all.total, 100.0 * all.good / std::max(all.total, 1));
    std::printf("  reading and naming took %.2f s of processor time per shot on average\n", seconds / std::max(all.total, 1));
}

}

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--light-text=second-pass") == 0)
            lightText = TesseractTextRecognizer::LightText::SecondPass;
        if (qstrcmp(argv[i], "--verbose") == 0)
            verbose = true;
        if (qstrncmp(argv[i], "--only=", 7) == 0)
            only = QString::fromUtf8(argv[i] + 7);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
