/*
 * Builds the add-files dialog and turns the chosen files into list entries. PushButton1_Click runs
 * each action as a numbered step of one Procedure: it asks with AddFilesDialogTitle and
 * AddFilesDialogFilters, refuses a selection whose text SelectionTextLength finds too long, and
 * appends the files in dialog order. QtFileDialogFilters rewrites the same filter strings for
 * QFileDialog.
 */
#include "filelist/add_files.h"

#include "common/app_title.h"
#include "common/error_report.h"
#include "common/paths.h"
#include "filelist/document_types.h"
#include "filelist/file_list_view.h"

#include <QRegularExpression>

namespace folivane {

namespace {

const QString kAddFilesTag = QStringLiteral("in Folivane2021/08/31.Form1.PushButton1_Click ");

// The folder part of a multiple selection: no final "/" except for the root itself.
QString SelectionFolderOf(const QString &path)
{
    const QString folder = FolderOf(path);
    // Only the last character is dropped, so when FolderOf gives "/data/in/" this is "/data/in",
    // while a lone "/" is kept whole.
    return folder.size() > 1 ? folder.chopped(1) : folder;
}

} // namespace

QString AddFilesDialogTitle()
{
    return QStringLiteral("Add File(s) - Use Ctrl & Shift to select multiple files");
}

QStringList AddFilesDialogFilters()
{
    QStringList patterns;
    for (const char *extension : kDocumentExtensions)
        patterns << QStringLiteral("*.") + QString::fromLatin1(extension);
    // Every type first: a first filter of Word's alone hid .odt and .rtf documents.
    return {QStringLiteral("All Documents (%1)").arg(patterns.join(u' ')), QStringLiteral("Word Documents (*.do*)"),
            QStringLiteral("All Files (*.*)")};
}

qsizetype SelectionTextLength(const QStringList &paths)
{
    if (paths.isEmpty())
        return 0;
    if (paths.size() == 1)
        return paths.front().size();
    // For two or more files the folder is counted once, and each name adds one separator:
    // "/d/a.doc" and "/d/bb.doc" give 2 + 6 + 7 = 15.
    qsizetype length = SelectionFolderOf(paths.front()).size();
    for (const QString &path : paths)
        length += 1 + FileNameOf(path).size();
    return length;
}

QStringList QtFileDialogFilters(const QStringList &filters)
{
    // Captures the last parenthesized group when only blanks follow it. A filter without such a
    // group is passed through unchanged, and blanks after the ")" are not kept.
    static const QRegularExpression patternsAtEnd(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    QStringList mapped;
    for (const QString &filter : filters) {
        const auto match = patternsAtEnd.match(filter);
        if (!match.hasMatch()) {
            mapped.append(filter);
            continue;
        }
        // Runs of blanks between patterns collapse, since empty parts are skipped and the rest are
        // rejoined with one space.
        QStringList patterns = match.captured(1).split(u' ', Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            if (pattern == u"*.*") {
                pattern = QStringLiteral("*");
                continue;
            }
            // The dialog matches names case-sensitively here; "*.do*" must also show X.DOC.
            QString anyCase;
            // Each cased letter becomes a two-letter class, so "*.do*" turns into "*.[dD][oO]*".
            // Digits, dots, "*" and letters without case stay as they are.
            for (const QChar c : std::as_const(pattern))
                anyCase += c.isLetter() && c.toLower() != c.toUpper()
                    ? QStringLiteral("[%1%2]").arg(c.toLower(), c.toUpper())
                    : QString(c);
            pattern = anyCase;
        }
        mapped.append(filter.left(match.capturedStart(0)) + u'(' + patterns.join(u' ') + u')');
    }
    return mapped;
}

void PushButton1_Click(Prompt &prompt, FileListView &list)
{
    Procedure proc(prompt, kAddFilesTag);
    bool ended = false;
    // A selection too large for the dialog gets its own message instead of the failure report,
    // and nothing more happens.
    const auto tooManyFiles = [&](const std::exception &e) {
        // Any exception that is not a Failure with kTooManyFilesError returns false and leaves
        // ended unset.
        const auto *failure = dynamic_cast<const Failure *>(&e);
        if (!failure || failure->code() != kTooManyFilesError)
            return false;
        prompt.message(QStringLiteral("You've selected too many files to add.\r\r"
                                      "Please try adding via the \"Add All\" button."),
                       ApplicationTitle(), Prompt::Icon::None);
        ended = true;
        return true;
    };
    const auto step = [&](int number, const std::function<void()> &operation) {
        proc.stepOr(number, operation, tooManyFiles);
        // Tells the caller whether to go on: once the too-many-files message has been shown, every
        // step returns false.
        return !ended;
    };

    Prompt::OpenFilesRequest request;
    QStringList chosen;
    if (!step(100, [&] { chosen.clear(); }) || !step(104, [&] { request.title = AddFilesDialogTitle(); })
        || !step(106, [&] { request.filters = AddFilesDialogFilters(); }))
        return;
    if (!step(108, [&] {
            chosen = prompt.openFiles(request);
            // Above 30000 characters the selection is refused; chosen is emptied before the throw,
            // so none of it is added.
            if (SelectionTextLength(chosen) > kLargestSelectionText) {
                chosen.clear();
                throw Failure(QStringLiteral("The selected file names do not fit the dialog's result."),
                              kTooManyFilesError);
            }
        }))
        return;
    // An empty selection ends here with nothing added.
    if (proc.test(110, [&] { return chosen.isEmpty(); }))
        return;

    if (proc.test(114, [&] { return chosen.size() == 1; })) {
        // One file comes back exactly as the dialog gave it.
        QString path;
        step(116, [&] { path = chosen.front(); });
        step(118, [&] { list.addEntry(path); });
        return;
    }
    if (!proc.test(120, [&] { return chosen.size() >= 2; }))
        return;
    for (const QString &chosenPath : std::as_const(chosen)) {
        QString path;
        step(128, [&] { path = SelectionFolderOf(chosenPath) + kSeparator + FileNameOf(chosenPath); });
        // The root folder already ends in "/"; joining must not double it.
        step(130, [&] { path = NormalizeSlashes(path); });
        step(132, [&] { list.addEntry(path); });
    }
}

} // namespace folivane
