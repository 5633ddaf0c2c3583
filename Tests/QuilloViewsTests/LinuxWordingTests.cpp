#include "FakePlatform.h"
#include "PanelTexts.h"
#include "QtPrinters.h"
#include "SuiteFactory.h"
#include "ToolDescriptor.h"
#include "ToolModule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// A text found somewhere the user reads it, and where.
struct Text
{
    QString where;
    QString text;
};

// The string literals of a QML file, its comments left out.
QStringList qmlStrings(const QString &source)
{
    QStringList strings;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (c == u'/' && i + 1 < source.size() && source[i + 1] == u'/') {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (c == u'/' && i + 1 < source.size() && source[i + 1] == u'*') {
            i = source.indexOf(u"*/"_s, i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            QString literal;
            for (++i; i < source.size() && source[i] != c; ++i) {
                if (source[i] == u'\\' && i + 1 < source.size())
                    ++i;
                literal += source[i];
            }
            strings << literal;
        }
    }
    return strings;
}

// The string literals of a C++ file, its comments, character literals and digit separators left out;
// raw strings are read whole.
QStringList cppStrings(const QString &source)
{
    QStringList strings;
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source[i];
        if (source.mid(i, 2) == u"//"_s) {
            i = source.indexOf(u'\n', i);
            if (i < 0)
                break;
        } else if (source.mid(i, 2) == u"/*"_s) {
            i = source.indexOf(u"*/"_s, i + 2);
            if (i < 0)
                break;
            ++i;
        } else if (c == u'R' && source.mid(i + 1, 1) == u"\""_s
                   && (i == 0 || !(source[i - 1].isLetterOrNumber() || source[i - 1] == u'_'))) {
            const qsizetype open = source.indexOf(u'(', i + 2);
            if (open < 0)
                break;
            const QString end = u')' + source.mid(i + 2, open - i - 2) + u'"';
            const qsizetype close = source.indexOf(end, open + 1);
            if (close < 0)
                break;
            strings << source.mid(open + 1, close - open - 1);
            i = close + end.size() - 1;
        } else if (c == u'\'') {
            // A character literal is one character or one escape; any other quote separates digits.
            const qsizetype close = source.indexOf(u'\'', i + (source.mid(i + 1, 1) == u"\\"_s ? 3 : 2));
            if (close >= 0 && (close == i + 2 || source[i + 1] == u'\\'))
                i = close;
        } else if (c == u'"') {
            QString literal;
            for (++i; i < source.size() && source[i] != u'"'; ++i) {
                if (source[i] == u'\\' && i + 1 < source.size())
                    ++i;
                literal += source[i];
            }
            strings << literal;
        }
    }
    return strings;
}

TEST(QmlStringsTest, ReadsLiteralsAndSkipsComments)
{
    EXPECT_EQ(qmlStrings(u"// \"not this\"\ntext: \"Press \\\"Ctrl\\\"\" /* 'nor this' */ + 'and' + `that`"_s),
              (QStringList{u"Press \"Ctrl\""_s, u"and"_s, u"that"_s}));
    EXPECT_EQ(cppStrings(u"// \"not this\"\nf(u'\"', '\\'', 1'000'000, u\"Open \\\"it\\\"\"_s /* \"nor this\" */, R\"x(a \"b\")x\");"_s),
              (QStringList{u"Open \"it\""_s, u"a \"b\""_s}));
}

// What another system's texts say that is not true here: a permission prompt nothing shows, leave
// to script another app, and that system's file names (disk images, screenshots named "… at
// 10.42.17").
const QRegularExpression &untrueHere()
{
    static const QRegularExpression untrue(
        u"(?i)\\basks for access\\b|\\basks for$|\\ballow \\w+ to control\\b|\\bcontrol LibreOffice\\b|\\.dmg\\b"
        "|\\bScreenshot\\b.* at \\d{1,2}\\.\\d{2}\\.\\d{2}|\\bonly in the cloud\\b"_s);
    return untrue;
}

TEST(LinuxWordingTest, RefusesTheTextsOfAnotherSystem)
{
    for (const QString &text : {u"When you turn it on, it asks for"_s, u"It asks for access to your Desktop"_s,
                                u"To see every slide, allow Folivo to control %1."_s, u"allow Folivo to control LibreOffice"_s,
                                u"For example Figma-124.3.dmg once Figma is installed."_s,
                                u"so “Screenshot 2026-10-15 at 10.42.17” becomes"_s,
                                u"Files that are only in the cloud are skipped"_s})
        EXPECT_TRUE(untrueHere().match(text).hasMatch()) << text.toStdString();
    for (const QString &text : {u"When it's on, it uses"_s, u"For example Figma-124.3.AppImage once Figma is installed."_s,
                                u"so “Screenshot From 2026-10-15 10-42-17.png” becomes"_s, u"Meet at 10.30 on Monday"_s})
        EXPECT_FALSE(untrueHere().match(text).hasMatch()) << text.toStdString();
}

// Every text the user reads in the catalog, the tools' rows and notices, Veilo's panel sentences,
// the views of every module and the sentences the C++ code writes names this desktop's keys and
// places: no key symbols of another system, not its name, its file manager's, its settings app's,
// its call app's or its menu bar (here it is the tray), and nothing `untrueHere` refuses.
TEST(LinuxWordingTest, NoTextNamesAnotherSystem)
{
    std::vector<Text> texts;
    for (const ToolDescriptor *tool : QuilloTools::all()) {
        const QString where = u"catalog "_s + tool->app.slug;
        texts.push_back({where, tool->app.name});
        texts.push_back({where, tool->brief.pitch});
        for (const ToolBrief::Use &use : tool->brief.uses)
            texts.push_back({where, use.text});
    }

    // The tools' rows, also as they read on a system older than each tool needs.
    for (const bool older : {false, true}) {
        FakePlatform platform;
        if (older)
            platform.fakeSystemInfo().version = {1, 0, 0};
        for (const auto &tool : SuiteFactory::tools(platform)) {
            const QString where = u"tool "_s + tool->id();
            texts.push_back({where, tool->tagline()});
            texts.push_back({where, tool->status()});
            texts.push_back({where, tool->unsupportedReason().value_or(QString())});
            texts.push_back({where, tool->unsupportedNotice()});
            if (const auto attention = tool->attention()) {
                texts.push_back({where, attention->message});
                texts.push_back({where, attention->fixTitle});
            }
            if (const auto action = tool->quickAction()) {
                texts.push_back({where, action->title});
                texts.push_back({where, action->help.value_or(QString())});
            }
            if (const auto today = tool->today())
                texts.push_back({where, today->label});
        }
    }

    for (const bool on : {false, true})
        texts.push_back({u"Veilo's panel"_s, PanelTexts::targetsSummary(on, on, on, on)});
    texts.push_back({u"Veilo's panel"_s, PanelTexts::todayLine(3, 2)});
    texts.push_back({u"Veilo's panel"_s, PanelTexts::emptyTitle(2)});
    for (const QString &note :
         {PanelTexts::aiAppsNote(), PanelTexts::aiSitesNote(), PanelTexts::terminalsNote(), PanelTexts::editorsNote()})
        texts.push_back({u"Veilo's panel"_s, note});

    // The literals of every source file named by `patterns` that `keep` accepts; how many files.
    const auto readSources = [&](const QStringList &patterns, QStringList (*literals)(const QString &),
                                 bool (*keep)(const QString &)) {
        int files = 0;
        QDirIterator it(QStringLiteral(QUILLO_FIXTURES "/../../Sources"), patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            for (const QString &string : literals(QString::fromUtf8(file.readAll())))
                if (keep(string))
                    texts.push_back({QDir::cleanPath(path).section(u'/', -3), string});
            ++files;
        }
        return files;
    };
    EXPECT_GT(readSources({u"*.qml"_s}, qmlStrings, [](const QString &) { return true; }), 60);
    // A C++ literal with a space in it is a sentence someone reads; names and keys have none.
    EXPECT_GT(readSources({u"*.cpp"_s, u"*.h"_s}, cppStrings, [](const QString &string) { return string.contains(u' '); }),
              300);

    static const QRegularExpression foreign(
        u"[⌘⌃⌥⇧]|\\bMac\\b|\\bmacOS\\b|\\bFinder\\b|\\bFaceTime\\b|\\bSystem Settings\\b|(?i:\\bmenu bar\\b)"_s);
    for (const Text &text : texts) {
        EXPECT_FALSE(foreign.match(text.text).hasMatch()) << text.where.toStdString() << ": " << text.text.toStdString();
        EXPECT_FALSE(untrueHere().match(text.text).hasMatch()) << text.where.toStdString() << ": " << text.text.toStdString();
    }
}

} // namespace
