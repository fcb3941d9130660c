#include "convert/batch_run.h"

#include "common/app_title.h"
#include "common/error_report.h"
#include "common/events.h"
#include "common/paths.h"
#include "convert/page_export.h"
#include "convert/run_stems.h"
#include "convert/word_guard.h"

#include <QScopedValueRollback>

namespace folivane {

namespace {
const QString kTag = QStringLiteral("in Folivane2021/08/31.Form1.PushButton2_Click ");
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
    proc.step(102, [&] { m_runInProgress = true; });
    proc.step(104, [&] { ProcessPendingEvents(); });

    // Each refusal ends the run quietly at its last step, which always releases the run.
    [&] {
        if (proc.test(106, [&] { return m_host.entryCount() == 0; })) {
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
        qint64 bound = 0;
        QString currentPath;
        proc.step(118, [&] { bound = m_host.entryCount(); });
        for (qint64 i = 1; i <= bound; ++i) {
            proc.step(120, [&] { ProcessPendingEvents(); });
            proc.step(122, [&] { m_host.setPointer(PointerCode::Hourglass); });
            proc.step(124, [&] { m_host.setProgressValue(static_cast<double>(i) / m_host.entryCount() * 100.0); });
            proc.step(126, [&] { currentPath = m_host.entryText(static_cast<int>(i)); });
            proc.step(128, [&] { m_host.setProgressCaption(QStringLiteral("Processing: ") + FileNameOf(currentPath)); });
            proc.step(130, [&] { ProcessPendingEvents(); });
            proc.step(132, [&] { SaveDocAsPNG(m_host, currentPath); });
        }
        proc.step(138, [&] { m_host.setPointer(PointerCode::Default); });
        proc.step(140, [&] { m_host.setProgressValue(0); });
        proc.step(142, [&] { m_host.setProgressCaption(QStringLiteral("Progress Bar")); });
        proc.step(150, [&] { prompt.message(QStringLiteral("Done."), title); });
    }();

    proc.step(156, [&] { m_runInProgress = false; });
}

} // namespace folivane
