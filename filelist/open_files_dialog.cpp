#include "filelist/open_files_dialog.h"

#include "common/paths.h"
#include "filelist/add_files.h"

#include <QFileDialog>
#include <QLineEdit>

#include <algorithm>
#include <optional>

namespace folivane {

namespace {

class FilesDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    QStringList chosen() const { return m_chosen.value_or(selectedFiles()); }

    void accept() override
    {
        const OpenChoice choice = ChooseOnOpen(selectedFiles());
        if (!choice.files.isEmpty()) {
            m_chosen = choice.files;
            QDialog::accept();
            return;
        }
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
    std::optional<QStringList> m_chosen;
};

bool IsBelow(const QString &folder, const QString &path)
{
    return path.startsWith(folder.endsWith(kSeparator) ? folder : folder + kSeparator);
}

} // namespace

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
    if (!files.isEmpty())
        return {folders.isEmpty() ? QStringList() : files, {}};
    if (folders.isEmpty())
        return {};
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
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosen();
}

} // namespace folivane
