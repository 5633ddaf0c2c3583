#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Platform;

// The desktop's sound settings as the refused-access page offers them: the name of the settings
// app found by its desktop entry (empty when none is installed, and the button is then hidden),
// and opening it.
class SoundSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT FINAL)

public:
    explicit SoundSettings(Platform &platform, QObject *parent = nullptr);

    QString name() const;
    Q_INVOKABLE bool open() const;

private:
    Platform &m_platform;
};
