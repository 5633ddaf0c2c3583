#pragma once

#include <QColor>
#include <QDBusVariant>
#include <QObject>
#include <QPalette>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

// The few colours every window of the suite draws with, each in a light and a dark variant. Which
// one applies follows the desktop's colour scheme (the portal's "prefer dark" setting), read at
// start and followed while running; QUILLO_COLOR_SCHEME=light|dark forces one (for renders).
class Palette : public QObject
{
    Q_OBJECT
    // QtQuick has a Palette type of its own.
    QML_NAMED_ELEMENT(QuilloPalette)
    QML_SINGLETON
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed FINAL)
    Q_PROPERTY(QColor quillo READ quillo NOTIFY changed FINAL)
    Q_PROPERTY(QColor blue READ blue NOTIFY changed FINAL)
    Q_PROPERTY(QColor amber READ amber NOTIFY changed FINAL)
    Q_PROPERTY(QColor red READ red NOTIFY changed FINAL)
    Q_PROPERTY(QColor mist READ mist NOTIFY changed FINAL)
    Q_PROPERTY(QColor highlight READ highlight NOTIFY changed FINAL)
    Q_PROPERTY(QColor line READ line NOTIFY changed FINAL)
    // The neutral colours of the platform that the views use beside the palette.
    Q_PROPERTY(QColor window READ window NOTIFY changed FINAL)
    Q_PROPERTY(QColor primaryText READ primaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor secondaryText READ secondaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor tertiaryText READ tertiaryText NOTIFY changed FINAL)
    Q_PROPERTY(QColor quaternaryFill READ quaternaryFill NOTIFY changed FINAL)
    Q_PROPERTY(QColor divider READ divider NOTIFY changed FINAL)
    // The kit's controls: the inside of a box, field or off switch; the edge that sets a control
    // off from the page (3:1 against the window); the scroll bar's handle; the shade laid over a
    // page under a dialog.
    Q_PROPERTY(QColor field READ field NOTIFY changed FINAL)
    Q_PROPERTY(QColor outline READ outline NOTIFY changed FINAL)
    Q_PROPERTY(QColor scrollHandle READ scrollHandle NOTIFY changed FINAL)
    Q_PROPERTY(QColor backdrop READ backdrop NOTIFY changed FINAL)

public:
    explicit Palette(QObject *parent = nullptr);
    // One scheme's colours, not following the desktop.
    static std::unique_ptr<Palette> fixed(bool dark);
    static Palette *create(QQmlEngine *, QJSEngine *);

    bool dark() const { return m_dark; }
    void setDark(bool dark);

    QColor quillo() const;
    // The suite's blue as ink: text, links and marks on the page, reading at 4.5:1 on the window,
    // cards and tinted rows. `quillo` is the fill behind white text; in dark the two differ most.
    QColor blue() const;
    QColor amber() const;
    // The system red: a muted microphone's dot and tray picture.
    QColor red() const;
    QColor mist() const;
    QColor highlight() const;
    QColor line() const;
    QColor window() const;
    QColor primaryText() const;
    QColor secondaryText() const;
    QColor tertiaryText() const;
    QColor quaternaryFill() const;
    QColor divider() const;
    QColor field() const;
    QColor outline() const;
    QColor scrollHandle() const;
    QColor backdrop() const;

    // The scheme the desktop asks for now: the override, else the portal, else the lightness of
    // the application palette's window colour. The portal is asked once a process, without
    // waiting: a palette made before it answers changes when the answer comes.
    static bool desktopPrefersDark();
    // Whether the desktop turned animations off, asked of it once a process without waiting
    // (QUILLO_REDUCE_MOTION=1 forces it); false until it has answered.
    static bool desktopReducesMotion();
    // Runs `then` once the desktop has said whether it reduces motion: at once when it has.
    static void whenMotionKnown(const QObject *context, std::function<void()> then);

    // The colours the standard controls draw with (text fields, menus, check boxes, the folder
    // dialog), made from this palette, so they follow the scheme even where the desktop's Qt
    // theme does not.
    static QPalette controlPalette(bool dark);
    // Gives the application the control colours of the desktop's scheme now and whenever it
    // changes (once per process; later calls only apply the scheme asked for now).
    static void applyToControls();

Q_SIGNALS:
    void changed();

private Q_SLOTS:
    void portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value);

private:
    struct Fixed
    {
    };
    Palette(Fixed, bool dark) : m_dark(dark) {}

    bool m_dark = false;
};
