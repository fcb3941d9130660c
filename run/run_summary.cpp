/*
 * Builds the message that ends a batch run from its RunOutcome and shows it with an offer to open
 * the folder of the page images. notePages gathers folders as pages are kept, RunSummary words the
 * totals, a stop, the failed documents, the unshown failures and the warnings, and ShowRunEnding
 * puts that text in a box and opens the folder only if the user asks.
 */
#include "run/run_summary.h"

#include "common/paths.h"
#include "common/prompt.h"

#include <QDir>
#include <QUrl>


namespace folivane {

namespace {

// Long lists are cut: the box must still fit on the screen.
constexpr qsizetype kListed = 15;

// One takes the singular: 1 gives "1 document", while 0 or 3 take the plural.
QString Documents(qsizetype n)
{
    return QString::number(n) + (n == 1 ? QStringLiteral(" document") : QStringLiteral(" documents"));
}

QString Listed(const QString &heading, const QStringList &lines)
{
    // Each list starts after a blank line.
    QString text = QStringLiteral("\r\n\r\n") + heading;
    for (qsizetype i = 0; i < lines.size() && i < kListed; ++i)
        text += QStringLiteral("\r\n") + lines[i];
    // With 20 lines, the first 15 are shown and then "... and 5 more".
    if (lines.size() > kListed)
        text += QStringLiteral("\r\n... and %1 more").arg(lines.size() - kListed);
    return text;
}

} // namespace

void RunOutcome::notePages(const QStringList &files)
{
    // Whether there is one folder or several is all that is asked.
    for (const QString &file : files) {
        // Stops once a second folder is known: more folders change nothing, as pagesFolder only
        // tells one folder from several.
        if (pageFolders.size() > 1)
            return;
        const QString folder = FolderOf(file);
        if (!pageFolders.contains(folder))
            pageFolders << folder;
    }
}

void ShowRunEnding(Prompt &prompt, const RunOutcome &outcome, const QString &title)
{
    const QString folder = outcome.pagesFolder();
    const Prompt::Icon icon = outcome.allConverted() ? Prompt::Icon::None : Prompt::Icon::Warning;
    // False means the user did not choose to open the folder, and nothing more is done.
    if (!prompt.messageOfferingFolder(RunSummary(outcome), title, icon, folder))
        return;
    // When no file manager opens it, a message still names the folder so the images can be found.
    if (!prompt.openExternally(QUrl::fromLocalFile(folder)))
        prompt.message(QStringLiteral("The folder could not be opened: no file manager is available to show it.")
                           + QStringLiteral("\r\n\r\n") + QStringLiteral("The page images are in ") + folder,
                       title);
}

QString RunSummary(const RunOutcome &outcome)
{
    const QString warnings = outcome.warnings.isEmpty() ? QString() : Listed(QStringLiteral("Warnings:"), outcome.warnings);
    if (outcome.allConverted()) {
        const QString folder = outcome.pagesFolder();
        // pagesFolder is empty both for several folders and for no pages, and both read as beside
        // their documents; 1 page in out gives "1 page image written in out."
        const QString where = folder.isEmpty() ? QStringLiteral("beside their documents") : QStringLiteral("in ") + QDir::cleanPath(folder);
        return QStringLiteral("Done.") + QStringLiteral("\r\n\r\n%1 page image%2 written %3.")
                                            .arg(outcome.pagesWritten).arg(outcome.pagesWritten == 1 ? QString() : QStringLiteral("s"), where)
            + warnings;
    }
    // Documents left unstarted make the run read as stopped, even without a document stopped
    // midway.
    QString text = outcome.stopped || outcome.notStarted > 0 ? QStringLiteral("Stopped: ")
                                                             : QStringLiteral("Finished with errors: ");
    text += Documents(outcome.converted.size()) + QStringLiteral(" converted, ") + QString::number(outcome.failed.size())
        + QStringLiteral(" failed");
    if (outcome.notStarted > 0)
        text += QStringLiteral(", ") + Documents(outcome.notStarted) + QStringLiteral(" not started");
    text += u'.';
    if (outcome.stopped) {
        const RunOutcome::Stopped &s = *outcome.stopped;
        // A page count of 0 means the stop came while the document was being opened, before any
        // page was written.
        if (s.pageCount == 0)
            text += QStringLiteral("\r\n%1 was stopped while it was being opened; no page image of it was written.").arg(FileNameOf(s.path));
        else
            text += QStringLiteral("\r\n%1 was stopped after page %2 of %3; its page images of this run were removed.")
                        .arg(FileNameOf(s.path)).arg(s.pagesDone).arg(s.pageCount);
    }
    if (!outcome.failed.isEmpty())
        text += Listed(QStringLiteral("Failed:"), outcome.failed);
    // A failure already given as a failed document's reason is not listed twice.
    QStringList unshown;
    // failedReasons has the same "name: words" form as the unshown failures, so a failed
    // document's reason is dropped here by exact text.
    for (const QString &failure : outcome.unshownFailures)
        if (!outcome.failedReasons.contains(failure))
            unshown << failure;
    if (!unshown.isEmpty())
        text += Listed(QStringLiteral("Errors not shown during the run:"), unshown);
    return text + warnings;
}

} // namespace folivane
