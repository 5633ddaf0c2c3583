#pragma once

#include <QString>

// The words of programs' own interface (menus, toolbars, buttons, tabs, sign-in forms) in the
// languages read here: English, German, French, Spanish and Italian. A screenshot is never named
// after them. Words are compared in lower case and without accents, so "Édition" read as
// "Edition" is still found.
namespace InterfaceWords {
bool contains(const QString &lowerCaseWord);
// The word in lower case without its accents ("édition" gives "edition").
QString folded(const QString &word);
}
