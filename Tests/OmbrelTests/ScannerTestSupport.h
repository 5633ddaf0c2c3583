#pragma once

#include "QtPrinters.h"
#include "SecretScanner.h"

#include <QString>

#include <ostream>
#include <string>

using namespace Qt::StringLiterals;

inline const QString bullets = QString(8, QChar(0x2022));

// The masked copy of `text`, with each "•" of `expected` written as "{B}" for eight bullets.
inline QString masked(const QString &text)
{
    return SecretScanner().mask(text).text;
}

inline QString withBullets(QString expected)
{
    return expected.replace(QStringLiteral("{B}"), bullets);
}

// A text the scanner cannot read to its end with a step limit of `unfinishableStepLimit`: the
// value of a JSON name/value pair that runs for hundreds of thousands of characters.
constexpr int unfinishableStepLimit = 1;
inline const QString &unfinishableText()
{
    static const QString text = u"{\"name\":\"DB_PASSWORD\",\"value\":\""_s + QString(400000, u'a')
        + u"\"}\nDB_PASSWORD=Zq2Lm7Vx4Nc9\n"_s;
    return text;
}

// A Kelvin sign on the same line as a long run of key characters: every key word in the run
// once meant a search of the rest of the run.
inline const QString &kelvinBeforeKeyRun()
{
    static const QString text = [] {
        QString out = u"\u212A "_s;
        while (out.size() < 300000)
            out += u"passkeytokensecret_"_s;
        return out + u"=Zq2Lm7Vx4Nc9\nDB_PASSWORD=Zq2Lm7Vx4Nc9\n"_s;
    }();
    return text;
}

// One row of a table: what is pasted, and what the masked copy must read.
struct MaskCase {
    const char *name;
    QString input;
    QString expected; // "{B}" stands for eight bullets

    friend void PrintTo(const MaskCase &c, std::ostream *os) { *os << c.name; }
};

inline std::string caseName(const char *name)
{
    return name;
}

inline void PrintTo(SecretScanner::Kind kind, std::ostream *os)
{
    *os << SecretScanner::rawValue(kind).toStdString();
}

#include <gtest/gtest.h>

// The two properties every masking keeps: findings are in bounds, ordered and never overlap, and
// scanning the masked copy again finds nothing.
inline void expectSoundMasking(const QString &text)
{
    const SecretScanner scanner;
    const SecretScanner::Result result = scanner.mask(text);
    qsizetype previousEnd = 0;
    for (const SecretScanner::Finding &finding : result.findings) {
        EXPECT_GE(finding.range.length, 1);
        EXPECT_GE(finding.range.location, previousEnd) << "findings overlap or are out of order";
        EXPECT_LE(finding.range.end(), text.size());
        previousEnd = finding.range.end();
    }
    const auto again = scanner.scan(result.text);
    EXPECT_TRUE(again.empty()) << "the masked copy still holds a secret at "
                               << (again.empty() ? 0 : again.front().range.location) << ": "
                               << result.text.toStdString();
}

class MaskTable : public ::testing::TestWithParam<MaskCase> {
protected:
    void check()
    {
        const MaskCase &c = GetParam();
        EXPECT_EQ(masked(c.input), withBullets(c.expected));
        expectSoundMasking(c.input);
    }
};

#define QUILLO_MASK_TABLE(Suite, ...)                                                                                  \
    class Suite : public MaskTable { };                                                                                \
    TEST_P(Suite, MasksAsExpected)                                                                                     \
    {                                                                                                                  \
        check();                                                                                                       \
    }                                                                                                                  \
    INSTANTIATE_TEST_SUITE_P(Cases, Suite, ::testing::Values(__VA_ARGS__),                                             \
        [](const ::testing::TestParamInfo<MaskCase> &info) { return caseName(info.param.name); })
