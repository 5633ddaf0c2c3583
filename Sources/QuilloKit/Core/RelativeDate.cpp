/*
 * Picks a unit from the size of the gap between two instants, then lets ICU word the signed amount
 * in the user's language. When ICU reports an error, the short date of the locale stands in.
 */
#include "RelativeDate.h"

#include <QLocale>

#include <unicode/locid.h>
#include <unicode/reldatefmt.h>

#include <cmath>
#include <limits>

QString RelativeDate::text(const QDateTime &date, const QDateTime &now)
{
    // Negative for a date in the past, positive for one in the future; ICU takes the direction
    // from this sign.
    const double seconds = double(now.msecsTo(date)) / 1000.0;
    struct Step
    {
        double below; // the step applies to distances under this many seconds
        double size;
        URelativeDateTimeUnit unit;
    };
    static constexpr Step steps[] = {
        {60, 1, UDAT_REL_UNIT_SECOND},
        {3600, 60, UDAT_REL_UNIT_MINUTE},
        {86400, 3600, UDAT_REL_UNIT_HOUR},
        {7 * 86400.0, 86400, UDAT_REL_UNIT_DAY},
        {30 * 86400.0, 7 * 86400.0, UDAT_REL_UNIT_WEEK},
        {365 * 86400.0, 30 * 86400.0, UDAT_REL_UNIT_MONTH},
        {std::numeric_limits<double>::infinity(), 365 * 86400.0, UDAT_REL_UNIT_YEAR},
    };
    const Step *step = steps;
    // The infinite bound of the last step ends the search. A date 90 minutes ago gives -5400
    // seconds, passes the second and minute steps and stops at hours, where -1.5 is cut to -1.
    while (std::abs(seconds) >= step->below)
        ++step;
    const double amount = std::trunc(seconds / step->size) + 0.0; // no "-0"

    const QLocale locale;
    // The C locale names no language, so English is used.
    const QByteArray language = locale.language() == QLocale::C ? QByteArray("en") : locale.bcp47Name().toLatin1();
    UErrorCode error = U_ZERO_ERROR;
    icu::RelativeDateTimeFormatter formatter(icu::Locale(language.constData()), nullptr, UDAT_STYLE_LONG,
                                             UDISPCTX_CAPITALIZATION_NONE, error);
    icu::UnicodeString out;
    if (U_SUCCESS(error))
        formatter.format(amount, step->unit, out, error);
    if (U_FAILURE(error))
        return locale.toString(date, QLocale::ShortFormat);
    return QString(reinterpret_cast<const QChar *>(out.getBuffer()), out.length());
}
