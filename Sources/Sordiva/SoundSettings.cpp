/*
 * Passes both requests to the platform's workspace on every call, caching nothing; a missing name
 * becomes an empty string.
 */
#include "SoundSettings.h"

#include "Platform.h"
#include "Workspace.h"

SoundSettings::SoundSettings(Platform &platform, QObject *parent)
    : QObject(parent)
    , m_platform(platform)
{
}

QString SoundSettings::name() const
{
    return m_platform.workspace().soundSettingsName().value_or(QString());
}

bool SoundSettings::open() const
{
    return m_platform.workspace().openSoundSettings();
}
