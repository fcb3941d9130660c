/*
 * Asks for one or more extensions and a folder, remembering both in settings, then appends every
 * matching file under that folder to the list. The steps run in order through one Procedure.
 * ReadExtensionAnswer parses the answer, GetSubDirectories2016 grows the folder list from the
 * chosen folder, and AppendFolderSetFiles hands each match to the list while counting it. Names
 * that are not valid text are gathered apart and reported at the end.
 */
#include "filelist/add_folder.h"

#include "filelist/extension_answer.h"
#include "common/app_title.h"
#include "common/error_report.h"
#include "common/paths.h"
#include "filelist/file_list_view.h"
#include "filelist/folder_files.h"
#include "filelist/folder_walk.h"
#include "filelist/unnamed_report.h"

namespace folivane {

namespace {
const QString kAddFolderTag = QStringLiteral("in Folivane2021/08/31.Form1.PushButton4_Click ");
}

void PushButton4_Click(Prompt &prompt, SettingsStore &settings, WindowPointer &pointer, FileListView &list)
{
    Procedure proc(prompt, kAddFolderTag);

    QString answer;
    std::optional<ExtensionAnswer> extensions;
    proc.step(100, [&] {
        // The last saved answer, or "doc, docx" at first, is proposed. A missing answer becomes an
        // empty string, and blanks around the answer are trimmed.
        answer = prompt
                     .input(QStringLiteral("Enter file extension to load:\r\r"
                                           "(* for all files, txt for all txt files, doc for all doc files, etc.)"),
                            ApplicationTitle(), settings.GetSetting(QStringLiteral("Extension"), kFirstProposedExtensions))
                     .value_or(QString())
                     .trimmed();
        extensions = ReadExtensionAnswer(answer);
        // Kept even when the folder choice that follows is cancelled; a bad value never is.
        if (extensions)
            settings.SaveSetting(QStringLiteral("Extension"), extensions->text());
    });
    // An empty answer ends the command without a message.
    if (proc.test(102, [&] { return answer.isEmpty(); }))
        return;
    if (!extensions) {
        prompt.message(QStringLiteral("\"%1\" is not a file extension. Type one such as docx, or several separated "
                                      "by commas (docx, odt), or * for all files.")
                           .arg(answer),
                       ApplicationTitle(), Prompt::Icon::Warning);
        return;
    }

    QString folder;
    proc.step(104, [&] {
        folder = prompt.browseForFolder(QStringLiteral("Please select folder:"),
                                        settings.GetSetting(QStringLiteral("LastFolder"), QString()));
    });
    if (proc.test(106, [&] { return folder.isEmpty(); }))
        return;
    QString lastFolder;
    proc.step(333, [&] { lastFolder = folder; });
    proc.step(334, [&] { settings.SaveSetting(QStringLiteral("LastFolder"), lastFolder); });

    proc.step(110, [&] { pointer.setPointer(PointerCode::Hourglass); });
    QStringList folders;
    QList<QByteArray> unnamed;
    // The root gives "//"; the doubled separator is collapsed when the paths are built.
    proc.step(112, [&] { folders = QStringList{folder + kSeparator}; });
    proc.step(114, [&] { GetSubDirectories2016(folders, true, prompt, &unnamed); });
    int added = 0;
    proc.step(116, [&] {
        AppendFolderSetFiles(folders, extensions->pattern(), proc,
                             [&](const QString &path) {
                                 list.addEntry(path);
                                 ++added;
                             },
                             &unnamed);
    });
    // The pointer is restored before any message box, so no box appears over the hourglass.
    proc.step(132, [&] { pointer.setPointer(PointerCode::Default); });
    // The nothing-found message is left out when unnamed items exist, since the report below
    // already tells of them.
    if (added == 0 && unnamed.isEmpty())
        prompt.message(QStringLiteral("No file with the extension %1 was found in %2 or its subfolders.")
                           .arg(extensions->described(), folder),
                       ApplicationTitle());
    // Never left out without a word.
    ReportUnnamedPaths(prompt, unnamed);
}

} // namespace folivane
