/*
 * Shows the program's prompts as modal Qt dialogs owned by whatever window m_parent holds, and a
 * QPointer makes a destroyed parent read as none. Message texts are plain text passed through
 * WithNewlines. message and messageOfferingFolder cut texts longer than ten lines through SetText,
 * while the other boxes show their text whole. Check boxes and extra buttons are read after exec
 * returns, while the box still owns them. File dialogs, folder dialogs and desktop opening are
 * passed on to their own helpers.
 */
#include "app/qt_prompt.h"

#include "app/desktop_open.h"
#include "filelist/add_files.h"
#include "common/line_breaks.h"
#include "filelist/browse_for_folder.h"
#include "filelist/open_files_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QDesktopServices>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace folivane {

namespace {

// A box taller than a small screen hides its buttons: a long text keeps its first lines in the
// box and the whole text goes to the scrollable details area.
constexpr qsizetype kLinesInBox = 10;

void SetText(QMessageBox &box, const QString &text)
{
    box.setTextFormat(Qt::PlainText);
    const QString shown = WithNewlines(text);
    const QStringList lines = shown.split(u'\n');
    // Ten lines or fewer are shown whole; with 14 lines the box shows the first 10 and the note,
    // and the details hold all 14.
    if (lines.size() <= kLinesInBox) {
        box.setText(shown);
        return;
    }
    box.setText(lines.mid(0, kLinesInBox).join(u'\n') + QStringLiteral("\n... (all of it under Show Details)"));
    box.setDetailedText(shown);
}

} // namespace

void QtPrompt::message(const QString &text, const QString &title, Icon icon)
{
    // The text is left empty here and set by SetText.
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, QString(), QMessageBox::Ok, m_parent);
    SetText(box, text);
    box.exec();
}

bool QtPrompt::reportFailure(const FailureReport &report, bool offerToGoOn)
{
    QMessageBox box(QMessageBox::Warning, report.title, WithNewlines(report.text), QMessageBox::Ok, m_parent);
    box.setTextFormat(Qt::PlainText);
    QCheckBox *goOn = nullptr;
    if (offerToGoOn) {
        goOn = new QCheckBox(kDoNotStopText);
        goOn->setObjectName(QStringLiteral("DoNotStop"));
        box.setCheckBox(goOn); // the box owns it
    }
    box.exec();
    // True only when going on was offered and the box was ticked; without the offer it is always
    // false.
    return goOn && goOn->isChecked();
}

bool QtPrompt::askYesNo(const QString &text, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, WithNewlines(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    // Enter answers Yes.
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

Prompt::CheckedAnswer QtPrompt::askYesNoWithCheck(const QString &text, const QString &title, const QString &checkText)
{
    QMessageBox box(QMessageBox::NoIcon, title, WithNewlines(text), QMessageBox::Yes | QMessageBox::No, m_parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(QMessageBox::Yes);
    auto *check = new QCheckBox(checkText);
    check->setObjectName(QStringLiteral("DoNotAskAgain"));
    box.setCheckBox(check); // the box owns it
    const bool yes = box.exec() == QMessageBox::Yes;
    // Both answers are returned even when No was chosen, so the caller sees the tick either way.
    return {yes, check->isChecked()};
}

bool QtPrompt::messageOfferingFolder(const QString &text, const QString &title, Icon icon, const QString &folder)
{
    QMessageBox box(icon == Icon::Warning ? QMessageBox::Warning : QMessageBox::NoIcon, title, QString(), QMessageBox::Ok, m_parent);
    SetText(box, text);
    QPushButton *open = nullptr;
    // With an empty folder no button is added, and the call returns false.
    if (!folder.isEmpty()) {
        open = box.addButton(kOpenFolderText, QMessageBox::ActionRole);
        open->setObjectName(QStringLiteral("OpenFolder"));
        open->setToolTip(folder);
    }
    // Enter and Escape close the box: the folder opens only when its button is chosen.
    box.setDefaultButton(QMessageBox::Ok);
    box.setEscapeButton(QMessageBox::Ok);
    box.exec();
    return open && box.clickedButton() == open;
}

std::optional<QString> QtPrompt::input(const QString &text, const QString &title, const QString &proposed)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(m_parent, title, WithNewlines(text), QLineEdit::Normal, proposed, &ok);
    // Cancel gives nothing, while an accepted empty text gives an empty string, so the two stay
    // apart.
    if (!ok)
        return std::nullopt;
    return answer;
}

QStringList QtPrompt::openFiles(const OpenFilesRequest &request)
{
    return OpenFilesDialog(m_parent, request);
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
