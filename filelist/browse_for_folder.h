#pragma once

#include <QString>

class QWidget;

namespace folivane {

// A modal folder-only dialog with the prompt as its title, opened at the initial folder when it
// exists. Returns the chosen folder without a final "/" (the root stays "/"), or "" on cancel.
QString BrowseForFolderDialog(QWidget *owner, const QString &prompt, const QString &initialFolder);

// The dialog's answer in the form callers expect: no final "/" except for the root.
QString FolderDialogResult(const QString &chosen);

} // namespace folivane
