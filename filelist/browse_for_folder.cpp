#include "filelist/browse_for_folder.h"

#include "common/paths.h"

#include <QFileDialog>

namespace folivane {

QString FolderDialogResult(const QString &chosen)
{
    QString folder = chosen;
    while (folder.size() > 1 && folder.endsWith(kSeparator))
        folder.chop(1);
    return folder;
}

QString BrowseForFolderDialog(QWidget *owner, const QString &prompt, const QString &initialFolder)
{
    // A missing initial folder leaves the dialog at its own starting place.
    const QString start = IsFolder(initialFolder) ? initialFolder : QString();
    return FolderDialogResult(QFileDialog::getExistingDirectory(owner, prompt, start, QFileDialog::ShowDirsOnly));
}

} // namespace folivane
