#include "cli/cli_run.h"

#include "cli/document_job.h"
#include "cli/document_source.h"
#include "run/interrupt.h"
#include "cli/ordered_jobs.h"
#include "cli/progress_line.h"
#include "cli/report.h"
#include "cli/resume_list.h"
#include "cli/shown_text.h"
#include "cli/stderr_prompt.h"
#include "common/events.h"
#include "common/stage_times.h"
#include "run/folder_locks.h"
#include "run/output_folder.h"
#include "run/run_stems.h"
#include "run/shutdown.h"
#include "word/word.h"
#include "word/word_guard.h"

#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <deque>
#include <unordered_set>

namespace folivane {

namespace {

using Jobs = OrderedJobs<DocumentTask, DocumentOutcome>;

// Ends the program as closing the window does, with the usual status for the signal.
[[noreturn]] void EndInterrupted(const std::vector<DocumentTask> &converting, int signalNumber)
{
    const QString signal = SignalName(signalNumber);
    QStringList documents;
    for (const DocumentTask &task : converting)
        documents << ShownName(task.document.path);
    StderrPrompt::print(documents.isEmpty()
                            ? QStringLiteral("folivane-cli: interrupted by %1; no document was being converted.").arg(signal)
                            : QStringLiteral("folivane-cli: interrupted by %1 while converting %2. Its pages written so far "
                                             "are kept; the unfinished ones are removed.")
                                  .arg(signal, documents.join(QStringLiteral(", "))));
    EndProgramNow(128 + signalNumber);
}

bool SameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    return fa.exists() && fb.exists() && fa.canonicalFilePath() == fb.canonicalFilePath();
}

// One run of the command line: the list, read as it is needed, through the shard and resume
// filters and the stem claims, converted on the jobs, and told about in list order.
class CommandLineRun {
public:
    CommandLineRun(const CliOptions &options, DocumentSource &source, const ResumeList *resumed, ReportWriter *report,
                   FolderLocks &locks)
        : m_options(options), m_source(source), m_resumed(resumed), m_report(report)
    {
        m_settings.folderLocks = &locks;
        m_settings.conversion = options.conversion;
        m_settings.engines = word::CreateWorkerPool(options.conversion);
        m_settings.pageDone = [this] { m_progress.pageDone(); };
        m_settings.identify = !options.reportFile.isEmpty();
        m_settings.replaceStale = options.replaceStale;
    }

    int exec()
    {
        if (IsWordRunning())
            StderrPrompt::print(QStringLiteral("Note: another LibreOffice is running; Folivane uses its own engine and leaves it alone."));
        // A list of arguments alone is in memory anyway: counted first, the progress says "of N".
        if (m_options.listFile.isEmpty()) {
            ListedDocument document;
            while (nextWanted(document) == DocumentSource::Pull::Document)
                m_counted.push_back(document);
            m_total = static_cast<qint64>(m_counted.size());
        }
        m_progress.setTotal(m_total);

        Jobs jobs(m_options.jobs, static_cast<std::size_t>(m_options.jobs) * 16);
        const InterruptWatch interrupts([&jobs](int signalNumber) { EndInterrupted(jobs.running(), signalNumber); });
        jobs.run([this](DocumentTask &task) { return next(task); },
                 [this](const DocumentTask &task) {
                     if (outputFolderGone()) {
                         DocumentOutcome skipped;
                         skipped.notStarted = true;
                         return skipped;
                     }
                     return ConvertDocument(task, m_settings);
                 },
                 [this](const DocumentTask &task, DocumentOutcome &outcome) { done(task, outcome); });
        word::ShutdownEngines();
        return summary();
    }

private:
    // The next document of this shard that the earlier report does not list as done.
    DocumentSource::Pull nextWanted(ListedDocument &document)
    {
        for (int looked = 0;; ++looked) {
            const DocumentSource::Pull pull = m_source.next(document);
            if (pull != DocumentSource::Pull::Document)
                return pull;
            ++m_listed;
            // A second mention of a document would convert it again at the same time, into the
            // same names: one conversion's clean-up could remove the other's pages. Sharded by
            // output name: documents that would take the same names meet in one run, where the
            // later one is refused.
            if (!m_seen.insert(PathDigest::Of(document.key)).second) {
                StderrPrompt::print(QStringLiteral("folivane-cli: %1 is listed more than once; it was converted once.")
                                        .arg(ShownName(document.path)));
            } else if (m_options.shard && !m_options.shard->holds(Shard::Key(stemOf(document), m_options.beside()))) {
                ++m_otherShards;
            } else if (m_resumed && m_resumed->done(document.key)) {
                ++m_skipped;
                // Its images are this batch's: a later document may not take their names.
                const QString stem = stemOf(document);
                if (m_claims.ask(stem, document.key, nullptr) == RunStems::Verdict::Free) {
                    m_claims.claim(stem, document.key);
                    m_claims.settle(stem, true);
                }
            } else {
                return pull;
            }
            // A long stretch of other shards' documents still lets a signal through.
            if (looked % 1024 == 1023)
                ProcessPendingEvents();
        }
    }

    QString stemOf(const ListedDocument &document) const
    {
        return QDir::cleanPath(OutputStem(document.path, !m_options.beside(), m_options.beside(), m_options.conversion.outputFolder));
    }

    Jobs::Pull next(DocumentTask &task)
    {
        if (!m_held) {
            ListedDocument document;
            if (m_total >= 0) {
                if (m_counted.empty())
                    return Jobs::Pull::End;
                document = std::move(m_counted.front());
                m_counted.pop_front();
            } else {
                switch (nextWanted(document)) {
                case DocumentSource::Pull::Later: return Jobs::Pull::Later;
                case DocumentSource::Pull::End: return Jobs::Pull::End;
                case DocumentSource::Pull::Document: break;
                }
            }
            m_held = std::move(document);
        }
        if (outputFolderLost())
            return Jobs::Pull::End;
        // Whose images a stem holds is decided in list order: a document whose stem an earlier
        // one is still converting under waits for that one's outcome.
        const QString stem = stemOf(*m_held);
        QString earlier;
        switch (m_claims.ask(stem, m_held->key, &earlier)) {
        case RunStems::Verdict::Wait: return Jobs::Pull::Later;
        case RunStems::Verdict::Taken: task.refusedBy = earlier; break;
        case RunStems::Verdict::Free: m_claims.claim(stem, m_held->key); break;
        }
        task.document = std::move(*m_held);
        task.stem = stem;
        m_held.reset();
        return Jobs::Pull::Take;
    }

    // From the jobs' threads: documents taken ahead of their turn are not started once the run's
    // one output folder is gone; the run stops with one message instead of one failure each.
    bool outputFolderGone()
    {
        if (m_options.beside())
            return false;
        if (!m_outputGone.load() && !OutputFolderProblem(m_options.conversion.outputFolder).isEmpty())
            m_outputGone = true;
        return m_outputGone.load();
    }

    void done(const DocumentTask &task, const DocumentOutcome &outcome)
    {
        if (task.refusedBy.isEmpty())
            m_claims.settle(task.stem, outcome.result.pagesWritten > 0);
        if (outcome.notStarted) {
            outputFolderLost();
            return;
        }
        // The conversion's messages name the document as it is; a newline in it would pass for a line.
        const QString name = ShownName(task.document.path);
        for (QString line : outcome.shown)
            StderrPrompt::print(line.replace(task.document.path, name));
        ++m_finished;
        m_pages += outcome.result.pagesWritten;
        const bool ok = outcome.ok();
        ok ? ++m_converted : ++m_failed;
        m_progress.documentDone();
        const QString count = m_total >= 0 ? QStringLiteral("[%1/%2]").arg(m_finished).arg(m_total)
                                           : QStringLiteral("[%1]").arg(m_finished);
        // The live line stands for the converted documents' lines; failed ones are always named.
        if (!ok || (!m_options.quiet && !m_progress.live()))
            StderrPrompt::print(QStringLiteral("%1 %2: %3")
                                .arg(count, name,
                                     ok ? QStringLiteral("%1 page(s)").arg(outcome.result.pagesWritten)
                                        : QStringLiteral("FAILED (%1 page(s) written)").arg(outcome.result.pagesWritten)));
        if (m_report && !m_reportFailed) {
            DocumentRecord record;
            record.path = task.document.path;
            record.given = task.document.given;
            record.ok = ok;
            record.pages = outcome.result.pageCount;
            record.files = outcome.result.files;
            record.seconds = outcome.seconds;
            record.failures = outcome.failures;
            record.stale = outcome.stale;
            record.warnings = outcome.warnings;
            record.range = m_options.conversion.pages.isAll() ? QString() : m_options.conversion.pages.toString();
            record.dpi = m_options.conversion.dpi;
            record.box = BoxText(m_options.conversion.width, m_options.conversion.height);
            record.render = QString::fromLatin1(engine::RenderModeName(m_options.conversion.render));
            record.followLinks = m_options.conversion.followLinks;
            record.size = outcome.identity.size;
            record.modified = outcome.identity.modified;
            record.sha256 = outcome.identity.sha256;
            QString why;
            if (!m_report->write(record, &why)) {
                m_reportFailed = true;
                StderrPrompt::print(QStringLiteral("folivane-cli: the report %1 cannot be written any more: %2. The "
                                                   "conversion goes on.")
                                        .arg(m_options.reportFile, why));
            }
        }
    }

    // The run's one output folder is gone or cannot be written: said once, and the run ends.
    bool outputFolderLost()
    {
        if (m_options.beside() || !m_outputLost.isEmpty())
            return !m_outputLost.isEmpty();
        m_outputLost = OutputFolderProblem(m_options.conversion.outputFolder);
        if (m_outputLost.isEmpty() && m_outputGone.load())
            m_outputLost = QStringLiteral("it could not be written for a while");
        if (!m_outputLost.isEmpty())
            StderrPrompt::print(QStringLiteral("folivane-cli: the output folder %1 cannot be written (%2); the run stops, "
                                               "the documents after %3 converted or failed were not converted.")
                                    .arg(m_options.conversion.outputFolder, m_outputLost)
                                    .arg(m_finished));
        return !m_outputLost.isEmpty();
    }

    int summary()
    {
        m_progress.finish();
        const QString listError = m_source.error();
        if (!listError.isEmpty())
            StderrPrompt::print(QStringLiteral("folivane-cli: reading the list %1 stopped: %2. The documents after that "
                                               "point were not converted.")
                                    .arg(m_options.listFile, listError));
        if (m_listed == 0)
            StderrPrompt::print(QStringLiteral("No files added."));
        else if (m_outputLost.isEmpty())
            StderrPrompt::print(QStringLiteral("Done."));
        StderrPrompt::print(QStringLiteral("Converted %1 of %2 document(s), %3 failed, %4 page image(s) written.")
                                .arg(m_converted)
                                .arg(m_finished)
                                .arg(m_failed)
                                .arg(m_pages));
        if (m_skipped > 0)
            StderrPrompt::print(QStringLiteral("Skipped %1 document(s) that %2 lists as converted.").arg(m_skipped).arg(m_options.resumeFile));
        if (m_options.shard)
            StderrPrompt::print(QStringLiteral("Shard %1 of %2: %3 of the %4 listed document(s) belong to the other shards.")
                                    .arg(m_options.shard->index)
                                    .arg(m_options.shard->count)
                                    .arg(m_otherShards)
                                    .arg(m_listed));
        const qint64 leftOut = m_options.leftOut + m_source.leftOut();
        if (leftOut > 0)
            StderrPrompt::print(QStringLiteral("Left out %1 name(s) that are not valid UTF-8 text.").arg(leftOut));
        const QStringList empty = m_options.withoutDocuments + m_source.withoutDocuments();
        if (!empty.isEmpty()) {
            QStringList shown;
            for (const QString &folder : empty)
                shown << ShownName(folder);
            StderrPrompt::print(QStringLiteral("folivane-cli: no document was found in %1.").arg(shown.join(QStringLiteral(", "))));
        }
        if (!m_options.beside() && m_outputLost.isEmpty())
            StderrPrompt::print(QStringLiteral("Images are in %1").arg(QDir(m_options.conversion.outputFolder).absolutePath()));
        const bool whole = m_failed == 0 && listError.isEmpty() && !m_reportFailed && leftOut == 0 && empty.isEmpty()
            && m_outputLost.isEmpty();
        return whole ? 0 : 1;
    }

    const CliOptions &m_options;
    DocumentSource &m_source;
    const ResumeList *m_resumed;
    ReportWriter *m_report;
    ConversionSettings m_settings;
    RunStems m_claims;
    std::unordered_set<PathDigest, PathDigest::Hash> m_seen; // every document listed so far
    std::deque<ListedDocument> m_counted; // the arguments' documents, when counted first
    qint64 m_total = -1;                  // known when counted first
    std::optional<ListedDocument> m_held; // taken from the list, waiting for its stem's outcome
    qint64 m_listed = 0;
    qint64 m_otherShards = 0;
    qint64 m_skipped = 0;
    qint64 m_finished = 0;
    qint64 m_converted = 0;
    qint64 m_failed = 0;
    qint64 m_pages = 0;
    bool m_reportFailed = false;
    ProgressLine m_progress{!m_options.quiet};
    QString m_outputLost; // why the output folder cannot be written, once it cannot
    std::atomic<bool> m_outputGone{false};
};

} // namespace

int RunCommandLine(const CliOptions &options)
{
    // Every file the command line names is checked before the first document is converted.
    QString why;
    StderrPrompt prompt;
    DocumentSource source(options.documents, options.given, options.listFile, options.nullSeparated, prompt);
    if (!source.open(&why))
        return UsageError(QStringLiteral("--from: cannot read %1: %2.").arg(options.listFile, why));
    ResumeList resumed({true, options.beside(), options.conversion.outputFolder, options.conversion.pages.isAll() ? QString() : options.conversion.pages.toString(),
                        options.conversion.dpi, BoxText(options.conversion.width, options.conversion.height),
                        QString::fromLatin1(engine::RenderModeName(options.conversion.render)), options.conversion.followLinks});
    if (!options.resumeFile.isEmpty() && !resumed.read(options.resumeFile, &why))
        return UsageError(QStringLiteral("--resume: %1: %2.").arg(options.resumeFile, why));
    if (resumed.cutLines() > 0)
        StderrPrompt::print(QStringLiteral("folivane-cli: warning: %1 line(s) of %2 were cut short (a full disk or a stopped "
                                           "run); their documents are converted again.")
                                .arg(resumed.cutLines())
                                .arg(options.resumeFile));
    ReportWriter report;
    if (!options.reportFile.isEmpty()) {
        // The report is written from its start: it may not be a file this run reads.
        if (SameFile(options.reportFile, options.listFile))
            return UsageError(QStringLiteral("--report: %1 is the list given with --from; name another file.").arg(options.reportFile));
        for (const QString &document : options.documents)
            if (SameFile(options.reportFile, document))
                return UsageError(QStringLiteral("--report: %1 is a document to convert; name another file.").arg(options.reportFile));
        // Resuming into its own report adds to it, so that it stays the report of the whole batch.
        const bool append = !options.resumeFile.isEmpty() && SameFile(options.reportFile, options.resumeFile);
        if (!report.open(options.reportFile, append, &why))
            return UsageError(QStringLiteral("--report: cannot write %1: %2.").arg(options.reportFile, why));
    }
    if (!options.beside() && !QDir().mkpath(options.conversion.outputFolder)) {
        StderrPrompt::print(QStringLiteral("folivane-cli: cannot create the output folder %1.").arg(options.conversion.outputFolder));
        return 1;
    }
    FolderLocks locks(options.shard ? FolderLocks::Mode::Shard : FolderLocks::Mode::Alone); // held until the program ends
    QString problem = options.beside() ? QString() : OutputFolderProblem(options.conversion.outputFolder);
    if (problem.isEmpty() && !options.beside())
        problem = locks.hold(options.conversion.outputFolder);
    if (!problem.isEmpty()) {
        StderrPrompt::print(QStringLiteral("folivane-cli: the output folder %1 cannot be written (%2); nothing was converted.")
                                .arg(options.conversion.outputFolder, problem));
        return 1;
    }

    CommandLineRun run(options, source, options.resumeFile.isEmpty() ? nullptr : &resumed,
                       options.reportFile.isEmpty() ? nullptr : &report, locks);
    const int status = run.exec();
    if (StageTimesWanted())
        StderrPrompt::print(StageTimesSummary());
    return status;
}

} // namespace folivane
