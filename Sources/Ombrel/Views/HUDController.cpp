/*
 * Shows both kinds of notice through one window, passing HUDView's texts under the keys "title"
 * and "detail"; the window is built once and reused for later notices.
 */
#include "HUDController.h"

#include "HUDView.h"

HUDController::HUDController(Scheduler &scheduler, QObject *parent)
    : QObject(parent), m_window(scheduler, QUrl(QStringLiteral("qrc:/qt/qml/Ombrel/qml/HUDView.qml")), style)
{
}

void HUDController::show(qint64 count, const QStringList &labels)
{
    m_window.show({{QStringLiteral("title"), HUDView::title(count)}, {QStringLiteral("detail"), HUDView::kinds(labels)}});
}

void HUDController::showUnchecked()
{
    m_window.show({{QStringLiteral("title"), HUDView::uncheckedTitle()}, {QStringLiteral("detail"), HUDView::uncheckedDetail()}});
}
