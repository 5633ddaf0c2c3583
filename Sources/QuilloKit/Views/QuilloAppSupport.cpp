/*
 * Shows the message box that tells the user the application lives in the system tray. On first
 * launch a flag in the settings store decides whether the box is due; if so, the scheduler calls
 * back later, and that callback sets the flag before showing the box.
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
    return QStringLiteral("Click the %1 in your system tray. %2 has no main window.").arg(iconDescription, app.name);
}

void QuilloAppSupport::showMenuBarHint(const QuilloApp &app, const QString &iconDescription, Focus focus)
{
    // The title serves twice, as the window title and as the box's main text.
    auto *box = new QMessageBox(QMessageBox::NoIcon, hintTitle(app), hintTitle(app), QMessageBox::NoButton);
    box->setInformativeText(hintText(app, iconDescription));
    box->addButton(QStringLiteral("Got It"), QMessageBox::AcceptRole);
    // The box has no parent and no pointer to it is kept, so closing it is what frees it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    if (focus == Focus::Take) {
        box->open();
        box->raise();
        box->activateWindow();
        return;
    }
    // On top, but not modal (Qt gives a modal window the keyboard when it maps), and the window
    // manager is asked not to give it the keyboard either.
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
}

ScheduledCall QuilloAppSupport::showMenuBarHintOnFirstLaunch(const QuilloApp &app, const QString &iconDescription,
                                                             SettingsStore &standardStore, Scheduler &scheduler,
                                                             std::function<void()> show)
{
    if (standardStore.boolValue(didShowWelcomeKey, false))
        return {};
    if (!show)
        show = [app, iconDescription] { showMenuBarHint(app, iconDescription, Focus::Leave); };
    // The store is captured by reference and must outlive the pending call; the default `show`
    // holds its own copies of the app and description.
    return scheduler.after(0.6, [&standardStore, show = std::move(show)] {
        standardStore.setValue(didShowWelcomeKey, true);
        show();
    });
}
