/*
 * Exposes a mute engine to QML as properties that share one change signal. Nothing shown is cached
 * here: each read computes its value again, so a single changed() makes the bindings of all
 * notifying properties read afresh. The view assigns the engine, calls shown() and hidden() as the
 * panel comes and goes, and sends the user's choices back through the writable properties and
 * invokable methods.
 */
#pragma once

#include "MuteEngine.h"
#include "ShareCard.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// What Sordiva's panel shows, read from the mute engine: the page, the status row, today's count,
// the recent mutes, the live check and the settings. QML only lays it out; the decisions are
// SordivaText's.
class SordivaPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(MuteEngine *engine READ engine WRITE setEngine NOTIFY changed FINAL)
    Q_PROPERTY(int page READ page NOTIFY changed FINAL)
    Q_PROPERTY(int dot READ dot NOTIFY changed FINAL)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString statusSubtitle READ statusSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY changed FINAL)
    Q_PROPERTY(QString todayNumber READ todayNumber NOTIFY changed FINAL)
    Q_PROPERTY(QString todayUnit READ todayUnit NOTIFY changed FINAL)
    Q_PROPERTY(QString todayCaption READ todayCaption NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList recent READ recent NOTIFY changed FINAL)
    Q_PROPERTY(bool liveCheck READ liveCheck WRITE setLiveCheck NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList liveLabels READ liveLabels NOTIFY changed FINAL)
    Q_PROPERTY(QString liveWaiting READ liveWaiting NOTIFY changed FINAL)
    Q_PROPERTY(QString liveNote READ liveNote NOTIFY changed FINAL)
    Q_PROPERTY(bool showsAlwaysNote READ showsAlwaysNote NOTIFY changed FINAL)
    Q_PROPERTY(QString lastError READ lastError NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY changed FINAL)
    Q_PROPERTY(QStringList holdTitles READ holdTitles CONSTANT FINAL)
    Q_PROPERTY(int holdIndex READ holdIndex WRITE setHoldIndex NOTIFY changed FINAL)
    Q_PROPERTY(bool alwaysMode READ alwaysMode WRITE setAlwaysMode NOTIFY changed FINAL)
    Q_PROPERTY(ShareCardContent weekCard READ weekCard NOTIFY changed FINAL)

public:
    // Numbered from 0 in this order; page() returns the bare number, so reordering changes what
    // its results mean.
    enum Page { Onboarding, Denied, Main };
    Q_ENUM(Page)
    enum Dot { Muted, Listening, Idle };
    // Registers the names with the meta-object system, so QML can compare dot() with a name
    // instead of a number.
    Q_ENUM(Dot)

    using QObject::QObject;

    // Null before an engine is set and again once the engine has been destroyed.
    MuteEngine *engine() const { return m_engine; }
    void setEngine(MuteEngine *engine);

    int page() const;
    int dot() const;
    QString statusTitle() const;
    QString statusSubtitle() const;
    bool paused() const;
    void setPaused(bool paused);
    QString todayNumber() const;
    QString todayUnit() const;
    QString todayCaption() const;
    QVariantList recent() const;
    bool liveCheck() const;
    void setLiveCheck(bool on);
    QVariantList liveLabels() const;
    QString liveWaiting() const;
    QString liveNote() const;
    bool showsAlwaysNote() const;
    QString lastError() const;
    QVariantList groups() const;
    // Declared CONSTANT, so QML reads it once; the titles keep the order that holdIndex() counts
    // in.
    QStringList holdTitles() const;
    int holdIndex() const;
    // An index outside the hold choices is ignored, so writing back the -1 of holdIndex() is
    // harmless.
    void setHoldIndex(int index);
    bool alwaysMode() const;
    void setAlwaysMode(bool always);
    ShareCardContent weekCard() const;

    // The panel came on screen: access is read again.
    Q_INVOKABLE void shown();
    // The panel went off screen: the live check ends.
    Q_INVOKABLE void hidden();
    Q_INVOKABLE void requestMicAccess();
    // The index is a row of groups(); one out of range is ignored.
    Q_INVOKABLE void setGroup(int index, bool on);
    Q_INVOKABLE QString deniedText(const QString &settingsName) const;
    Q_INVOKABLE double barWidth(double confidence, double width) const;

Q_SIGNALS:
    void changed();

private:
    // Not owned. The pointer clears itself when the engine is deleted, which is why the getters
    // test it on every read.
    QPointer<MuteEngine> m_engine;
    // The forwarding link from the current engine's changed signal to ours, kept so that
    // setEngine() can cut exactly this one.
    QMetaObject::Connection m_connection;
};
