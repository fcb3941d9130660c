#include "convert/batch_run.h"

#include "common/app_title.h"
#include "common/error_report.h"
#include "common/events.h"
#include "common/paths.h"
#include "convert/output_folder.h"
#include "convert/page_export.h"
#include "convert/run_stems.h"
#include "convert/word.h"
#include "convert/word_guard.h"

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

QStringList ListEntries(RunHost &host)
{
    QStringList entries;
    const int count = host.entryCount();
    for (int position = 1; position <= count; ++position)
        entries << host.entryText(position);
    return entries;
}

} // namespace

bool BatchRun::WordOpenCancels()
{
    return folivane::WordOpenCancels(m_host.prompt());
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

        RunStems stems; // what this run's documents have written, for the export to consult
        const QScopedValueRollback<RunStems *> runStems(m_host.runStems, &stems);
        qsizetype bound = 0;
        QString currentPath;
        proc.step(118, [&] { bound = entries.size(); });
        for (qsizetype i = 0; i < bound; ++i) {
            proc.step(120, [&] { ProcessPendingEvents(); });
            proc.step(122, [&] { m_host.setPointer(PointerCode::Hourglass); });
            // Each document owns an equal stretch of the bar and fills it page by page, so the
            // bar shows 100 only when the last page of the last document is done.
            proc.step(124, [&] {
                m_host.setDocumentStretch(100.0 * i / bound, 100.0 * (i + 1) / bound);
                m_host.setProgressValue(100.0 * i / bound);
            });
            // The run's one output folder gone or read-only: one report for the run, not one per document.
            QString unwritable;
            proc.step(125, [&] {
                unwritable = m_host.option2Selected() ? QString() : OutputFolderProblem(m_host.outputFolderText());
                if (!unwritable.isEmpty())
                    throw Failure(QStringLiteral("Cannot write the page images into %1: %2. The run stops; %3 of %4 document(s) were not converted.")
                                      .arg(m_host.outputFolderText(), unwritable).arg(bound - i).arg(bound));
            });
            if (!unwritable.isEmpty())
                break;
            proc.step(126, [&] { currentPath = entries.at(i); });
            proc.step(128, [&] { m_host.setProgressCaption(QStringLiteral("Processing: ") + FileNameOf(currentPath)); });
            proc.step(130, [&] { ProcessPendingEvents(); });
            proc.step(132, [&] {
                // While this document is converted, the next one is loaded by a second worker.
                word::ExpectNextDocument(NextToOpen(m_host, stems, entries, i), m_host.enginePool);
                SaveDocAsPNG(m_host, currentPath);
            });
        }
        word::ExpectNextDocument(QString(), m_host.enginePool);
        proc.step(138, [&] { m_host.setPointer(PointerCode::Default); });
        proc.step(140, [&] {
            m_host.setDocumentStretch(0, 100);
            m_host.setProgressValue(0);
        });
        proc.step(142, [&] { m_host.setProgressCaption(QStringLiteral("Progress Bar")); });
        proc.step(150, [&] { prompt.message(QStringLiteral("Done."), title); });
    }();

    proc.step(156, [&] { m_runInProgress = false; });
}

} // namespace folivane
