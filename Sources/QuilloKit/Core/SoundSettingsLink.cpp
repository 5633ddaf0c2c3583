/*
 * Passes the name and the opening of the sound settings on to Workspace, with a missing name
 * becoming an empty string.
 */
#include "SoundSettingsLink.h"

#include "Workspace.h"

SoundSettingsLink::SoundSettingsLink(Workspace &workspace, QObject *parent) : QObject(parent), m_workspace(workspace)
{
}

QString SoundSettingsLink::name() const
{
    return m_workspace.soundSettingsName().value_or(QString());
}

bool SoundSettingsLink::open()
{
    return m_workspace.openSoundSettings();
}
