// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "services.h"

#include <QList>
#include <QStringList>
#include <QUrl>

/// Services for window tests: nothing modal opens, nothing leaves the
/// machine. Every request is recorded; dialogs answer what the test set.
class RecordingServices : public Services {
public:
    bool online = true;
    QStringList messages;      ///< texts of the information boxes, in order
    QStringList messageTitles; ///< their titles as the program passed them
    QStringList warnings;      ///< texts of the warning boxes, in order
    QStringList warningTitles; ///< their titles as the program passed them
    QStringList questions;     ///< texts of the question boxes
    bool answer = true;        ///< what every question box answers ("Yes")
    QString textToEnter;       ///< what askText answers
    QString fileToOpen;        ///< what the open dialog answers
    QString fileToSave;        ///< what the save dialog answers
    /// the captions of askWith's two buttons, for each of its boxes
    QList<QStringList> questionButtons;
    QList<DefaultAnswer> questionDefaults; ///< the button Enter presses, for each of them
    QList<FileDialogRequest> dialogs;
    QStringList proposedNames; ///< the names the save dialogs proposed
    QList<QUrl> browsed;
    QDateTime clock; ///< when valid, the time now() gives
    QString temp;    ///< when set, the temporary folder

    bool isOnline() override { return online; }
    void message(QWidget*, const QString& text, const QString& title = {}) override {
        messages << text;
        messageTitles << title;
    }
    void warning(QWidget*, const QString& text, const QString& title = {}) override {
        warnings << text;
        warningTitles << title;
    }
    bool ask(QWidget*, const QString& text, const QString& = {}) override {
        questions << text;
        return answer;
    }
    bool askWith(QWidget*, const QString& text, const QString& yes, const QString& no,
                 DefaultAnswer preferred = DefaultAnswer::Yes) override {
        questions << text;
        questionButtons << QStringList{yes, no};
        questionDefaults << preferred;
        return answer;
    }
    QString askText(QWidget*, const QString&, const QString&, const QString&) override {
        return textToEnter;
    }
    QString openFile(QWidget*, const FileDialogRequest& request) override {
        dialogs << request;
        return fileToOpen;
    }
    QString saveFile(QWidget*, const FileDialogRequest& request) override {
        dialogs << request;
        proposedNames << request.fileName;
        return fileToSave;
    }
    void openUrl(const QUrl& url) override { browsed << url; }
    QDateTime now() const override { return clock.isValid() ? clock : Services::now(); }
    QString tempFolder() const override { return temp.isEmpty() ? Services::tempFolder() : temp; }
};
