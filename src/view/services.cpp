// SPDX-License-Identifier: GPL-3.0-or-later
#include "services.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QNetworkInformation>
#include <QPushButton>

namespace {

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                      const FileDialogRequest& request) {
    // A modal dialog on the stack. An open dialog accepts only a file that already exists, while a
    // save dialog accepts any name.
    QFileDialog dialog(parent, request.caption, request.folder);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    // Set in both modes, so a save dialog never asks before replacing an existing file; callers
    // that care must check for it themselves.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // The proposed name is preselected only when one is given; otherwise the dialog starts with
    // none.
    if (!request.fileName.isEmpty())
        dialog.selectFile(request.fileName);
    // A rejected dialog, or an accepted one with nothing selected, gives an empty string;
    // otherwise the first selected path is returned.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

bool Services::isOnline() {
    // Loads a reachability backend only when no instance exists yet, so later calls reuse it. If
    // loading fails, the instance stays null and the result below is true.
    if (!QNetworkInformation::instance())
        QNetworkInformation::loadBackendByFeatures(QNetworkInformation::Feature::Reachability);
    const QNetworkInformation* info = QNetworkInformation::instance();
    // A system that cannot tell is taken as online: the news view then simply
    // shows what it gets.
    return !info || info->reachability() != QNetworkInformation::Reachability::Disconnected;
}

int Services::showBox(QWidget* parent, int icon, const QString& text, const QString& title,
                      int buttons) {
    // The icon and buttons arrive as ints and are cast back to Qt's enums. An empty title is
    // replaced by applicationTitle().
    QMessageBox box(QMessageBox::Icon(icon), title.isEmpty() ? applicationTitle() : title, text,
                    QMessageBox::StandardButtons(buttons), parent);
    // exec() returns the standard button that closed the box, which ask() compares against Yes.
    return box.exec();
}

void Services::message(QWidget* parent, const QString& text, const QString& title) {
    showBox(parent, QMessageBox::Information, text, title, QMessageBox::Ok);
}

void Services::warning(QWidget* parent, const QString& text, const QString& title) {
    showBox(parent, QMessageBox::Warning, text, title, QMessageBox::Ok);
}

bool Services::ask(QWidget* parent, const QString& text, const QString& title) {
    // Any result but Yes, including a box closed without a click, counts as false.
    return showBox(parent, QMessageBox::Question, text, title,
                   QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

bool Services::askWith(QWidget* parent, const QString& text, const QString& yes, const QString& no,
                       DefaultAnswer preferred) {
    // Starts with no standard buttons so that only the two labelled buttons below appear.
    QMessageBox box(QMessageBox::Question, applicationTitle(), text, QMessageBox::NoButton, parent);
    QPushButton* yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton* noButton = box.addButton(no, QMessageBox::NoRole);
    // Esc and closing the box both act as the "no" button, so clickedButton() is never "yes" in
    // those cases.
    box.setEscapeButton(noButton);
    box.setDefaultButton(preferred == DefaultAnswer::No ? noButton : yesButton);
    box.exec();
    return box.clickedButton() == yesButton;
}

QString Services::askText(QWidget* parent, const QString& title, const QString& label,
                          const QString& proposed) {
    bool accepted = false;
    const QString text =
        QInputDialog::getText(parent, title, label, QLineEdit::Normal, proposed, &accepted);
    // An empty string means either a cancel or an accepted empty line; callers cannot tell the two
    // apart.
    return accepted ? text : QString();
}

QString Services::openFile(QWidget* parent, const FileDialogRequest& request) {
    return runFileDialog(parent, QFileDialog::AcceptOpen, request);
}

QString Services::saveFile(QWidget* parent, const FileDialogRequest& request) {
    return runFileDialog(parent, QFileDialog::AcceptSave, request);
}

void Services::openUrl(const QUrl& url) {
    QDesktopServices::openUrl(url);
}

QDateTime Services::now() const {
    return QDateTime::currentDateTime();
}

QString Services::tempFolder() const {
    // The TEMP environment variable wins when it is set and not empty; otherwise QDir::tempPath()
    // is used.
    const QString temp = qEnvironmentVariable("TEMP");
    return temp.isEmpty() ? QDir::tempPath() : temp;
}
