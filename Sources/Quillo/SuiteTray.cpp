/*
 * Keeps one tray icon and one frameless panel window in step with the suite. Changes of the suite,
 * the palette or the tray's colours end in updateIcon(), which builds a key for what should be
 * shown and draws again only when it differs from the last one. Activating the icon goes to
 * togglePanel(), and showing the panel places it by the icon's geometry first.
 */
#include "SuiteTray.h"

#include "KeyboardNavigation.h"
#include "OlderApps.h"
#include "Palette.h"
#include "QuilloAppContext.h"
#include "QuilloGlyph.h"
#include "Suite.h"
#include "TrayPanel.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSystemTrayIcon>

namespace {
constexpr qreal traySize = 16;
// Pictures are drawn with this many pixels to a unit, so the font of 12 units below is 24 pixels
// high and the gap of 4 units is 8 pixels.
constexpr qreal trayScale = 2;

// The glyph followed by a short text, as one mask to colour for the tray.
QImage withText(const QImage &glyph, const QString &text)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPixelSize(int(12 * trayScale));
    const QFontMetrics metrics(font);
    const int gap = int(4 * trayScale);
    // A glyph 32 pixels wide and a text 40 pixels wide give 32 + 8 + 40 = 80 pixels, shown as 40
    // units once the ratio is set.
    const QSize size(glyph.width() + gap + metrics.horizontalAdvance(text), glyph.height());
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QImage plain = glyph;
    // The image still has ratio 1 here, so the glyph must have it too: with a ratio of 2 it would
    // be drawn at half its size.
    plain.setDevicePixelRatio(1);
    p.drawImage(QPoint(0, 0), plain);
    p.setFont(font);
    p.setPen(Qt::black);
    p.drawText(QRect(glyph.width() + gap, 0, size.width(), size.height()), Qt::AlignVCenter | Qt::AlignLeft, text);
    p.end();
    // Set last, so that the painter's coordinates above count plain pixels.
    image.setDevicePixelRatio(trayScale);
    return image;
}
}

SuiteTray::SuiteTray(Suite &suite, QuilloAppContext &app, OlderApps &older, QQmlEngine &engine, QObject *parent)
    : QObject(parent), m_suite(suite)
{
    m_panel = std::make_unique<QQuickView>(&engine, nullptr);
    m_panel->setFlags(Qt::FramelessWindowHint | Qt::Tool | Qt::WindowStaysOnTopHint);
    m_panel->setTitle(QStringLiteral("Quillo"));
    m_panel->setColor(Qt::transparent);
    // The window follows the page's size, which is how a growing page reaches the heightChanged
    // handler below.
    m_panel->setResizeMode(QQuickView::SizeViewToRootObject);
    // These must be set before setSource(), which creates the page. The page gets plain pointers,
    // so the suite, the app and the older apps have to outlive the panel.
    m_panel->setInitialProperties({{QStringLiteral("suite"), QVariant::fromValue(&suite)},
                                   {QStringLiteral("quilloApp"), QVariant::fromValue(&app)},
                                   {QStringLiteral("older"), QVariant::fromValue(&older)},
                                   {QStringLiteral("reduceMotion"), Palette::desktopReducesMotion()}});
    m_panel->setSource(QUrl(QStringLiteral("qrc:/qt/qml/Quillo/qml/SuitePanelWindow.qml")));
    m_keys = std::make_unique<KeyboardNavigation>(suite, *m_panel);
    // Like a menu, the panel closes when the user turns to another window.
    // A page that grows or shrinks while the panel is open keeps it in its place: under the icon,
    // or ending just above it.
    connect(m_panel.get(), &QWindow::heightChanged, this, [this] {
        // A hidden panel can be left where it is, because showPanel() places it again.
        if (m_panel->isVisible())
            placePanel();
    });
    connect(m_panel.get(), &QWindow::activeChanged, this, [this] {
        if (!m_panel->isActive() && m_panel->isVisible())
            hidePanel();
    });

    m_tray = std::make_unique<QSystemTrayIcon>();
    connect(m_tray.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            togglePanel();
    });
    connect(&suite, &Suite::changed, this, &SuiteTray::updateIcon);
    connect(&m_palette, &Palette::changed, this, [this] {
        // The tray's colours are refreshed first, since updateIcon() takes the foreground for its
        // key and its picture from them.
        m_colors.refresh();
        updateIcon();
    });
    connect(&m_colors, &TrayIconColors::changed, this, &SuiteTray::updateIcon);
    updateIcon();
    m_tray->show();
}

// Defaulted here, where the types that the header only declares are complete and their pointers
// can delete them. Members go in reverse order: the keyboard handling before the panel it was
// given.
SuiteTray::~SuiteTray() = default;

bool SuiteTray::hasTray() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QString SuiteTray::iconKey() const
{
    if (const auto override = m_suite.menuBarOverride()) {
        // cacheKey() stands for the image's data and not for its look, so an equal picture built
        // anew counts as a change.
        if (override->kind() == MenuBarOverride::Kind::Image)
            return QStringLiteral("image:%1:%2").arg(override->picture().cacheKey()).arg(override->label());
        return QStringLiteral("text:") + override->text() + QLatin1Char(':') + override->label();
    }
    return m_suite.needsAttention() ? QStringLiteral("glyph:dot") : QStringLiteral("glyph");
}

void SuiteTray::updateIcon()
{
    // The icon is set again only when what it shows changed.
    const auto foreground = m_colors.foreground();
    // The scheme and the tray's foreground are part of the key because they alter the drawing:
    // "glyph:dot" on a dark desktop without a foreground becomes "glyph:dot:dark".
    const QString key = iconKey() + (m_palette.dark() ? QStringLiteral(":dark") : QStringLiteral(":light"))
        + (foreground ? foreground->name() : QString());
    if (key == m_shownKey)
        return;
    m_shownKey = key;

    QImage picture;
    QString tooltip = QStringLiteral("Quillo");
    if (const auto override = m_suite.menuBarOverride()) {
        if (override->kind() == MenuBarOverride::Kind::Image) {
            // An override's picture keeps its own colours; the glyph, with or without text, is
            // coloured by m_colors.
            picture = override->picture();
        } else {
            picture = m_colors.draw(withText(QuilloGlyph::image(traySize, false, trayScale), override->text()), m_palette.dark());
            tooltip = override->text();
        }
        m_tray->setToolTip(tooltip + QStringLiteral(" (") + override->label() + QLatin1Char(')'));
    } else {
        const bool dot = m_suite.needsAttention();
        picture = m_colors.draw(QuilloGlyph::image(traySize, dot, trayScale), m_palette.dark());
        m_tray->setToolTip(dot ? QStringLiteral("Quillo, a tool needs your attention") : tooltip);
    }
    m_tray->setIcon(QIcon(QPixmap::fromImage(picture)));
}

void SuiteTray::placePanel()
{
    TrayPanel::place(*m_panel, m_tray->geometry());
}

void SuiteTray::showPanel(TrayPanel::Focus focus)
{
    placePanel();
    TrayPanel::show(*m_panel, focus);
}

void SuiteTray::hidePanel()
{
    m_panel->hide();
}

void SuiteTray::togglePanel()
{
    if (m_panel->isVisible())
        hidePanel();
    else
        showPanel();
}
