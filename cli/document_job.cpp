/*
 * Converts one document of a command-line run on the calling thread and gathers everything it
 * would print into a DocumentOutcome. DocumentHost presents the document to SaveDocAsPNG as a
 * one-entry list, passing on the settings' conversion options, engine pool and folder locks, and
 * routes messages to KeptPrompt, which stores them and answers every question with no. After the
 * export, warnings about linked pictures and reading are added. When all pages were written,
 * leftover images past the last page are listed and, if asked, removed.
 */
#include "cli/document_job.h"

#include "cli/stderr_prompt.h"
#include "common/error_report.h"
#include "common/failure.h"
#include "common/line_breaks.h"
#include "run/run_host.h"
#include "run/run_stems.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

namespace folivane {

namespace {

// Keeps what the conversion says instead of printing it; nothing is asked.
class KeptPrompt : public StderrPrompt {
public:
    // Every message is kept as it is shown; those titled as error reports are also kept, with
    // newlines, as failures.
    void message(const QString &text, const QString &title, Icon) override
    {
        shownLines << shown(text, title);
        if (title == kErrorReportTitle)
            failures << WithNewlines(text);
    }
    bool askYesNo(const QString &text, const QString &) override
    {
        // The question is kept with the answer given, so the printed output shows what was chosen.
        shownLines << text + QStringLiteral(" [no]");
        return false;
    }

    QStringList shownLines;
    QStringList failures;
};

// One document's view of the run: a list of one entry and the command line's choices.
class DocumentHost : public RunHost {
public:
    DocumentHost(const DocumentTask &task, const ConversionSettings &settings) : m_task(task), m_settings(settings)
    {
        enginePool = settings.engines;
        folderLocks = settings.folderLocks;
    }

    int entryCount() override { return 1; }
    QString entryText(int position) override
    {
        // Only position 1 exists, since entryCount is 1; any other position throws.
        if (position != 1)
            throw Failure(QStringLiteral("There is no document %1 in the list.").arg(position));
        return m_task.document.path;
    }
    ConversionOptions conversionOptions() override { return m_settings.conversion; }
    void pageDone(const QString &, int, int) override
    {
        // pageDone may be empty, so it is called only when set.
        if (m_settings.pageDone)
            m_settings.pageDone();
    }
    PointerCode pointer() const override { return m_pointer; }
    void setPointer(PointerCode code) override { m_pointer = code; }
    Prompt &prompt() override { return kept; }

    KeptPrompt kept;

private:
    const DocumentTask &m_task;
    const ConversionSettings &m_settings;
    PointerCode m_pointer = PointerCode::Default;
};

// The images stem_N.png, stem_N+1.png, ... from the first page past the end on, while they exist:
// what an older, longer version of the document left.
QStringList PagesFrom(const QString &stem, int first)
{
    QStringList found;
    for (int page = first;; ++page) {
        const QString path = stem + QStringLiteral("_%1.png").arg(page);
        // The first missing number ends the search, so a gap hides any images after it.
        if (!QFileInfo::exists(path))
            return found;
        found << path;
    }
}

} // namespace

DocumentOutcome ConvertDocument(const DocumentTask &task, const ConversionSettings &settings)
{
    QElapsedTimer clock;
    clock.start();
    DocumentHost host(task, settings);
    // The stems were decided in list order before the conversion started; the export itself
    // refuses a document whose stem an earlier one wrote under.
    RunStems earlier;
    // Only when an earlier document claimed this stem is the host given a RunStems recording that
    // claim, so the export refuses this one.
    if (!task.refusedBy.isEmpty()) {
        earlier.recordWritten(task.stem, task.refusedBy);
        host.runStems = &earlier;
    }
    DocumentOutcome outcome;
    if (settings.identify)
        outcome.identity = IdentifyDocument(task.document.path, true);
    outcome.result = SaveDocAsPNG(host, task.document.path);
    if (const QString links = LinksLeftOutWarning(task.document.path, outcome.result.linksLeftOut); !links.isEmpty()) {
        outcome.warnings << links;
        host.kept.shownLines << links + QStringLiteral(" (--follow-links loads those on this machine).");
    }
    if (const QString read = ReadWarningOf(task.document.path, outcome.result.readWarning); !read.isEmpty()) {
        outcome.warnings << read;
        host.kept.shownLines << read;
    }
    // Stale pages are looked for only after a full export, with all pages requested and every page
    // written, so pageCount marks the real end. For example, with 5 pages written of 5, the search
    // starts at stem_6.png.
    if (settings.conversion.pages.isAll() && outcome.result.pagesWritten > 0 && outcome.result.pagesWritten == outcome.result.pageCount) {
        outcome.stale = PagesFrom(task.stem, outcome.result.pageCount + 1);
        if (!outcome.stale.isEmpty() && settings.replaceStale) {
            // Pages that could not be removed stay in stale, so the next message lists them.
            QStringList kept;
            for (const QString &page : std::as_const(outcome.stale))
                if (!QFile::remove(page))
                    kept << page;
            host.kept.shownLines << QStringLiteral("%1: removed %2 image(s) of pages past its end, left by an older version.")
                                        .arg(task.document.path).arg(outcome.stale.size() - kept.size());
            outcome.stale = kept;
        }
        if (!outcome.stale.isEmpty())
            host.kept.shownLines << QStringLiteral("%1: %2 image(s) of pages past its end, left by an older version, are "
                                                   "still there: %3 (--replace-stale removes them).")
                                        .arg(task.document.path)
                                        .arg(outcome.stale.size())
                                        .arg(outcome.stale.size() == 1 ? outcome.stale.front()
                                                                       : outcome.stale.front() + QStringLiteral(" to ") + outcome.stale.back());
    }
    outcome.shown = std::move(host.kept.shownLines);
    outcome.failures = std::move(host.kept.failures);
    // nsecsElapsed counts nanoseconds; dividing by 1e9 gives seconds with a fraction.
    outcome.seconds = clock.nsecsElapsed() / 1e9;
    return outcome;
}

} // namespace folivane
