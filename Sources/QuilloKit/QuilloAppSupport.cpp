/*
 * Words and shows the message that points to the tray icon, and decides whether a start still
 * needs it. The stored flag is read when the hint is requested and written only when the scheduled
 * call runs.
 */
#include "QuilloAppSupport.h"

#include "QuilloApp.h"
#include "SettingsStore.h"

#include <QMessageBox>

const QString QuilloAppSupport::didShowWelcomeKey = QStringLiteral("didShowWelcome");

QString QuilloAppSupport::hintTitle(const QuilloApp &app)
{
    return QStringLiteral("%1 is in your system tray").arg(app.name);
}

QString QuilloAppSupport::hintText(const QuilloApp &app, const QString &iconDescription)
{
    // Both values go in with one arg() call, so a "%2" inside the description is not taken for a
    // place marker.
    return QStringLiteral("Click the %1 in your system tray. %2 has no main window.").arg(iconDescription, app.name);
}

void QuilloAppSupport::showMenuBarHint(const QuilloApp &app, const QString &iconDescription)
{
    auto *box = new QMessageBox(QMessageBox::NoIcon, hintTitle(app), hintTitle(app), QMessageBox::NoButton);
    box->setInformativeText(hintText(app, iconDescription));
    box->addButton(QStringLiteral("Got It"), QMessageBox::AcceptRole);
    // The box has no parent and open() returns at once, so it has to delete itself when closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    box->raise();
    box->activateWindow();
}

ScheduledCall QuilloAppSupport::showMenuBarHintOnFirstLaunch(const QuilloApp &app, const QString &iconDescription,
                                                             SettingsStore &standardStore, Scheduler &scheduler,
                                                             std::function<void()> show)
{
    if (standardStore.boolValue(didShowWelcomeKey, false))
        return {};
    // Captures copies, because the call runs after the caller's references may be gone.
    if (!show)
        show = [app, iconDescription] { showMenuBarHint(app, iconDescription); };
    // The store is captured by reference and must outlive the pending call.
    return scheduler.after(0.6, [&standardStore, show = std::move(show)] {
        standardStore.setValue(didShowWelcomeKey, true);
        show();
    });
}
