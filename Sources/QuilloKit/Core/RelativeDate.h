#pragma once

#include <QDateTime>
#include <QString>

namespace RelativeDate {
// A date told relative to now in the user's language, in the largest unit that fits and with the
// named phrase where the language has one: "now", "2 minutes ago", "yesterday", "last week".
QString text(const QDateTime &date, const QDateTime &now);
}
