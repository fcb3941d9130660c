/*
 * A file dialog for picking existing files, with its own handling of Open. OpenFilesDialog sets up
 * a FilesDialog with the request's title, start folder and filters, runs it, and returns chosen().
 * On each Open, accept() first records typed files that the filter hides. It then asks
 * ChooseOnOpen whether to take the picked files, go into a folder, or leave Qt's own handling in
 * place. chosen() joins the files that decision kept with the hidden typed ones.
 */
#include "filelist/open_files_dialog.h"

#include "common/paths.h"
#include "filelist/add_files.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>
#include <optional>

namespace folivane {

namespace {

class FilesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    // The files from the last Open that ChooseOnOpen settled, else Qt's selection, then each typed
    // hidden file not already among them.
    QStringList chosen() const
    {
        QStringList files = m_chosen.value_or(selectedFiles());
        for (const QString &typed : m_typedHidden)
            if (!files.contains(typed))
                files.append(typed);
        return files;
    }

    void accept() override
    {
        // Read on every Open, before the name box can be emptied below.
        m_typedHidden = typedHiddenFiles();
        const OpenChoice choice = ChooseOnOpen(selectedFiles());
        if (!choice.files.isEmpty()) {
            m_chosen = choice.files;
            QDialog::accept();
            return;
        }
        // Cleared so that files kept by an earlier Open cannot replace what Qt's own handling
        // selects now.
        m_chosen.reset();
        if (!choice.enterFolder.isEmpty()) {
            setDirectory(choice.enterFolder);
            if (auto *name = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                name->clear();
            return;
        }
        QFileDialog::accept();
    }

private:
    // Qt takes the selection in the list over the typed names once any typed name is in the
    // list, so a typed file the filter hides was lost.
    QStringList typedHiddenFiles() const
    {
        QStringList hidden;
        const QStringList selected = selectedFiles();
        const auto *edit = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        for (const QString &name : TypedNames(edit ? edit->text() : QString())) {
            const QString path = QDir::cleanPath(directory().absoluteFilePath(name));
            if (!selected.contains(path) && FileExists(path) && !IsFolder(path))
                hidden.append(path);
        }
        return hidden;
    }

    std::optional<QStringList> m_chosen;
    QStringList m_typedHidden;
};

// A prefix test on the folder plus a separator, so "/a/b" is below "/a" but "/ab" is not.
bool IsBelow(const QString &folder, const QString &path)
{
    return path.startsWith(folder.endsWith(kSeparator) ? folder : folder + kSeparator);
}

} // namespace

QStringList TypedNames(const QString &text)
{
    // With no quote, the whole trimmed text is one name, and blank text gives no names.
    if (!text.contains(u'"'))
        return text.trimmed().isEmpty() ? QStringList() : QStringList{text.trimmed()};
    QStringList names;
    const QStringList parts = text.split(u'"');
    // The quoted names are the odd parts: "a" "b" splits into "", a, " ", b, "".
    for (qsizetype i = 1; i < parts.size(); i += 2)
        if (!parts[i].isEmpty())
            names.append(parts[i]);
    return names;
}

OpenChoice ChooseOnOpen(const QStringList &selected)
{
    QStringList files;
    QStringList folders;
    for (const QString &path : selected) {
        if (IsFolder(path))
            folders.append(path);
        else if (FileExists(path))
            files.append(path);
        else
            return {}; // the dialog's own check says so
    }
    // Files beside folders are taken; files alone give an empty choice, which leaves them to Qt.
    if (!files.isEmpty())
        return {folders.isEmpty() ? QStringList() : files, {}};
    if (folders.isEmpty())
        return {};
    // The longest path is taken as the deepest. Every other folder must lie above it: "/", "/home"
    // and "/home/u" enter "/home/u", while "/a" and "/b" give an empty choice.
    const QString deepest = *std::max_element(folders.cbegin(), folders.cend(),
                                              [](const QString &a, const QString &b) { return a.size() < b.size(); });
    for (const QString &folder : std::as_const(folders))
        if (folder != deepest && !IsBelow(folder, deepest))
            return {};
    return {{}, deepest};
}

QStringList OpenFilesDialog(QWidget *owner, const Prompt::OpenFilesRequest &request)
{
    FilesDialog dialog(owner, request.title, request.startFolder);
    dialog.setObjectName(QStringLiteral("CommonDialog1"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The patterns spell out both letter cases; the user sees the labels only.
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    const QStringList filters = QtFileDialogFilters(request.filters);
    dialog.setNameFilters(filters);
    if (!filters.isEmpty())
        dialog.selectNameFilter(filters.front());
    // A cancelled dialog gives an empty list.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}

} // namespace folivane
