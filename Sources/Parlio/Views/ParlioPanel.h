/*
 * Gives QML one object to bind to, with an engine as its single source. Set the engine first; from
 * then on its changes arrive through one shared signal that makes QML read the properties again.
 * Getters answer without an engine too, and the invokable methods carry the panel's actions back
 * to it. Call refresh() when the panel opens, since the sound settings and the microphone's
 * permission can change while it is closed.
 */
#pragma once

#include "TalkEngine.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "ShareCard.h"

// What Parlio's panel shows, read from the talk engine: the page, the live call's numbers and
// notes, the last call, the week and the settings. QML only lays it out.
class ParlioPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TalkEngine *engine READ engine WRITE setEngine NOTIFY changed FINAL)
    Q_PROPERTY(int page READ page NOTIFY changed FINAL)
    Q_PROPERTY(QString liveTitle READ liveTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString elapsed READ elapsed NOTIFY changed FINAL)
    Q_PROPERTY(double share READ share NOTIFY changed FINAL)
    Q_PROPERTY(QString percent READ percent NOTIFY changed FINAL)
    Q_PROPERTY(QString ringLabel READ ringLabel NOTIFY changed FINAL)
    Q_PROPERTY(bool overNudge READ overNudge NOTIFY changed FINAL)
    Q_PROPERTY(QString youTime READ youTime NOTIFY changed FINAL)
    Q_PROPERTY(QString othersTime READ othersTime NOTIFY changed FINAL)
    Q_PROPERTY(bool youTalking READ youTalking NOTIFY changed FINAL)
    Q_PROPERTY(bool othersTalking READ othersTalking NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList notes READ notes NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList liveRows READ liveRows NOTIFY changed FINAL)
    Q_PROPERTY(bool hasLastCall READ hasLastCall NOTIFY changed FINAL)
    Q_PROPERTY(QString lastCallHeader READ lastCallHeader NOTIFY changed FINAL)
    Q_PROPERTY(QString lastCallPercent READ lastCallPercent NOTIFY changed FINAL)
    Q_PROPERTY(double lastCallShare READ lastCallShare NOTIFY changed FINAL)
    Q_PROPERTY(QVariantList lastCallRows READ lastCallRows NOTIFY changed FINAL)
    Q_PROPERTY(QString weekLine READ weekLine NOTIFY changed FINAL)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString statusSubtitle READ statusSubtitle NOTIFY changed FINAL)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY changed FINAL)
    Q_PROPERTY(bool showsShare READ showsShare WRITE setShowsShare NOTIFY changed FINAL)
    Q_PROPERTY(bool includesBrowsers READ includesBrowsers WRITE setIncludesBrowsers NOTIFY changed FINAL)
    Q_PROPERTY(int nudgeAt READ nudgeAt WRITE setNudgeAt NOTIFY changed FINAL)
    Q_PROPERTY(int historyCount READ historyCount NOTIFY changed FINAL)
    Q_PROPERTY(QString historyLine READ historyLine NOTIFY changed FINAL)
    Q_PROPERTY(QString clearTitle READ clearTitle NOTIFY changed FINAL)
    Q_PROPERTY(ShareCardContent weekCard READ weekCard NOTIFY changed FINAL)
    Q_PROPERTY(ShareCardContent lastCallCard READ lastCallCard NOTIFY changed FINAL)
    // "Open <the desktop's sound settings>"; empty, and the buttons hidden, when none is installed.
    Q_PROPERTY(QString soundSettingsButton READ soundSettingsButton NOTIFY changed FINAL)

public:
    // Must keep the order of PanelText::Page, because page() casts one to the other by number:
    // Onboarding is 0 and Idle is 3 in both.
    enum Page { Onboarding, Denied, Live, Idle };
    Q_ENUM(Page)

    using QObject::QObject;

    TalkEngine *engine() const { return m_engine; }
    // Does not take ownership. Setting the same engine again does nothing and sends no signal;
    // null is allowed and empties the panel.
    void setEngine(TalkEngine *engine);

    // An int rather than the enum, to match the property's type; QML compares it with the
    // registered Page values.
    int page() const;
    QString liveTitle() const;
    // Empty outside a live call, as are liveTitle(), youTime() and othersTime().
    QString elapsed() const;
    double share() const; // -1: nobody talked yet
    QString percent() const;
    QString ringLabel() const;
    // False without a live call, whatever the nudge level is.
    bool overNudge() const;
    QString youTime() const;
    QString othersTime() const;
    bool youTalking() const;
    bool othersTalking() const;
    // A list of maps with the keys symbol, text and opensSoundSettings, rebuilt on each read.
    QVariantList notes() const;
    // A list of maps with the keys title, value and help, the same shape as lastCallRows().
    QVariantList liveRows() const;
    bool hasLastCall() const;
    QString lastCallHeader() const;
    QString lastCallPercent() const;
    // −1 when there is no last call or it has no share.
    double lastCallShare() const;
    QVariantList lastCallRows() const;
    QString weekLine() const;
    QString statusTitle() const;
    QString statusSubtitle() const;
    bool paused() const;
    void setPaused(bool paused);
    bool showsShare() const;
    void setShowsShare(bool shows);
    bool includesBrowsers() const;
    void setIncludesBrowsers(bool includes);
    int nudgeAt() const;
    void setNudgeAt(int percent);
    int historyCount() const;
    QString historyLine() const;
    QString clearTitle() const;
    // Covers the same seven days as weekLine(), so the card and the line agree.
    ShareCardContent weekCard() const;
    ShareCardContent lastCallCard() const;
    QString soundSettingsButton() const { return m_soundSettingsButton; }

    // Sends changed() itself only when there is no engine; otherwise the engine's check of the
    // microphone access brings the signal.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void requestMicAccess();
    Q_INVOKABLE void clearHistory();
    Q_INVOKABLE void openSoundSettings();
    // The bar's front capsule for a bar `width` wide.
    Q_INVOKABLE double barWidth(double share, double width) const;

Q_SIGNALS:
    // Shared by all the properties, so one tick of a call makes QML read each bound one again.
    // Getters should therefore stay cheap.
    void changed();

private:
    // Turns null by itself when the engine is destroyed, so the null checks in the getters also
    // cover an engine that goes first.
    QPointer<TalkEngine> m_engine;
    // Kept so that setEngine() can cut exactly this link when the engine is replaced.
    QMetaObject::Connection m_connection;
    // Read when the engine is set and each time the panel is shown, not on every change of a call.
    QString m_soundSettingsButton;
    // Sends no signal; setEngine() and refresh() see to that after calling it.
    void readSoundSettings();
};
