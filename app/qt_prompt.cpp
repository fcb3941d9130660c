#include "app/qt_prompt.h"

#include "app/desktop_open.h"
#include "filelist/add_files.h"
#include "filelist/browse_for_folder.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace folivane {

QString DisplayText(const QString &text)
{
    QString out = text;
    out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.replace(u'\r', u'\n');
    return out;
}

void QtPrompt::message(const QString &text, const QString &title, Icon icon)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, DisplayText(text),
                    QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

bool QtPrompt::askYesNo(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, DisplayText(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> QtPrompt::input(const QString &text, const QString &title, const QString &proposed)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, title, DisplayText(text), QLineEdit::Normal, proposed, &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

QStringList QtPrompt::openFiles(const OpenFilesRequest &request)
{
    QFileDialog dialog(m_parent, request.title, request.startFolder);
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
    return dialog.selectedFiles();
}

QString QtPrompt::browseForFolder(const QString &prompt, const QString &initialFolder)
{
    return BrowseForFolderDialog(m_parent, prompt, initialFolder);
}

bool QtPrompt::openExternally(const QUrl &url)
{
    return OpenWithDesktop(url);
}

} // namespace folivane
