/*
 * Supplies the colours of the light and dark schemes and finds out which scheme applies and
 * whether motion is reduced. Environment variables decide first, then the desktop portal, whose
 * reply arrives later through the event loop. The replies are kept in one PortalAnswers for the
 * process, which Palettes consult and which calls its waiting listeners once. A Palette whose
 * scheme turns emits changed; ControlColors listens to its own Palette and passes the matching
 * controlPalette to the application and its Quick windows. Nothing here locks the shared answers,
 * so the calls belong on the application's main thread.
 */
#include "Palette.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQuickWindow>

#include <functional>
#include <vector>

namespace {
QColor srgb(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString portalSettings = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");
const QString colorScheme = QStringLiteral("color-scheme");

// The portal answers 1 for "prefer dark", 2 for "prefer light", 0 for no preference.
std::optional<bool> schemeValue(const QVariant &value)
{
    QVariant v = value;
    // D-Bus variants can be nested, so layers are peeled off until a plain value is left.
    while (v.canConvert<QDBusVariant>() && v.userType() == qMetaTypeId<QDBusVariant>())
        v = v.value<QDBusVariant>().variant();
    bool ok = false;
    const uint scheme = v.toUInt(&ok);
    // Nothing comes back for 0 or for a value that is no number. 1 gives true, and every other
    // number, 2 as well as 3, gives false.
    if (!ok || scheme == 0)
        return std::nullopt;
    return scheme == 1;
}
}

namespace {
// What the portal said, asked once a process and without waiting: until it answers, the scheme
// is guessed from the application palette and motion is not reduced; those who follow an answer
// hear of it when it comes.
struct PortalAnswers
{
    using Listeners = std::vector<std::pair<QPointer<const QObject>, std::function<void()>>>;
    // Asked stops a second call while the first is under way. Known means the wait is over, even
    // if the portal failed and `dark` stays empty.
    bool schemeAsked = false;
    bool schemeKnown = false;
    std::optional<bool> dark; // nothing when the desktop has no preference
    Listeners onScheme;
    bool motionAsked = false;
    bool motionKnown = false;
    bool reducesMotion = false;
    Listeners onMotion;
};
PortalAnswers &portal()
{
    static PortalAnswers answers;
    return answers;
}

void tell(PortalAnswers::Listeners &listeners)
{
    // The list is emptied before the calls, so a listener that registers again lands in the new
    // list and does not disturb the loop.
    const PortalAnswers::Listeners told = std::exchange(listeners, {});
    for (const auto &[context, then] : told) {
        // The pointer turns null when its object is destroyed, which keeps a callback that
        // captured `this` from running on a dead object. A listener added with a null context is
        // never called.
        if (context)
            then();
    }
}

// One setting of the portal: `answer` gets its value, or nothing, on this thread once the portal
// has answered (or has not, within half a second).
void readPortal(const QString &nameSpace, const QString &key, std::function<void(std::optional<QVariant>)> answer)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // Without a bus or an application object the answer comes inside this call, before readPortal
    // returns. Callers must therefore set their asked flag first.
    if (!bus.isConnected() || !QCoreApplication::instance()) {
        answer(std::nullopt);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalSettings, QStringLiteral("Read"));
    call << nameSpace << key;
    // The application owns the watcher in case it ends before the reply. After 500 ms the call
    // finishes with an error, so `answer` is still called.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 500), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answer = std::move(answer)](QDBusPendingCallWatcher *self) {
                         // The watcher is in the middle of its own signal here and cannot be
                         // deleted outright.
                         self->deleteLater();
                         const QDBusMessage reply = self->reply();
                         if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
                             return answer(std::nullopt);
                         QVariant v = reply.arguments().constFirst();
                         // Unwrapped here because desktopReducesMotion tests the type of the
                         // value, and a wrapped boolean would fail that test.
                         while (v.userType() == qMetaTypeId<QDBusVariant>())
                             v = v.value<QDBusVariant>().variant();
                         answer(v);
                     });
}
}

Palette::Palette(QObject *parent) : QObject(parent), m_dark(desktopPrefersDark())
{
    if (qEnvironmentVariableIsEmpty("QUILLO_COLOR_SCHEME")) {
        // The SLOT text is matched at run time: renaming the slot or changing its parameters
        // breaks the connection without a compile error.
        QDBusConnection::sessionBus().connect(portalService, portalPath, portalSettings, QStringLiteral("SettingChanged"),
                                              this, SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
        // If the answer is already in, m_dark was set from it above. Otherwise the listener asks
        // desktopPrefersDark again instead of taking the portal's value, since that value may be
        // no preference and the fallback then decides.
        if (!portal().schemeKnown)
            portal().onScheme.emplace_back(this, [this] { setDark(desktopPrefersDark()); });
    }
}

std::unique_ptr<Palette> Palette::fixed(bool dark)
{
    return std::unique_ptr<Palette>(new Palette(Fixed{}, dark));
}

Palette *Palette::create(QQmlEngine *, QJSEngine *)
{
    // A new object for each call gives each engine its own Palette; they share only the portal's
    // answers.
    return new Palette;
}

void Palette::setDark(bool dark)
{
    // Silence when nothing changes spares listeners a needless repaint.
    if (m_dark == dark)
        return;
    m_dark = dark;
    Q_EMIT changed();
}

void Palette::portalSettingChanged(const QString &nameSpace, const QString &key, const QDBusVariant &value)
{
    // The signal reports changes to other desktop settings too.
    if (nameSpace != appearance || key != colorScheme)
        return;
    if (const auto dark = schemeValue(value.variant())) {
        PortalAnswers &answers = portal();
        // Marking the scheme as known keeps a Read reply still on its way from overwriting this
        // newer value, and Palettes made later start from it.
        answers.schemeAsked = answers.schemeKnown = true;
        answers.dark = *dark;
        setDark(*dark);
    }
}

bool Palette::desktopReducesMotion()
{
    if (qgetenv("QUILLO_REDUCE_MOTION") == "1")
        return true;
    PortalAnswers &answers = portal();
    if (!answers.motionAsked) {
        answers.motionAsked = true;
        readPortal(QStringLiteral("org.gnome.desktop.interface"), QStringLiteral("enable-animations"),
                   [](const std::optional<QVariant> &animations) {
                       PortalAnswers &answers = portal();
                       answers.motionKnown = true;
                       // Only a boolean false reduces motion. No answer, or a value of another
                       // type, leaves motion on.
                       answers.reducesMotion = animations && animations->typeId() == QMetaType::Bool && !animations->toBool();
                       tell(answers.onMotion);
                   });
    }
    // On the first call the reply is usually still under way, so this is false until it comes;
    // whenMotionKnown is for those who need the final answer.
    return answers.reducesMotion;
}

// Calls `then` exactly once: before returning when the answer is known, otherwise when it arrives,
// unless `context` has been destroyed by then.
void Palette::whenMotionKnown(const QObject *context, std::function<void()> then)
{
    desktopReducesMotion();
    PortalAnswers &answers = portal();
    // The variable is tested again because desktopReducesMotion returns early for it without
    // asking the portal. motionKnown would stay false and `then` would wait for a reply nobody
    // requested.
    if (answers.motionKnown || qgetenv("QUILLO_REDUCE_MOTION") == "1")
        then();
    else
        answers.onMotion.emplace_back(context, std::move(then));
}

bool Palette::desktopPrefersDark()
{
    // Only the exact words "dark" and "light" decide; other text falls through to the portal.
    const QByteArray forced = qgetenv("QUILLO_COLOR_SCHEME");
    if (forced == "dark")
        return true;
    if (forced == "light")
        return false;

    PortalAnswers &answers = portal();
    if (!answers.schemeAsked) {
        answers.schemeAsked = true;
        readPortal(appearance, colorScheme, [](const std::optional<QVariant> &scheme) {
            PortalAnswers &answers = portal();
            if (!answers.schemeKnown) { // the change signal may have told first
                answers.schemeKnown = true;
                if (scheme)
                    answers.dark = schemeValue(*scheme);
            }
            // Outside the check above, so waiting listeners are called and dropped even when the
            // change signal came first.
            tell(answers.onScheme);
        });
    }
    if (answers.dark)
        return *answers.dark;
    // Once applyToControls has run, this reads the palette set there, which confirms the earlier
    // guess: the dark window has a lightness of about 0.16, the light one about 0.97.
    if (qGuiApp)
        return QGuiApplication::palette().color(QPalette::Window).lightnessF() < 0.5;
    return false;
}

// White text on the blue reads at 4.5:1 in both schemes.
QColor Palette::quillo() const
{
    return m_dark ? srgb(0.28, 0.41, 0.95) : srgb(0.18, 0.34, 0.88);
}

QColor Palette::blue() const
{
    return m_dark ? srgb(0.62, 0.72, 1.0) : srgb(0.16, 0.31, 0.84);
}

// Amber text still reads at 4.5:1 on the light window and its grey rows.
QColor Palette::amber() const
{
    return m_dark ? srgb(0.961, 0.62, 0.043) : srgb(0.70, 0.23, 0.04);
}

QColor Palette::red() const
{
    return m_dark ? srgb(1.0, 0.271, 0.227) : srgb(1.0, 0.231, 0.188);
}

QColor Palette::mist() const
{
    // The same ink as highlight, at 6 per cent instead of 10. Both are translucent, so the colour
    // seen depends on what lies beneath.
    return m_dark ? srgb(0.925, 0.933, 0.957, 0.06) : srgb(0.184, 0.337, 0.878, 0.06);
}

QColor Palette::highlight() const
{
    return m_dark ? srgb(0.925, 0.933, 0.957, 0.1) : srgb(0.184, 0.337, 0.878, 0.1);
}

QColor Palette::line() const
{
    return m_dark ? srgb(0.149, 0.169, 0.227) : srgb(0.89, 0.906, 0.941);
}

QColor Palette::window() const
{
    // controlPalette repeats these numbers for AlternateBase; change them together.
    return m_dark ? srgb(0.153, 0.157, 0.173) : srgb(0.965, 0.965, 0.969);
}

QColor Palette::primaryText() const
{
    return m_dark ? srgb(1, 1, 1, 0.88) : srgb(0, 0, 0, 0.85);
}

// Secondary text still reads at 4.5:1 on the window, on cards and on tinted rows.
QColor Palette::secondaryText() const
{
    // In light, black at 0.62 over the window's 0.965 leaves a grey of 0.38 × 0.965 ≈ 0.37, about
    // 6:1 against the window.
    return m_dark ? srgb(1, 1, 1, 0.62) : srgb(0, 0, 0, 0.62);
}

// For what is inactive (disabled labels); never for text that must be read.
QColor Palette::tertiaryText() const
{
    return m_dark ? srgb(1, 1, 1, 0.25) : srgb(0, 0, 0, 0.26);
}

QColor Palette::quaternaryFill() const
{
    return m_dark ? srgb(1, 1, 1, 0.1) : srgb(0, 0, 0, 0.1);
}

QColor Palette::divider() const
{
    return m_dark ? srgb(1, 1, 1, 0.1) : srgb(0, 0, 0, 0.1);
}

QColor Palette::field() const
{
    return m_dark ? srgb(0.11, 0.114, 0.125) : srgb(1, 1, 1);
}

QColor Palette::outline() const
{
    // About 4.6:1 against the dark window and 4.2:1 against the light one, above the 3:1 of
    // PageLook::controlContrast.
    return m_dark ? srgb(0.56, 0.56, 0.58) : srgb(0.46, 0.46, 0.48);
}

QColor Palette::scrollHandle() const
{
    return m_dark ? srgb(0.62, 0.62, 0.64) : srgb(0.42, 0.42, 0.44);
}

QColor Palette::backdrop() const
{
    return m_dark ? srgb(0, 0, 0, 0.55) : srgb(0, 0, 0, 0.35);
}

QPalette Palette::controlPalette(bool dark)
{
    // A fixed palette makes the result depend on the argument alone, whatever the desktop prefers.
    const std::unique_ptr<Palette> fixedColors = fixed(dark);
    const Palette &colors = *fixedColors;
    const QColor window = colors.window();
    const QColor text = colors.primaryText();
    const QColor base = colors.field();
    const QColor button = dark ? srgb(0.227, 0.231, 0.251) : srgb(0.925, 0.925, 0.933);
    // Opaque forms of the text colours: some controls blend them themselves.
    const auto over = [&](const QColor &ink, const QColor &paper) {
        // In dark, white at 0.88 over a window red of 0.153 gives 0.88 + 0.153 × 0.12 ≈ 0.90. The
        // alpha of `paper` is ignored, so it must be opaque.
        const float a = ink.alphaF();
        return QColor::fromRgbF(ink.redF() * a + paper.redF() * (1 - a), ink.greenF() * a + paper.greenF() * (1 - a),
                                ink.blueF() * a + paper.blueF() * (1 - a));
    };
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, over(text, window));
    palette.setColor(QPalette::Base, base);
    palette.setColor(QPalette::AlternateBase, dark ? srgb(0.153, 0.157, 0.173) : srgb(0.965, 0.965, 0.969));
    palette.setColor(QPalette::Text, over(text, base));
    palette.setColor(QPalette::PlaceholderText, over(colors.secondaryText(), base));
    palette.setColor(QPalette::Button, button);
    palette.setColor(QPalette::ButtonText, over(text, button));
    palette.setColor(QPalette::BrightText, dark ? srgb(1, 1, 1) : srgb(0, 0, 0));
    palette.setColor(QPalette::Highlight, colors.quillo());
    palette.setColor(QPalette::HighlightedText, srgb(1, 1, 1));
    palette.setColor(QPalette::Link, colors.quillo());
    palette.setColor(QPalette::LinkVisited, colors.quillo());
    palette.setColor(QPalette::ToolTipBase, dark ? srgb(0.2, 0.204, 0.22) : srgb(1, 1, 0.94));
    // Reads ToolTipBase back from the palette, so it must come after the line that sets it.
    palette.setColor(QPalette::ToolTipText, over(text, palette.color(QPalette::ToolTipBase)));
    // The shades borders and bevels are drawn with.
    palette.setColor(QPalette::Light, button.lighter(dark ? 130 : 110));
    // The factors are percentages of the colour's HSV value: in dark, the button's 0.251 becomes
    // about 0.29 at lighter(115) and 0.251 / 1.6 ≈ 0.16 at darker(160).
    palette.setColor(QPalette::Midlight, button.lighter(dark ? 115 : 105));
    palette.setColor(QPalette::Mid, button.darker(dark ? 130 : 120));
    palette.setColor(QPalette::Dark, button.darker(dark ? 160 : 150));
    palette.setColor(QPalette::Shadow, srgb(0, 0, 0));
    // setColor without a group fills the active, inactive and disabled groups alike, so the
    // disabled tones must be set last or they would be overwritten.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, over(colors.tertiaryText(), role == QPalette::Text ? base : window));
    }
    return palette;
}

namespace {
// The colour roles of a Quick window's palette, by the names its palette object knows them.
constexpr std::pair<const char *, QPalette::ColorRole> quickRoles[] = {
    {"window", QPalette::Window},         {"windowText", QPalette::WindowText},
    {"base", QPalette::Base},             {"alternateBase", QPalette::AlternateBase},
    {"text", QPalette::Text},             {"placeholderText", QPalette::PlaceholderText},
    {"button", QPalette::Button},         {"buttonText", QPalette::ButtonText},
    {"brightText", QPalette::BrightText}, {"highlight", QPalette::Highlight},
    {"highlightedText", QPalette::HighlightedText}, {"link", QPalette::Link},
    {"linkVisited", QPalette::LinkVisited}, {"toolTipBase", QPalette::ToolTipBase},
    {"toolTipText", QPalette::ToolTipText}, {"light", QPalette::Light},
    {"midlight", QPalette::Midlight},     {"mid", QPalette::Mid},
    {"dark", QPalette::Dark},             {"shadow", QPalette::Shadow},
};

// Quick windows take their controls' colours from the style, not from the application's
// palette: each one is given the palette itself, which its items and popups inherit.
void paint(QQuickWindow *window, const QPalette &palette)
{
    // The window's palette is an object with one property per role, reached here by name through
    // QObject.
    auto *target = qvariant_cast<QObject *>(window->property("palette"));
    if (!target)
        return;
    // The names must match exactly: for an unknown one setProperty merely adds a dynamic property,
    // and the control keeps its old colour without any error.
    for (const auto &[name, role] : quickRoles)
        target->setProperty(name, palette.color(QPalette::Active, role));
    // Disabled colours sit in a nested object under the same names.
    if (auto *disabled = qvariant_cast<QObject *>(target->property("disabled"))) {
        for (const auto &[name, role] : quickRoles)
            disabled->setProperty(name, palette.color(QPalette::Disabled, role));
    }
}

// Keeps Quick controls in the current scheme: apply paints the windows that exist, and the event
// filter paints later ones as they are shown.
class ControlColors : public QObject
{
public:
    explicit ControlColors(QObject *parent) : QObject(parent)
    {
        connect(&m_scheme, &Palette::changed, this, &ControlColors::apply);
        // A filter on the application object sees the events of every object in its thread, so
        // eventFilter tests the cheap event type before it casts.
        qGuiApp->installEventFilter(this);
    }
    void follow(bool dark)
    {
        m_scheme.setDark(dark);
        // Called outright because setDark emits nothing when the scheme is unchanged, and the
        // windows would then stay unpainted on the first call.
        apply();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto *window = qobject_cast<QQuickWindow *>(watched))
                paint(window, Palette::controlPalette(m_scheme.dark()));
        }
        // False lets the event go on to the window; true would swallow it.
        return false;
    }

private:
    void apply()
    {
        const QPalette palette = Palette::controlPalette(m_scheme.dark());
        QGuiApplication::setPalette(palette);
        for (QWindow *window : QGuiApplication::allWindows()) {
            if (auto *quick = qobject_cast<QQuickWindow *>(window))
                paint(quick, palette);
        }
    }

    Palette m_scheme;
};
}

void Palette::applyToControls()
{
    if (!qGuiApp)
        return;
    // Made on the first call that finds an application object, which then owns it. The pointer is
    // not renewed, so this relies on one application object per process.
    static ControlColors *colors = new ControlColors(qGuiApp);
    colors->follow(desktopPrefersDark());
    // Asked now, so that the windows made later find the answer in.
    desktopReducesMotion();
}
