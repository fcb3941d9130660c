/*
 * Turns a drop of URLs into list entries. ReadDroppedUrls keeps local items only and sorts them
 * into text paths and raw native names. DropPaths then appends each file directly, walks each
 * folder for documents, and ends with one report of every unnamed item, including those found
 * during the walks.
 */
#include "filelist/file_drop.h"

#include "common/app_title.h"
#include "common/error_report.h"
#include "common/native_names.h"
#include "common/paths.h"
#include "filelist/document_types.h"
#include "filelist/folder_files.h"
#include "filelist/folder_walk.h"
#include "filelist/unnamed_report.h"

#include <QFile>

namespace folivane {

namespace {
const QString kDropTag = QStringLiteral("in Folivane2021/08/31.Form1.ListView1_OLEDragDrop ");
}

DroppedItems ReadDroppedUrls(const QList<QUrl> &urls)
{
    DroppedItems items;
    for (const QUrl &url : urls) {
        if (!url.isLocalFile())
            continue;
        // The URL carries the name's bytes, percent-encoded; decoding them as text would turn
        // bytes that are not UTF-8 into the name of another file.
        const QByteArray native = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (HasTextName(native))
            items.paths.append(url.toLocalFile());
        else
            items.unnamed.append(native);
    }
    return items;
}

void DropPaths(const DroppedItems &items, Prompt &prompt, const std::function<void(const QString &)> &append)
{
    // A copy, so the walks below can add the names they cannot read to the ones the drop already
    // held.
    QList<QByteArray> unnamed = items.unnamed;
    for (const QString &path : items.paths) {
        // Anything IsFolder rejects is appended as is.
        if (!IsFolder(path)) {
            append(path);
            continue;
        }
        QStringList folders{path + kSeparator};
        // Counted before the walk so the none-found message can tell whether this folder produced
        // unnamed items.
        const qsizetype unnamedBefore = unnamed.size();
        GetSubDirectories2016(folders, true, prompt, &unnamed);
        Procedure proc(prompt, kDropTag);
        // Only documents: a folder's photos and PDFs would each end in an error box.
        int added = 0;
        AppendFolderSetFiles(
            folders, DocumentPattern(), proc,
            [&](const QString &file) {
                append(file);
                ++added;
            },
            &unnamed);
        if (added == 0 && unnamed.size() == unnamedBefore)
            prompt.message(QStringLiteral("No document was found in %1 or its subfolders.").arg(path), ApplicationTitle());
    }
    ReportUnnamedPaths(prompt, unnamed);
}

void DropPaths(const QStringList &paths, Prompt &prompt, const std::function<void(const QString &)> &append)
{
    // A plain list of paths carries no unnamed items.
    DropPaths(DroppedItems{paths, {}}, prompt, append);
}

} // namespace folivane
