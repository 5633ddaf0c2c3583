/*
 * Shared helpers of the Pristo tests: they read fixtures from disk, print the cleaners' results as
 * text and parts when a check fails, and name the rows of test tables.
 */
#pragma once

#include "CommandFixer.h"
#include "LinkCleaner.h"
#include "MarkdownFlattener.h"
#include "QtPrinters.h"
#include "TextCleaner.h"

#include <QFile>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

// A file of Tests/Fixtures/Pristo, read as UTF-8.
inline QString pristoFixture(const char *name)
{
    QFile file(QStringLiteral(QUILLO_FIXTURES "/Pristo/") + QString::fromUtf8(name));
    if (!file.open(QIODevice::ReadOnly)) {
        // ASSERT macros need a void function, so the failure is recorded here and the caller goes
        // on with an empty text.
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return QString::fromUtf8(file.readAll());
}

inline void PrintTo(const TextCleaner::Result &result, std::ostream *os)
{
    PrintTo(result.text, os);
    *os << ' ';
    PrintTo(result.report.parts(), os);
}

inline void PrintTo(const LinkCleaner::Result &result, std::ostream *os)
{
    PrintTo(result.text, os);
    *os << ' ';
    PrintTo(result.parts, os);
}

inline void PrintTo(const MarkdownFlattener::Result &result, std::ostream *os)
{
    PrintTo(result.text, os);
    *os << ' ';
    PrintTo(result.parts, os);
}

inline void PrintTo(const CommandFixer::Result &result, std::ostream *os)
{
    PrintTo(result.text, os);
    *os << ' ';
    PrintTo(result.parts, os);
}

// Names of table rows for INSTANTIATE_TEST_SUITE_P.
struct RowName
{
    // A template because the tables have different row types. googletest needs names that are
    // unique within a table and made of letters, digits and underscores.
    template<typename Info>
    std::string operator()(const Info &info) const
    {
        return info.param.name;
    }
};
