#pragma once

#include "common/prompt.h"

#include <QString>
#include <QStringList>

class QWidget;

namespace folivane {

// What Open means for the dialog's selection. Qt's own dialog selects a typed path's folder,
// and each folder above it as the path is typed, and keeps them selected after going into the
// folder: with files picked after that, Open went into a folder again and emptied the name
// box, at every Open; with only the typed path, Open went to the topmost folder ("/").
struct OpenChoice {
    QStringList files;   // files picked beside folders: Open takes these
    QString enterFolder; // only a typed path's folders: Open goes into the deepest
    // Neither: the dialog's own handling (files only, a file that is gone, unrelated folders).
};
OpenChoice ChooseOnOpen(const QStringList &selected);

// The names typed into the dialog's name box: several in double quotes, else the text as one.
QStringList TypedNames(const QString &text);

// The add-files dialog: several existing files, the request's filters as labels (the first
// one active), opened in the request's start folder. The chosen paths in dialog order, then any
// typed file the active filter hid, empty on cancel.
QStringList OpenFilesDialog(QWidget *owner, const Prompt::OpenFilesRequest &request);

} // namespace folivane
