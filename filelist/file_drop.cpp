#include "filelist/file_drop.h"

#include "common/error_report.h"
#include "common/paths.h"
#include "filelist/folder_files.h"
#include "filelist/folder_walk.h"

namespace folivane {

namespace {
const QString kDropTag = QStringLiteral("in Folivane2021/08/31.Form1.ListView1_OLEDragDrop ");
}

QStringList DroppedPaths(const QList<QUrl> &urls)
{
    QStringList paths;
    for (const QUrl &url : urls)
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    return paths;
}

void DropPaths(const QStringList &paths, Prompt &prompt, const std::function<void(const QString &)> &append)
{
    for (const QString &path : paths) {
        if (!IsFolder(path)) {
            append(path);
            continue;
        }
        QStringList folders{path + kSeparator};
        GetSubDirectories2016(folders, true, prompt);
        Procedure proc(prompt, kDropTag);
        AppendFolderSetFiles(folders, QStringLiteral("*.*"), proc, append);
    }
}

} // namespace folivane
