#include "run/batch_run.h"

#include "common/app_title.h"
#include "common/error_report.h"
#include "common/events.h"
#include "common/paths.h"
#include "run/output_folder.h"
#include "run/page_export.h"
#include "run/run_session.h"
#include "run/folder_locks.h"
#include "run/run_stems.h"
#include "run/run_summary.h"
#include "word/word.h"
#include "word/word_guard.h"

#include <QHash>
#include <QStringList>
#include <QScopedValueRollback>

namespace folivane {

namespace {

const QString kTag = QStringLiteral("in Folivane2021/08/31.Form1.PushButton2_Click ");

// The list as it stands now. The run works from this copy: the window stays usable during a
// run, and an entry moved, added or removed meanwhile belongs to the next run.
// The first document after position i that is not already known to be refused (its images would
// take the names an earlier document of the run wrote under), or the empty text.
QString NextToOpen(RunHost &host, const RunStems &stems, const QStringList &entries, qsizetype i)
{
    for (qsizetype j = i + 1; j < entries.size(); ++j) {
        const QString path = AbsolutePath(entries.at(j));
        const QString stem = OutputStem(path, host.option1Selected(), host.option2Selected(), host.outputFolderText());
        if (stems.earlierDocument(stem, path).isEmpty())
            return path;
    }
    return {};
}

// The folder a document's page images go to beside it, without a trailing "/" (the root is "/").
QString SourceFolder(const QString &path)
{
    QString folder = FolderOf(AbsolutePath(path));
    if (folder.size() > 1)
        folder.chop(1);
    return folder;
}

QStringList ListEntries(RunHost &host)
{
    QStringList entries;
    const int count = host.entryCount();
    for (int position = 1; position <= count; ++position)
        entries << host.entryText(position);
    return entries;
}

// Files the outcome of one document and gives its state for the list: a document stopped in its
// middle loses the pages it wrote, so that no set of pages looks complete when it is not.
DocumentState Record(RunOutcome &outcome, const QString &path, const ExportResult &result, bool stopRequested,
                     const QStringList &failures)
{
    using Kind = DocumentState::Kind;
    // Stopped in its middle, or before its pages were counted (while it was opened).
    if (stopRequested && (result.pagesWritten < result.pageCount || (result.pageCount == 0 && result.failuresReported == 0))) {
        for (const QString &file : result.files)
            DeleteFileQuietly(file);
        outcome.stopped = RunOutcome::Stopped{path, result.pagesWritten, result.pageCount};
        return {Kind::Stopped, result.pagesWritten, result.pageCount, 0, {}};
    }
    outcome.notePages(result.files);
    outcome.pagesWritten += result.pagesWritten;
    if (const QString links = LinksLeftOutWarning(path, result.linksLeftOut); !links.isEmpty())
        outcome.warnings << links;
    if (const QString read = ReadWarningOf(path, result.readWarning); !read.isEmpty())
        outcome.warnings << read;
    if (result.failuresReported > 0 || result.pagesWritten == 0) {
        // No page and no word about it still counts as a failure: a run never ends in silence.
        outcome.failed << (failures.isEmpty() ? path : path + QStringLiteral(": ") + failures.first());
        if (!failures.isEmpty())
            outcome.failedReasons.insert(FileNameOf(path) + QStringLiteral(": ") + failures.first());
        return {Kind::Failed, 0, result.pageCount, result.pagesWritten, failures.join(u'\n')};
    }
    outcome.converted << path;
    return {Kind::Written, 0, result.pageCount, result.pagesWritten, {}};
}

} // namespace

bool BatchRun::WordOpenCancels()
{
    // The user's own office is never touched: once they chose to go on, this program does not
    // ask again.
    if (m_goOnWithOfficeOpen || !IsWordRunning())
        return false;
    m_goOnWithOfficeOpen = !folivane::WordOpenCancels(m_host.prompt(), m_settings);
    return !m_goOnWithOfficeOpen;
}

void BatchRun::requestStop()
{
    if (!m_session)
        return;
    m_session->requestStop();
    word::AbandonEngineWork(true); // a page or an open in hand is not waited for
}

QString BatchRun::currentDocument() const
{
    return m_session ? m_session->currentDocument() : QString();
}

void BatchRun::PushButton2_Click()
{
    Procedure proc(m_host.prompt(), kTag);
    Prompt &prompt = m_host.prompt();
    const QString title = ApplicationTitle();

    bool ignore = false;
    proc.step(100, [&] { ignore = m_runInProgress; });
    if (ignore)
        return;
    QStringList entries;
    proc.step(102, [&] {
        m_runInProgress = true;
        entries = ListEntries(m_host);
        m_host.documentsTaken(static_cast<int>(entries.size()));
    });
    proc.step(104, [&] { ProcessPendingEvents(); });

    // Each refusal ends the run quietly at its last step, which always releases the run.
    [&] {
        if (proc.test(106, [&] { return entries.isEmpty(); })) {
            proc.step(154, [&] { prompt.message(QStringLiteral("No files added."), title); });
            return;
        }
        if (proc.test(108, [&] { return !m_host.option2Selected() && !IsFolder(m_host.outputFolderText()); })) {
            proc.step(152, [&] { prompt.message(QStringLiteral("Folder does not exist. Please select another folder."), title); });
            return;
        }
        if (proc.test(110, [&] { return WordOpenCancels(); }))
            return;
        proc.step(112, [&] { m_host.setPointer(PointerCode::Hourglass); });

        RunSession session(m_host);
        RunStems stems; // what this run's documents have written, for the export to consult
        session.runStems = &stems;
        FolderLocks locks; // the folders written into, held until the run ends
        session.folderLocks = &locks;
        session.enginePool = m_host.enginePool;
        const QScopedValueRollback<RunSession *> current(m_session, &session);
        m_host.runningChanged(true);
        for (int place = 1; place <= entries.size(); ++place)
            m_host.documentState(place, {});
        RunOutcome outcome;
        // Source folders found unwritable in this run, with why: read-only samples gave one box
        // per document for one cause; their folder is shown once, its other documents listed.
        QHash<QString, QString> unwritableBeside;
        qsizetype bound = 0;
        QString currentPath;
        proc.step(118, [&] { bound = entries.size(); });
        for (qsizetype i = 0; i < bound; ++i) {
            proc.step(120, [&] { ProcessPendingEvents(); });
            if (session.stopRequested()) {
                outcome.notStarted = static_cast<int>(bound - i);
                break;
            }
            proc.step(122, [&] { m_host.setPointer(PointerCode::Hourglass); });
            // The run's one output folder gone or read-only: one report for the run, not one per document.
            QString unwritable;
            proc.step(125, [&] {
                if (!session.option2Selected()) {
                    unwritable = OutputFolderProblem(session.outputFolderText());
                    if (unwritable.isEmpty())
                        unwritable = locks.hold(session.outputFolderText());
                }
                if (!unwritable.isEmpty())
                    throw Failure(QStringLiteral("Cannot write the page images into %1: %2. The run stops; %3 of %4 document(s) were not converted.")
                                      .arg(session.outputFolderText(), unwritable).arg(bound - i).arg(bound));
            });
            if (!unwritable.isEmpty()) {
                outcome.notStarted = static_cast<int>(bound - i);
                break;
            }
            proc.step(126, [&] { currentPath = entries.at(i); });
            proc.step(128, [&] { m_host.documentStarted(currentPath, static_cast<int>(i + 1), static_cast<int>(bound)); });
            proc.step(130, [&] { ProcessPendingEvents(); });
            proc.step(132, [&] {
                // While this document is converted, the next one is loaded by a second worker.
                if (!session.stopRequested())
                    word::ExpectNextDocument(NextToOpen(session, stems, entries, i), m_host.enginePool);
                const int place = static_cast<int>(i + 1);
                session.beginDocument(currentPath, place);
                const QString besideFolder = session.option2Selected() ? SourceFolder(currentPath) : QString();
                if (const auto known = unwritableBeside.constFind(besideFolder); known != unwritableBeside.cend()) {
                    word::DocumentWillNotBeOpened(AbsolutePath(currentPath), m_host.enginePool);
                    session.noteUnshownFailure(QStringLiteral("Not converted: the page images cannot be written into %1: %2.")
                                                   .arg(besideFolder, known.value()));
                    session.documentFinished(currentPath, 0, 0);
                    ExportResult skipped;
                    skipped.failuresReported = 1;
                    m_host.documentState(place, Record(outcome, currentPath, skipped, false, session.documentFailures()));
                    session.beginDocument(QString());
                    return;
                }
                m_host.documentState(place, DocumentState::converting(0, 0));
                const ExportResult result = SaveDocAsPNG(session, currentPath);
                if (!besideFolder.isEmpty() && result.pagesWritten == 0 && result.failuresReported > 0)
                    if (const QString problem = OutputFolderProblem(besideFolder); !problem.isEmpty())
                        unwritableBeside.insert(besideFolder, problem);
                m_host.documentState(place, Record(outcome, currentPath, result, session.stopRequested(), session.documentFailures()));
                session.beginDocument(QString());
            });
        }
        word::AbandonEngineWork(false);
        word::ExpectNextDocument(QString(), m_host.enginePool);
        for (qsizetype place = bound - outcome.notStarted + 1; place <= bound; ++place)
            m_host.documentState(static_cast<int>(place), {DocumentState::Kind::NotStarted});
        outcome.unshownFailures = session.unshownFailures();
        m_host.runningChanged(false);
        proc.step(138, [&] { m_host.setPointer(PointerCode::Default); });
        proc.step(140, [&] { m_host.runEnded(); });
        proc.step(150, [&] {
            ShowRunEnding(prompt, outcome, title);
        });
    }();

    proc.step(156, [&] { m_runInProgress = false; });
}

} // namespace folivane
