#include "filelist/folder_files.h"

#include "common/paths.h"
#include "filelist/file_attributes.h"
#include "filelist/list_folder_files.h"

#include <QFile>

namespace folivane {

namespace {

// The folder rules on one file: it opens as a file, and is not a writable dot-file.
bool Admitted(const FileFacts &facts)
{
    return facts.opensAsFile && facts.attributes != (AttrHidden | AttrArchive);
}

} // namespace

void AppendFolderSetFiles(const QStringList &folders, const QString &pattern, Procedure &proc,
                          const std::function<void(const QString &)> &append, QList<QByteArray> *unnamed)
{
    for (const QString &element : folders) {
        QString folder;
        proc.step(118, [&] { folder = element.left(element.size() - 1); });
        QStringList names;
        QList<QByteArray> unnamedNames;
        proc.step(120, [&] { names = ListFolderFiles(folder, pattern, unnamed ? &unnamedNames : nullptr); });
        for (const QString &name : std::as_const(names)) {
            // Office keeps its lock and backup files under names beginning with "~".
            if (proc.test(124, [&] { return name.startsWith(u'~'); }))
                continue;
            QString path;
            proc.step(126, [&] { path = folder + kSeparator + name; });
            proc.step(128, [&] {
                if (Admitted(ExamineFile(path)))
                    append(NormalizeSlashes(path));
            });
        }
        // Files the rules would take but no text can name: the same rules, then to the report.
        const QByteArray nativeFolder = QFile::encodeName(NormalizeSlashes(folder + kSeparator));
        for (const QByteArray &name : std::as_const(unnamedNames))
            if (!name.startsWith('~') && Admitted(ExamineNative(nativeFolder + name)))
                unnamed->append(nativeFolder + name);
    }
}

} // namespace folivane
