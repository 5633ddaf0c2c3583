#pragma once

#include <QString>

// Why the folder being tidied cannot be sorted, in the words both the panel's page and the suite's
// card use: on this desktop there is no access to grant, only a folder that is missing, is not a
// folder, or whose permissions keep us out.
namespace SourceProblem {

enum class Kind { Missing, NotAFolder, CannotRead, CannotWrite, Unknown };

// What the file system says about `folder` now.
Kind of(const QString &folder);
// "Tabulo can't see your <folder> folder"
QString title(const QString &folder);
// One sentence naming `path`: "~/Desktop doesn't exist."
QString reason(Kind kind, const QString &path);

}
