#include "AfterWaitingEvents.h"

#include <QTimer>

void afterWaitingEvents(QObject *context, std::function<void()> work)
{
    // A timer object of its own: QTimer::singleShot with no interval turns into a queued call.
    auto *timer = new QTimer(context);
    timer->setSingleShot(true);
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, context, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start();
}
