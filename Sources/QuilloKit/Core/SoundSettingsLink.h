#pragma once

#include <QObject>
#include <QString>

class Workspace;

// The desktop's sound settings, for a panel's button that opens them: their name, empty when none
// is installed (the button is then hidden), and opening them.
class SoundSettingsLink : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT FINAL)

public:
    explicit SoundSettingsLink(Workspace &workspace, QObject *parent = nullptr);

    QString name() const;
    Q_INVOKABLE bool open();

private:
    Workspace &m_workspace;
};
