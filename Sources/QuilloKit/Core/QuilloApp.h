#pragma once

#include <QObject>
#include <QString>

#include <optional>

class Paths;

// The identity of one application of the suite: each tool, and the suite itself. A plain value;
// the derived values are computed on every read.
struct QuilloApp
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name CONSTANT FINAL)
    Q_PROPERTY(QString slug MEMBER slug CONSTANT FINAL)
    Q_PROPERTY(QString symbol MEMBER symbol CONSTANT FINAL)
    Q_PROPERTY(QString folderName MEMBER folderName CONSTANT FINAL)

public:
    QuilloApp() = default;
    QuilloApp(QString name, QString slug, QString symbol, std::optional<QString> folderName = std::nullopt);

    QString name;
    QString slug;        // the tool id everywhere in the suite
    QString symbol;      // a symbol name, drawn in the tool's tile
    QString folderName;  // folder of the tool's files; the name unless given

    // The bundle prefix, a dot and the slug: the tool's settings domain.
    QString defaultsDomain() const;
    // "<data home>/<folderName>/", with the trailing separator; reading it creates nothing.
    QString supportDirectory(const Paths &paths) const;
    // "mailto:<support mailbox>?subject=<name>", the subject percent-encoded.
    Q_INVOKABLE QString supportURL() const;

    // The running application's version, when it has one.
    static std::optional<QString> version();
    // The running application's name as the desktop shows it; "Quillo" when it has none.
    static QString hostName();

    static QString bundlePrefix();
    static QString supportMailbox();

    // The suite's own record. Each tool's record is in its module's descriptor.
    static const QuilloApp &quillo();

    friend bool operator==(const QuilloApp &, const QuilloApp &) = default;
};
