#pragma once

#include "CueEngine.h"
#include "ShareCard.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

// What Tappora's panel shows, read from the engine: the page, the status row, the two callouts,
// the test strip, the gesture section, the footer and the settings page. Every control writes one
// engine property through it; QML only lays it out.
class PlaudaPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CueEngine *engine READ engine WRITE setEngine NOTIFY changed FINAL)
    Q_PROPERTY(int page READ page NOTIFY changed FINAL)
    Q_PROPERTY(QString statusTitle READ statusTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString statusDetail READ statusDetail NOTIFY changed FINAL)
    Q_PROPERTY(int dot READ dot NOTIFY changed FINAL)
    Q_PROPERTY(bool isOn READ isOn WRITE setOn NOTIFY changed FINAL)
    Q_PROPERTY(bool listening READ listening NOTIFY changed FINAL)
    Q_PROPERTY(QString noun READ noun NOTIFY changed FINAL)
    Q_PROPERTY(bool micMuted READ micMuted NOTIFY changed FINAL)
    Q_PROPERTY(bool needsMediaKeys READ needsMediaKeys NOTIFY changed FINAL)
    Q_PROPERTY(QString actionName READ actionName NOTIFY changed FINAL)
    Q_PROPERTY(int sound READ sound WRITE setSound NOTIFY changed FINAL)
    Q_PROPERTY(QString doubleTitle READ doubleTitle NOTIFY changed FINAL)
    Q_PROPERTY(QString tripleTitle READ tripleTitle NOTIFY changed FINAL)
    Q_PROPERTY(int doubleAction READ doubleAction WRITE setDoubleAction NOTIFY changed FINAL)
    Q_PROPERTY(int tripleAction READ tripleAction WRITE setTripleAction NOTIFY changed FINAL)
    Q_PROPERTY(QString doubleShortcut READ doubleShortcut WRITE setDoubleShortcut NOTIFY changed FINAL)
    Q_PROPERTY(QString tripleShortcut READ tripleShortcut WRITE setTripleShortcut NOTIFY changed FINAL)
    Q_PROPERTY(QStringList doubleShortcuts READ doubleShortcuts NOTIFY changed FINAL)
    Q_PROPERTY(QStringList tripleShortcuts READ tripleShortcuts NOTIFY changed FINAL)
    Q_PROPERTY(QString noShortcuts READ noShortcuts NOTIFY changed FINAL)
    Q_PROPERTY(bool showsMicNote READ showsMicNote NOTIFY changed FINAL)
    Q_PROPERTY(int sensitivity READ sensitivity WRITE setSensitivity NOTIFY changed FINAL)
    Q_PROPERTY(QString sensitivityNote READ sensitivityNote NOTIFY changed FINAL)
    Q_PROPERTY(QString todayCount READ todayCount NOTIFY changed FINAL)
    Q_PROPERTY(bool pausesDuringCalls READ pausesDuringCalls WRITE setPausesDuringCalls NOTIFY changed FINAL)
    Q_PROPERTY(bool pausesWhenLocked READ pausesWhenLocked WRITE setPausesWhenLocked NOTIFY changed FINAL)
    Q_PROPERTY(ShareCardContent weekCard READ weekCard NOTIFY changed FINAL)
    Q_PROPERTY(int transientCount READ transientCount NOTIFY changed FINAL)
    Q_PROPERTY(int revision READ revision NOTIFY changed FINAL)
    Q_PROPERTY(QStringList actionTitles READ actionTitles CONSTANT FINAL)
    Q_PROPERTY(QStringList actionSymbols READ actionSymbols CONSTANT FINAL)

public:
    enum Page { Onboarding, Denied, Listening };
    Q_ENUM(Page)
    enum DotColor { Blue, Amber, Red, Grey };
    Q_ENUM(DotColor)

    using QObject::QObject;

    CueEngine *engine() const { return m_engine; }
    void setEngine(CueEngine *engine);

    int page() const;
    QString statusTitle() const;
    QString statusDetail() const;
    int dot() const;
    bool isOn() const;
    void setOn(bool on);
    bool listening() const;
    QString noun() const;
    bool micMuted() const;
    bool needsMediaKeys() const;
    QString actionName() const;
    int sound() const; // 0 snaps, 1 claps: the picker's order
    void setSound(int index);
    QString doubleTitle() const;
    QString tripleTitle() const;
    int doubleAction() const; // the index in the action menu
    void setDoubleAction(int index);
    int tripleAction() const;
    void setTripleAction(int index);
    QString doubleShortcut() const;
    void setDoubleShortcut(const QString &name);
    QString tripleShortcut() const;
    void setTripleShortcut(const QString &name);
    QStringList doubleShortcuts() const;
    QStringList tripleShortcuts() const;
    QString noShortcuts() const;
    bool showsMicNote() const;
    int sensitivity() const; // 0 low, 1 normal, 2 high
    void setSensitivity(int index);
    QString sensitivityNote() const;
    QString todayCount() const;
    bool pausesDuringCalls() const;
    void setPausesDuringCalls(bool pauses);
    bool pausesWhenLocked() const;
    void setPausesWhenLocked(bool pauses);
    ShareCardContent weekCard() const;
    int transientCount() const;
    QStringList actionTitles() const;
    QStringList actionSymbols() const;

    // Counts the engine's changes: a binding that passes it (with its clock's ticks) as `tick`
    // is evaluated again on each.
    int revision() const { return m_revision; }

    // The test strip at the engine's present moment: the marks on a track `width` points wide
    // ({offset, opacity}), whether the dot is lit, whether anything still moves, and the result line
    // ({kind: "gesture" | "rejection" | "hint", text, age}). `tick` only makes the caller's binding
    // depend on what it is made of.
    Q_INVOKABLE QVariantList marks(double width, int tick) const;
    Q_INVOKABLE bool dotLit(int tick) const;
    Q_INVOKABLE bool moving() const;
    Q_INVOKABLE QVariantMap resultLine(int tick) const;
    Q_INVOKABLE QString accessibleCount(int tick) const;

    // The panel came on screen: access is read again, and the shortcuts when a gesture runs one.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void requestMicAccess();
    Q_INVOKABLE void unmute();

Q_SIGNALS:
    void changed();

private:
    bool usesShortcut() const;
    void engineChanged();
    void loadShortcuts();
    QDateTime now() const;

    QPointer<CueEngine> m_engine;
    QMetaObject::Connection m_connection;
    bool m_usedShortcut = false;
    int m_revision = 0;
};
