#pragma once

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QImage>
#include <QList>
#include <QObject>

#include <optional>

// The colour a tray icon is drawn in. The icon sits on the tray's panel, whose colours are not the
// application's: a light-scheme app on a dark panel would draw black on black. An XEmbed tray says
// which colour its icons should take (`_NET_SYSTEM_TRAY_COLORS` on the window that owns the tray
// selection); where it does, the icon is drawn in that colour, and drawn again when the tray
// changes it. A StatusNotifier host publishes no colour and Qt docks there in its place, so then,
// as with a tray that publishes nothing, the icon is drawn with a halo of the opposite lightness
// that makes it read on any background.
class TrayIconColors : public QObject, public QAbstractNativeEventFilter
{
    Q_OBJECT

public:
    explicit TrayIconColors(QObject *parent = nullptr);
    ~TrayIconColors() override;

    // The foreground colour the tray asks for, when it asks for one.
    std::optional<QColor> foreground() const { return m_foreground; }
    // Looks at the tray again (a tray that came or went, a scheme that changed).
    void refresh();

    // `mask` (only its alpha counts) drawn for this tray: in the tray's colour when it has one,
    // else in the scheme's text colour with a halo.
    QImage draw(const QImage &mask, bool darkScheme) const { return draw(mask, m_foreground, darkScheme); }
    static QImage draw(const QImage &mask, std::optional<QColor> foreground, bool darkScheme);
    // The foreground of the property's values: twelve cardinals, the red, green and blue of the
    // foreground, error, warning and success colours, each from 0 to 65535.
    static std::optional<QColor> foregroundOf(const QList<quint32> &values);

    bool nativeEventFilter(const QByteArray &eventType, void *message, qintptr *result) override;

Q_SIGNALS:
    void changed();

private:
    std::optional<QColor> read();
    void update(std::optional<QColor> foreground);
    void askForStatusNotifierHost();

    quint32 m_selection = 0; // _NET_SYSTEM_TRAY_S<screen>
    quint32 m_colors = 0;    // _NET_SYSTEM_TRAY_COLORS
    quint32 m_owner = 0;     // the tray's window we listen to
    std::optional<QColor> m_foreground;
    bool m_statusNotifierHost = false; // as the bus last said
    quint64 m_hostQuestions = 0;
};
