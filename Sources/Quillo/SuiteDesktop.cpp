#include "SuiteDesktop.h"

#include "AppDesktop.h"
#include "KeyboardNavigation.h"
#include "KitViews.h"
#include "OlderApps.h"
#include "Palette.h"
#include "QuilloGlyph.h"
#include "QuilloSuiteApp.h"
#include "Suite.h"
#include "ToolModule.h"
#include "ToolViews.h"
#include "TrayPanel.h"

#include <QQuickItem>
#include <QQuickView>

namespace {
constexpr qreal traySize = 16;
constexpr qreal trayScale = 2;
}

SuiteDesktop::SuiteDesktop(QuilloSuiteApp &app, QObject *parent) : QObject(parent), m_app(app)
{
    KitViews::chooseRenderer();
    Suite &suite = app.suite();
    // What only the tools' views can give them, before any tool starts.
    for (ToolModule *tool : suite.tools())
        QuilloToolViews::attach(*tool, app.platform());
    m_older = std::make_unique<OlderApps>(app.platform());
    m_desktop = std::make_unique<AppDesktop>(
        AppDesktop::Setup{QuilloApp::quillo(), QuilloApp::quillo().defaultsDomain(), QStringLiteral("Quillo leaf-and-bar icon"),
                          QUrl(QStringLiteral("qrc:/qt/qml/Quillo/qml/SuitePanelWindow.qml")),
                          {{QStringLiteral("suite"), QVariant::fromValue(&suite)},
                           {QStringLiteral("older"), QVariant::fromValue(m_older.get())},
                           {QStringLiteral("reduceMotion"), Palette::desktopReducesMotion()}}},
        app.platform(), app.standardStore());
    m_keys = std::make_unique<KeyboardNavigation>(suite, *tray().panel());
    // The desktop's answer on motion comes after start, before or after the panel's page is made;
    // the panel follows it.
    const auto followMotion = [this] {
        if (QObject *panel = tray().panel()->rootObject())
            panel->setProperty("reduceMotion", Palette::desktopReducesMotion());
    };
    Palette::whenMotionKnown(this, followMotion);
    connect(&tray(), &TrayPanel::loaded, this, followMotion);
    connect(&suite, &Suite::changed, this, &SuiteDesktop::updateIcon);
    updateIcon();
}

SuiteDesktop::~SuiteDesktop()
{
    m_keys.reset();
    // Windows go before the objects their views read.
    m_desktop.reset();
}

TrayPanel &SuiteDesktop::tray() const
{
    return m_desktop->tray();
}

QQmlEngine &SuiteDesktop::engine() const
{
    return m_desktop->engine();
}

QString SuiteDesktop::iconKey() const
{
    const Suite &suite = m_app.suite();
    if (const auto override = suite.menuBarOverride()) {
        if (override->kind() == MenuBarOverride::Kind::Image)
            return QStringLiteral("image:%1:%2").arg(override->picture().cacheKey()).arg(override->label());
        return QStringLiteral("text:") + override->text() + QLatin1Char(':') + override->label();
    }
    return suite.needsAttention() ? QStringLiteral("glyph:dot") : QStringLiteral("glyph");
}

void SuiteDesktop::updateIcon()
{
    // The icon is set again only when what it shows changed; the tray's colours are the kit's.
    const QString key = iconKey();
    if (key == m_shownKey)
        return;
    m_shownKey = key;

    const Suite &suite = m_app.suite();
    if (const auto override = suite.menuBarOverride()) {
        const bool image = override->kind() == MenuBarOverride::Kind::Image;
        const QString toolTip = (image ? QStringLiteral("Quillo") : override->text()) + QStringLiteral(" (")
            + override->label() + QLatin1Char(')');
        if (image)
            m_desktop->setTrayPicture(override->picture(), toolTip);
        else
            m_desktop->setTrayMask(QuilloGlyph::image(traySize, false, trayScale), toolTip, override->text());
        return;
    }
    const bool dot = suite.needsAttention();
    m_desktop->setTrayMask(QuilloGlyph::image(traySize, dot, trayScale),
                           dot ? QStringLiteral("Quillo, a tool needs your attention") : QStringLiteral("Quillo"));
}

void SuiteDesktop::didFinishLaunching()
{
    m_desktop->didFinishLaunching();
}

void SuiteDesktop::reopen()
{
    // The panel opening under the tray icon shows where the suite lives; a hint window on top
    // would take the keyboard from the panel and so close it again.
    tray().showPanel();
}
