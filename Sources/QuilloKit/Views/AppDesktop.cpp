/*
 * Assembles a stand-alone tool's desktop side: the QML engine, the login switch, the context its
 * panel reads, and the tray icon with its panel. The icon is held either as a mask, coloured to
 * suit the tray, or as a picture shown as it is. Each setter replaces that state and ends in
 * updateIcon(), which also runs when the palette or the tray colours change.
 */
#include "AppDesktop.h"

#include "KitViews.h"
#include "LoginItem.h"
#include "LoginItemSwitch.h"
#include "Palette.h"
#include "Paths.h"
#include "Platform.h"
#include "QuilloAppContext.h"
#include "QuilloAppSupport.h"
#include "Symbols.h"
#include "TrayIconColors.h"
#include "TrayPanel.h"

#include <QCoreApplication>
#include <QFontDatabase>
#include <QPainter>
#include <QQmlEngine>

namespace {
// The picture followed by a short text, as one mask to colour for the tray: the text's pixels are
// three quarters of the picture's height, a quarter of it after the picture.
QImage withText(const QImage &glyph, const QString &text)
{
    // A picture 32 pixels high gives a 24 pixel font and a gap of 8; with a text 40 wide and a
    // picture 32 wide the result is 80 by 32.
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(glyph.height() * 3 / 4);
    const QFontMetrics metrics(font);
    const int gap = glyph.height() / 4;
    const QSize size(glyph.width() + gap + metrics.horizontalAdvance(text), glyph.height());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // Painted pixel for pixel: with a device pixel ratio of 2 a 32 pixel picture would cover only
    // 16. The ratio is put back on the finished image.
    QImage plain = glyph;
    plain.setDevicePixelRatio(1);
    p.drawImage(QPoint(0, 0), plain);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(glyph.width() + gap, 0, size.width(), size.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.end();
    image.setDevicePixelRatio(glyph.devicePixelRatio());
    return image;
}
}

AppDesktop::AppDesktop(Setup setup, Platform &platform, SettingsStore &standardStore, QObject *parent)
    : QObject(parent), m_setup(std::move(setup)), m_platform(platform), m_standardStore(standardStore)
{
    // Comes before TrayPanel makes the first Quick window, after which Qt Quick no longer switches
    // its backend.
    KitViews::chooseRenderer();
    m_engine = std::make_unique<QQmlEngine>();
    KitViews::prepare(*m_engine);
    m_loginItem = std::make_unique<XdgAutostartLoginItem>(platform.paths().configHome(), m_setup.domain, m_setup.app.name,
                                                          QCoreApplication::applicationFilePath());
    m_loginSwitch = std::make_unique<LoginItemSwitch>(*m_loginItem, m_setup.app.name);
    m_context = std::make_unique<QuilloAppContext>(m_setup.app, m_loginSwitch.get());
    QVariantMap properties = m_setup.properties;
    // Replaces an entry of the same name in the setup's properties. The map holds a plain pointer,
    // so m_context must outlive the panel.
    properties.insert(QStringLiteral("quilloApp"), QVariant::fromValue(m_context.get()));
    m_tray = std::make_unique<TrayPanel>(*m_engine, m_setup.app.name, m_setup.panel, properties);
    m_colors = std::make_unique<TrayIconColors>();
    connect(m_colors.get(), &TrayIconColors::changed, this, &AppDesktop::updateIcon);
    connect(&m_palette, &Palette::changed, this, [this] {
        // The tray colours are refreshed first, because updateIcon() draws with them.
        m_colors->refresh();
        updateIcon();
    });
    // With no arguments this shows the app's own symbol and name, and makes the icon visible.
    setTrayIcon();
}

void AppDesktop::setTrayIcon(const QString &symbol, const QString &toolTip, const QString &text)
{
    const QString shown = symbol.isEmpty() ? m_setup.app.symbol : symbol;
    const QString tip = toolTip.isEmpty() ? m_setup.app.name : toolTip;
    // Saves rendering when nothing differs. setTrayMask() and setTrayPicture() clear m_traySymbol,
    // so a named symbol is drawn again after either of them.
    if (shown == m_traySymbol && tip == m_trayToolTip && text == m_trayText && m_trayPicture.isNull())
        return;
    setTrayMask(Symbols::render(shown, QSize(32, 32), Qt::black), tip, text);
    // Has to follow setTrayMask(), which clears it.
    m_traySymbol = shown;
}

void AppDesktop::setTrayMask(const QImage &mask, const QString &toolTip, const QString &text)
{
    m_traySymbol.clear();
    m_trayText = text;
    m_trayMask = text.isEmpty() ? mask : withText(mask, text);
    // Dropping the picture is what makes updateIcon() use the mask again.
    m_trayPicture = QImage();
    m_trayToolTip = toolTip;
    updateIcon();
}

void AppDesktop::setTrayPicture(const QImage &picture, const QString &toolTip)
{
    m_traySymbol.clear();
    m_trayText.clear();
    m_trayMask = QImage();
    m_trayPicture = picture;
    m_trayToolTip = toolTip;
    updateIcon();
}

void AppDesktop::updateIcon()
{
    m_tray->setIcon(m_trayPicture.isNull() ? m_colors->draw(m_trayMask, m_palette.dark()) : m_trayPicture, m_trayToolTip);
}

AppDesktop::~AppDesktop()
{
    // Windows go before the objects their views read.
    m_tray.reset();
    // The panel's view was made with this engine, so the engine goes after it.
    m_engine.reset();
}

void AppDesktop::didFinishLaunching()
{
    m_hint = QuilloAppSupport::showMenuBarHintOnFirstLaunch(m_setup.app, m_setup.iconDescription, m_standardStore,
                                                            m_platform.scheduler());
    // Without a tray there is no icon to click, so the panel opens by itself.
    if (!m_tray->hasTray())
        m_tray->showPanel(TrayPanel::Focus::Leave);
}

void AppDesktop::reopen()
{
    // Shown on each reopening, whether or not the first-launch hint was seen.
    QuilloAppSupport::showMenuBarHint(m_setup.app, m_setup.iconDescription);
}
