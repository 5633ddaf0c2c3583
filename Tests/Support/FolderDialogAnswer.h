#pragma once

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QString>
#include <QTimer>

#include <memory>

// Answers the modal folder dialog the code under test is about to run: once it has come up, it
// is read into `seen` and either confirmed with `folder` chosen or, for an empty `folder`,
// cancelled. Call it before the code runs the dialog; the timer stops itself after answering.
struct FolderDialogSeen
{
    QString title;
    QString prompt;
    QString start;
    bool readOnly = false;
};

inline void answerFolderDialog(const QString &folder, std::shared_ptr<FolderDialogSeen> seen = {})
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, folder, seen] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        if (seen)
            *seen = {dialog->windowTitle(), dialog->labelText(QFileDialog::Accept), dialog->directory().absolutePath(),
                     dialog->testOption(QFileDialog::ReadOnly)};
        if (folder.isEmpty()) {
            dialog->reject();
        } else {
            // Typed into the name field, as a user would: selectFile() leaves that field alone
            // once it has the keyboard focus, which it takes when the dialog's window becomes
            // active — on a busy machine, before this answer comes.
            if (auto *nameField = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nameField->setText(folder);
            else
                dialog->selectFile(folder);
            static_cast<QDialog *>(dialog)->accept(); // the file dialog's own accept() checks the choice
        }
        timer->deleteLater();
        timer->stop();
    });
    timer->start();
}
