// Document-engine benchmark: worker start, document load, page render at 96 and 150 DPI and the
// worker's peak memory over the convertible documents of the corpus, through the automation
// object model exactly as the page export drives it.
//
//   engine_bench [CORPUS_DIR] [--render auto|tiles|print] [--documents-per-worker N] [--starts N] [--verbose]
//
// Needs the corpus: CORPUS_DIR, else $FOLIVANE_CORPUS_DIR, else the folder the build was configured
// with, holding corpus.tsv and the documents it lists. Without it the benchmark says so and exits with 2.
//
// Workers use profiles under a temporary folder, so the user's own engine profiles are left alone
// and the first start there shows what a new profile costs.

#include "common/failure.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"
#include "tests/support/corpus.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

using namespace folivane;
namespace w = folivane::word;

namespace {

using CorpusDocument = folivane::testing::CorpusEntry;

// The documents LibreOffice can open that are not deliberately broken.
std::vector<CorpusDocument> ConvertibleDocuments(const QString &corpus)
{
    std::vector<CorpusDocument> out;
    for (const CorpusDocument &entry : folivane::testing::CorpusEntries(corpus))
        if (entry.convertible())
            out.push_back(entry);
    return out;
}

double MillisecondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

struct Summary {
    std::size_t count = 0;
    double min = 0, median = 0, p90 = 0, max = 0, total = 0;
};

Summary Summarize(std::vector<double> values)
{
    Summary s;
    if (values.empty())
        return s;
    std::sort(values.begin(), values.end());
    const auto rank = [&](double q) {
        const auto i = static_cast<std::size_t>(std::ceil(q * static_cast<double>(values.size())));
        return values[std::clamp<std::size_t>(i, 1, values.size()) - 1];
    };
    s.count = values.size();
    s.min = values.front();
    s.median = rank(0.5);
    s.p90 = rank(0.9);
    s.max = values.back();
    for (double v : values)
        s.total += v;
    return s;
}

void PrintRow(const char *what, const std::vector<double> &values, const char *unit = "ms")
{
    const Summary s = Summarize(values);
    if (s.count == 0) {
        std::printf("%-36s %6s\n", what, "-");
        return;
    }
    std::printf("%-36s %6zu %9.1f %9.1f %9.1f %9.1f %s\n", what, s.count, s.min, s.median, s.p90, s.max, unit);
}

// One number of /proc/<pid>/status, in KiB; -1 when the process or the line is not there.
long StatusKiB(qint64 pid, const char *key)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n')) {
        if (line.startsWith(key)) {
            const QList<QByteArray> fields = line.mid(static_cast<qsizetype>(std::strlen(key))).simplified().split(' ');
            return fields.isEmpty() ? -1 : fields.front().toLong();
        }
    }
    return -1;
}

// Our own folivane-engine children, as the system sees them.
std::vector<qint64> EngineChildren()
{
    std::vector<qint64> out;
    const QByteArray self = QByteArray::number(static_cast<qint64>(::getpid()));
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (!status.open(QIODevice::ReadOnly))
            continue;
        QByteArray name;
        QByteArray parent;
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Name:"))
                name = line.mid(5).trimmed();
            else if (line.startsWith("PPid:"))
                parent = line.mid(5).trimmed();
        }
        if (name == "folivane-engine" && parent == self)
            out.push_back(pid);
    }
    return out;
}

// Worker start: the time CreateApplication takes when no warm worker waits, with a new profile
// (a new profiles folder each time) and with the profile the previous start left.
struct StartTimes {
    std::vector<double> fresh;
    std::vector<double> existing;
};

double TimedStart()
{
    std::unique_ptr<w::Application> app;
    const double ms = MillisecondsOf([&] { app = w::CreateApplication(); });
    app->quit();
    w::ShutdownEngines();
    return ms;
}

StartTimes MeasureStarts(const QString &profilesRoot, int rounds)
{
    w::EngineOptions options = w::CurrentEngineOptions();
    options.keepWorkerWarm = false;
    w::SetEngineOptions(options);
    StartTimes t;
    const auto useProfiles = [](const QString &folder) {
        w::EngineOptions o = w::CurrentEngineOptions();
        o.profilesFolder = folder;
        w::SetEngineOptions(o);
    };
    // Not timed: brings LibreOffice's libraries into the page cache, so that the first fresh start
    // does not also measure the disk.
    useProfiles(profilesRoot + QStringLiteral("/warm-up"));
    TimedStart();
    for (int i = 0; i < rounds; ++i) {
        useProfiles(profilesRoot + QStringLiteral("/fresh-%1").arg(i));
        t.fresh.push_back(TimedStart());
    }
    useProfiles(profilesRoot + QStringLiteral("/batch"));
    TimedStart(); // creates the profile the batch keeps using
    for (int i = 0; i < rounds; ++i)
        t.existing.push_back(TimedStart());
    return t;
}

struct BatchTimes {
    std::vector<double> open;
    std::vector<double> repaginate;
    std::vector<double> paragraphs; // read once per page pass, as the export does
    std::vector<double> text;
    std::vector<double> cut;
    std::vector<QString> failures;
    int pagesExpected = 0;
    int pagesCounted = 0;
    std::vector<QString> pageCountsDiffering; // against the corpus' LibreOffice page count
    std::vector<double> documents;            // whole document, open to close
    std::vector<QString> printed;             // documents drawn from the printed pages, and why
    int pagesDone = 0;
};

// Converts one document the way the page export does (without writing files) and times each step.
void ConvertOne(const QString &path, const CorpusDocument &doc, BatchTimes &t, bool verbose, int dpi, qint64 &workerPid)
{
    ConversionOptions options;
    options.dpi = dpi;
    std::unique_ptr<w::Application> app = w::CreateApplication({}, options);
    workerPid = w::testing::EnginePid(*app);
    double open = 0, repaginate = 0;
    std::vector<double> cuts;
    double slowestText = 0;
    int pages = 0;
    QElapsedTimer whole;
    whole.start();
    open = MillisecondsOf([&] { app->Documents().Open(path); });
    t.open.push_back(open);
    const qint64 beforePath = whole.nsecsElapsed();
    const QString renderPath = w::testing::RenderPathOf(*app);
    const qint64 pathTime = whole.nsecsElapsed() - beforePath; // not part of a conversion
    if (renderPath.startsWith(QStringLiteral("print")))
        t.printed.push_back(doc.file + QStringLiteral(" (") + renderPath + u')');
    repaginate = MillisecondsOf([&] { app->ActiveDocument().Repaginate(); });
    t.repaginate.push_back(repaginate);
    pages = app->ActiveDocument().BuiltInDocumentProperties(w::wdPropertyPages);
    t.pagesExpected += doc.loPages;
    t.pagesCounted += pages;
    if (pages != doc.loPages)
        t.pageCountsDiffering.push_back(QStringLiteral("%1: %2 pages, corpus %3").arg(doc.file).arg(pages).arg(doc.loPages));

    // The export reads the paragraphs once per pass.
    for (int i = 0; i < std::max(1, pages); ++i)
        t.paragraphs.push_back(MillisecondsOf([&] { app->ActiveDocument().Paragraphs(); }));
    int pass = 0;
    for (const w::CutPass &result : w::CutEveryPage(*app)) {
        ++pass;
        t.text.push_back(result.textMs);
        slowestText = std::max(slowestText, result.textMs);
        if (!result.selectedText)
            throw Failure(QStringLiteral("page %1 selected no text").arg(pass));
        if (result.picture.isNull())
            throw Failure(QStringLiteral("page %1 gave no picture").arg(pass));
        cuts.push_back(result.cutMs);
    }
    t.cut.insert(t.cut.end(), cuts.begin(), cuts.end());
    app->ActiveDocument().Close(w::wdDoNotSaveChanges);
    t.documents.push_back(static_cast<double>(whole.nsecsElapsed() - pathTime) / 1e6);
    t.pagesDone += pages;
    // Read before the quit: a worker that reached its document limit ends there.
    const long hwm = StatusKiB(workerPid, "VmHWM:");
    app->quit();
    if (verbose)
        std::printf("  %3d dpi  %-44.44s %4d pages  open %7.1f ms  layout %7.1f ms  cut median %6.1f ms  text max %6.1f ms  "
                    "worker %lld VmHWM %ld MiB  %s\n",
                    dpi, qPrintable(doc.file), pages, open, repaginate, Summarize(cuts).median, slowestText,
                    static_cast<long long>(workerPid), hwm / 1024, qPrintable(renderPath.section(u':', 0, 0)));
}

// Worker memory after a document: the worker that served it, its peak and current RSS, and how many
// engine children this process has.
void PrintMemory(int documentsDone, qint64 pid, int documentsOnWorker, std::vector<long> &peaks)
{
    const long hwm = StatusKiB(pid, "VmHWM:");
    const long rss = StatusKiB(pid, "VmRSS:");
    const std::vector<qint64> children = EngineChildren();
    const bool isChild = std::find(children.begin(), children.end(), pid) != children.end();
    if (hwm >= 0)
        peaks.push_back(hwm);
    if (hwm < 0)
        std::printf("  %3d docs  worker %-7lld (ended: it reached its document limit)  engine children %zu\n", documentsDone,
                    static_cast<long long>(pid), children.size());
    else
        std::printf("  %3d docs  worker %-7lld %s  docs on it %3d  VmHWM %6.1f MiB  VmRSS %6.1f MiB  engine children %zu\n",
                    documentsDone, static_cast<long long>(pid), isChild ? "child    " : "NOT CHILD", documentsOnWorker, hwm / 1024.0,
                    rss / 1024.0, children.size());
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Times the document engine on the corpus."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("corpus"),
                                 QStringLiteral("Folder with corpus.tsv and the documents (default: $FOLIVANE_CORPUS_DIR, else the "
                                                "configured corpus folder)."),
                                 QStringLiteral("[CORPUS_DIR]"));
    const QCommandLineOption perWorker(QStringLiteral("documents-per-worker"),
                                       QStringLiteral("Documents a worker serves before it is replaced."), QStringLiteral("N"),
                                       QString::number(w::EngineOptions().documentsPerWorker));
    const QCommandLineOption starts(QStringLiteral("starts"), QStringLiteral("Timed worker starts of each kind."),
                                    QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption verbose(QStringLiteral("verbose"), QStringLiteral("One line per document."));
    const QCommandLineOption render(QStringLiteral("render"), QStringLiteral("How the engine draws pages: auto, tiles or print."),
                                    QStringLiteral("MODE"), QStringLiteral("auto"));
    parser.addOptions({perWorker, starts, verbose, render});
    parser.process(application);

    const QString corpus = QDir(parser.positionalArguments().value(0, folivane::testing::CorpusDir())).absolutePath();
    if (!folivane::testing::CorpusPresent(corpus)) {
        std::fprintf(stderr,
                     "engine_bench needs the test corpus: a folder with corpus.tsv and the documents it lists.\n"
                     "%s has no corpus.tsv; give the folder as the first argument or in FOLIVANE_CORPUS_DIR.\n",
                     qPrintable(corpus));
        return 2;
    }
    const std::vector<CorpusDocument> documents = ConvertibleDocuments(corpus);
    if (documents.empty()) {
        std::fprintf(stderr, "engine_bench: %s/corpus.tsv lists no document LibreOffice can convert.\n", qPrintable(corpus));
        return 2;
    }
    QTemporaryDir profiles;
    if (!profiles.isValid()) {
        std::fprintf(stderr, "cannot make a temporary folder for the engine profiles\n");
        return 2;
    }

    w::EngineOptions base = w::CurrentEngineOptions();
    base.documentsPerWorker = std::max(1, parser.value(perWorker).toInt());
    const auto mode = engine::ParseRenderMode(parser.value(render).toStdString());
    if (!mode) {
        std::fprintf(stderr, "--render takes auto, tiles or print\n");
        return 2;
    }
    base.renderMode = *mode;
    w::SetEngineOptions(base);
    const int startRounds = std::max(1, parser.value(starts).toInt());

    std::printf("corpus: %s (%zu convertible documents)\n", qPrintable(corpus), documents.size());
    std::printf("documents per worker: %d\n", base.documentsPerWorker);
    std::printf("render: %s\n\n", engine::RenderModeName(base.renderMode));

    StartTimes startTimes;
    try {
        startTimes = MeasureStarts(profiles.path(), startRounds);
    } catch (const Failure &f) {
        std::fprintf(stderr, "the engine does not start: %s\n", qPrintable(f.description()));
        return 1;
    }

    // The batch: every document at 96 DPI, then every document again at 150 DPI, one warm worker
    // replaced after its document limit. Memory is printed every few documents.
    std::printf("worker memory over the batch:\n");
    constexpr int kMemoryEvery = 5;
    const int dpis[] = {96, 150};
    BatchTimes batch[2];
    std::vector<long> peaks;
    int documentsDone = 0;
    int documentsOnWorker = 0;
    qint64 lastWorker = -1;
    for (int pass = 0; pass < 2; ++pass) {
        for (const CorpusDocument &doc : documents) {
            qint64 pid = -1;
            try {
                ConvertOne(corpus + u'/' + doc.file, doc, batch[pass], parser.isSet(verbose), dpis[pass], pid);
            } catch (const Failure &f) {
                batch[pass].failures.push_back(doc.file + QStringLiteral(": ") + f.description());
            }
            ++documentsDone;
            documentsOnWorker = pid == lastWorker ? documentsOnWorker + 1 : 1;
            lastWorker = pid;
            if (documentsDone % kMemoryEvery == 0)
                PrintMemory(documentsDone, pid, documentsOnWorker, peaks);
        }
    }
    if (documentsDone % kMemoryEvery != 0)
        PrintMemory(documentsDone, lastWorker, documentsOnWorker, peaks);
    w::ShutdownEngines();

    std::printf("\n%-36s %6s %9s %9s %9s %9s\n", "", "n", "min", "median", "p90", "max");
    PrintRow("worker start, new profile", startTimes.fresh);
    PrintRow("worker start, existing profile", startTimes.existing);
    for (int pass = 0; pass < 2; ++pass) {
        const BatchTimes &t = batch[pass];
        const QByteArray dpi = QByteArray::number(dpis[pass]);
        PrintRow(QByteArray("document load (Open), " + dpi + " pass").constData(), t.open);
        PrintRow(QByteArray("layout (Repaginate), " + dpi + " pass").constData(), t.repaginate);
        PrintRow(QByteArray("Paragraphs read per page, " + dpi).constData(), t.paragraphs);
        PrintRow(QByteArray("Selection.Text per page, " + dpi).constData(), t.text);
        PrintRow(QByteArray("page render (Cut), " + dpi + " DPI").constData(), t.cut);
        PrintRow(QByteArray("whole document, " + dpi + " DPI").constData(), t.documents);
    }
    if (!peaks.empty())
        std::printf("%-36s %6zu %9.1f %9s %9s %9.1f MiB\n", "worker peak RSS (VmHWM) samples", peaks.size(),
                    *std::min_element(peaks.begin(), peaks.end()) / 1024.0, "", "",
                    *std::max_element(peaks.begin(), peaks.end()) / 1024.0);
    for (int pass = 0; pass < 2; ++pass) {
        const BatchTimes &t = batch[pass];
        const double seconds = Summarize(t.documents).total / 1000.0;
        std::printf("%d DPI pass: %zu documents, %d pages (corpus: %d), %.1f s in Cut; whole documents %.1f s: "
                    "%.1f ms per page, %.2f pages/s; %zu documents drawn from printed pages\n",
                    dpis[pass], documents.size() - t.failures.size(), t.pagesCounted, t.pagesExpected,
                    Summarize(t.cut).total / 1000.0, seconds, t.pagesDone ? 1000.0 * seconds / t.pagesDone : 0.0,
                    seconds > 0 ? t.pagesDone / seconds : 0.0, t.printed.size());
        if (pass == 0) {
            for (const QString &differing : t.pageCountsDiffering)
                std::printf("  page count differs: %s\n", qPrintable(differing));
            for (const QString &printed : t.printed)
                std::printf("  printed pages: %s\n", qPrintable(printed));
        }
        for (const QString &failure : t.failures)
            std::printf("  failed: %s\n", qPrintable(failure));
    }
    std::printf("engine children left: %zu\n", EngineChildren().size());
    return 0;
}
