#include "filelist/folder_files.h"

#include "common/paths.h"
#include "filelist/file_attributes.h"
#include "filelist/list_folder_files.h"

namespace folivane {

void AppendFolderSetFiles(const QStringList &folders, const QString &pattern, Procedure &proc,
                          const std::function<void(const QString &)> &append)
{
    for (const QString &element : folders) {
        QString folder;
        proc.step(118, [&] { folder = element.left(element.size() - 1); });
        QStringList names;
        proc.step(120, [&] { names = ListFolderFiles(folder, pattern); });
        for (const QString &name : std::as_const(names)) {
            // Office keeps its lock and backup files under names beginning with "~".
            if (proc.test(124, [&] { return name.startsWith(u'~'); }))
                continue;
            QString path;
            proc.step(126, [&] { path = folder + kSeparator + name; });
            proc.step(128, [&] {
                // One look answers both tests: it opens as a file, and is not a writable dot-file.
                const FileFacts facts = ExamineFile(path);
                if (facts.opensAsFile && facts.attributes != (AttrHidden | AttrArchive))
                    append(NormalizeSlashes(path));
            });
        }
    }
}

} // namespace folivane
