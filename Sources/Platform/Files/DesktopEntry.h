#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

// The "[Desktop Entry]" group of a freedesktop.org desktop entry file: its keys with their values
// unescaped (\s, \n, \t, \r, \\). Localised keys ("Name[de]") are kept under their full name.
struct DesktopEntry
{
    QHash<QString, QString> values;

    QString value(const QString &key) const { return values.value(key); }
    bool isApplication() const { return value(QStringLiteral("Type")) == QLatin1String("Application"); }

    // Nothing when the file cannot be read, is larger than an entry ever is, or has no
    // "[Desktop Entry]" group.
    static std::optional<DesktopEntry> read(const QString &path);
    static DesktopEntry parse(const QByteArray &contents, bool *hasGroup = nullptr);
    // The program an Exec value starts: its first word, with its desktop-entry quoting undone.
    static QString program(const QString &exec);
    // The arguments after the program, with field codes ("%U", "%f" …) dropped and "%%" made "%".
    static QStringList arguments(const QString &exec);
};

// Any freedesktop.org key file (mimeapps.list, mimeinfo.cache, a .flatpakref): the values of
// `keys` in every "[<group>]" group, as written and in the file's order, comment lines skipped.
// Nothing when the file cannot be read or is larger than `largest` bytes.
namespace KeyFile {
QStringList values(const QString &path, const QString &group, const QStringList &keys, qint64 largest);
}
