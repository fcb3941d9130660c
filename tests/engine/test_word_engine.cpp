// The automation object model against the real document engine (LibreOffice through our worker).
#include "common/failure.h"
#include "convert/clipboard.h"
#include "convert/cut_pages.h"
#include "convert/word.h"
#include "convert/word_testing.h"
#include "support/corpus.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

#include <cmath>
#include <functional>

using namespace folivane;
using namespace folivane::word;
using folivane::testing::CorpusFile;

namespace {

const QString kFixture = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt");

QByteArray Sha(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

QString FailureOf(const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const Failure &f) {
        return f.description();
    }
    return {};
}

// Worker processes whose parent is this test.
int ChildEngines()
{
    int n = 0;
    const QString me = QString::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        const auto close = line.lastIndexOf(u')');
        if (!line.contains(QStringLiteral("(folivane-engine)")) || close < 0)
            continue;
        const QStringList fields = line.mid(close + 2).split(u' ');
        if (fields.size() > 1 && fields[1] == me && fields[0] != QStringLiteral("Z"))
            ++n;
    }
    return n;
}

// Mean absolute difference per channel (0..255) and the share of pixels that differ by more
// than 96 in some channel.
struct Difference {
    double mean = 255;
    double share = 1;
};

// Two renderers place a page's content up to a pixel or two apart and smooth glyph edges
// differently (hinting, anti-aliasing), so pages are compared in grey, as averages of 4 x 4
// pixel cells, at the best offset of up to one cell: what counts is where ink lies on the page.
Difference Compare(const QImage &a, const QImage &b)
{
    constexpr int kCell = 4;
    auto cells = [](const QImage &image) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
        QImage out(grey.width() / kCell, grey.height() / kCell, QImage::Format_Grayscale8);
        for (int y = 0; y < out.height(); ++y) {
            uchar *o = out.scanLine(y);
            for (int x = 0; x < out.width(); ++x) {
                int sum = 0;
                for (int j = 0; j < kCell; ++j) {
                    const uchar *row = grey.constScanLine(kCell * y + j) + kCell * x;
                    for (int i = 0; i < kCell; ++i)
                        sum += row[i];
                }
                o[x] = static_cast<uchar>((sum + kCell * kCell / 2) / (kCell * kCell));
            }
        }
        return out;
    };
    const QImage p = cells(a);
    const QImage q = cells(b);
    const int w = std::min(p.width(), q.width()) - 2;
    const int h = std::min(p.height(), q.height()) - 2;
    Difference best;
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            double sum = 0;
            qint64 far = 0;
            for (int y = 1; y < h; ++y) {
                const uchar *pr = p.constScanLine(y);
                const uchar *qr = q.constScanLine(y + dy);
                for (int x = 1; x < w; ++x) {
                    const int d = std::abs(pr[x] - qr[x + dx]);
                    sum += d;
                    far += d > 96;
                }
            }
            const double n = double(w - 1) * (h - 1);
            if (sum / n < best.mean)
                best = {sum / n, far / n};
        }
    }
    return best;
}

// Opens the document and takes it apart page by page, as the page export does.
QList<QImage> CutAllPages(Application &app, const QString &path, int *pageCount = nullptr)
{
    app.Documents().Open(path);
    app.ActiveDocument().Repaginate();
    if (pageCount)
        *pageCount = app.ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
    const std::vector<QImage> pictures = CutEveryPagePicture(app);
    app.ActiveDocument().Close(wdDoNotSaveChanges);
    return QList<QImage>(pictures.begin(), pictures.end());
}

} // namespace

class TestWordEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        qputenv("FOLIVANE_ENGINE_TEST_HOOKS", "1");
        EngineOptions options;
        options.requestTimeoutSeconds = 60;
        SetEngineOptions(options);
    }

    void cleanupTestCase()
    {
        ShutdownEngines();
        QCOMPARE(word::testing::LiveEngineCount(), 0);
        QTRY_COMPARE(ChildEngines(), 0);
    }

    void nameIsTheWordProcessorsIdentity()
    {
        auto app = CreateApplication();
        QCOMPARE(app->Name(), QStringLiteral("Microsoft Word"));
        QCOMPARE(app->CentimetersToPoints(0), 0.0);
        QCOMPARE(app->CentimetersToPoints(2.54), 72.0);
        app->quit();
    }

    void corpus_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("printedPages");
        const auto reference = folivane::testing::ReferencePages();
        QVERIFY2(!reference.isEmpty(), "the corpus reference was not made");
        for (const auto &entry : folivane::testing::CorpusEntries())
            if (!entry.badInput && reference.contains(entry.file))
                QTest::newRow(qPrintable(entry.file)) << entry.file << reference.value(entry.file);
    }

    // Every convertible document: as many pages as LibreOffice's own PDF export of it has on this
    // machine, one picture per page at 96 dpi, the file on disk untouched.
    void corpus()
    {
        QFETCH(QString, file);
        QFETCH(int, printedPages);
        const QString path = CorpusFile(file);
        const QByteArray before = Sha(path);
        auto app = CreateApplication();
        int pages = 0;
        const QList<QImage> pictures = CutAllPages(*app, path, &pages);
        app->quit();
        QCOMPARE(Sha(path), before);
        QCOMPARE(pages, printedPages);
        QCOMPARE(pictures.size(), std::max(1, pages));
        for (const QImage &p : pictures) {
            QVERIFY(!p.isNull());
            QCOMPARE(p.format(), QImage::Format_RGB888);
            QVERIFY(p.width() > 300 && p.height() > 300);
        }
    }

    void usLetterPageIs816By1056AtDefaultResolution()
    {
        auto app = CreateApplication();
        const QList<QImage> pictures = CutAllPages(*app, kFixture);
        app->quit();
        QCOMPARE(pictures.size(), 1);
        QCOMPARE(pictures[0].size(), QSize(816, 1056));
    }

    // A page as it prints: compared with pdftoppm of LibreOffice's own PDF export.
    void renderingMatchesThePrintedPage_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("landscape letter, tables, header") << QStringLiteral("poi__60329.docx");
        QTest::newRow("A5, Chinese") << QStringLiteral("oxsdk__A5.docx");
        QTest::newRow("footnotes") << QStringLiteral("mammoth__footnotes.docx");
        QTest::newRow("negative indents and a table") << kFixture;
    }
    void renderingMatchesThePrintedPage()
    {
        QFETCH(QString, file);
        const QString path = file.startsWith(u'/') ? file : CorpusFile(file);
        QTemporaryDir dir;
        QProcess soffice;
        soffice.start(QStringLiteral("soffice"),
                      {QStringLiteral("-env:UserInstallation=file://") + dir.path() + QStringLiteral("/profile"),
                       QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                       QStringLiteral("--outdir"), dir.path(), path});
        QVERIFY(soffice.waitForFinished(180000));
        const QString pdf = dir.path() + u'/' + QFileInfo(path).completeBaseName() + QStringLiteral(".pdf");
        QVERIFY2(QFile::exists(pdf), "LibreOffice's own PDF export failed");
        QVERIFY(QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("96"),
                                                             QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("1"), QStringLiteral("-png"), pdf,
                                                             dir.path() + QStringLiteral("/printed")}) == 0);
        const QStringList printed = QDir(dir.path()).entryList({QStringLiteral("printed*.png")});
        QCOMPARE(printed.size(), 1);
        const QImage reference(dir.path() + u'/' + printed.front());

        auto app = CreateApplication();
        app->Documents().Open(path);
        app->ActiveDocument().Repaginate();
        const int pages = app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages);
        if (pages > 1) {
            app->Selection().GoTo(wdGoToPage, wdGoToNext, 2);
            app->Selection().MoveUp(wdLine, 200, wdExtend);
        } else {
            app->Selection().EndKey(wdStory, wdExtend);
        }
        app->Selection().Cut();
        const QImage ours = GetClipboardPicture(*app, 0);
        app->quit();

        QVERIFY(std::abs(ours.width() - reference.width()) <= 1 && std::abs(ours.height() - reference.height()) <= 1);
        const Difference d = Compare(ours, reference);
        qInfo("%s: mean difference %.2f, %.2f%% of pixels far apart", qPrintable(file), d.mean, d.share * 100);
        QVERIFY2(d.mean < 6.0, qPrintable(QString::number(d.mean)));
        QVERIFY2(d.share < 0.005, qPrintable(QString::number(d.share)));
    }

    // Negative indents, in the body and in a table cell, really go, and the page shows it.
    void negativeIndentsAreRemoved()
    {
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        app->ActiveDocument().Repaginate();
        int negative = 0;
        for (WordParagraph &p : app->ActiveDocument().Paragraphs())
            negative += (p.LeftIndent() < 0) + (p.RightIndent() < 0);
        QCOMPARE(app->ActiveDocument().Paragraphs().Count(), 5); // 3 in the body, 2 in the cells
        QCOMPARE(negative, 5);
        auto paragraphs = app->ActiveDocument().Paragraphs();
        QVERIFY(std::abs(paragraphs.begin()->LeftIndent() - (-2 * 72 / 2.54)) < 0.1);

        app->Selection().EndKey(wdStory, wdExtend);
        QCOMPARE(app->Selection().Text().count(u'\r'), 5);
        app->ActiveDocument().Close(wdDoNotSaveChanges);

        // The same document, fixed the way the page export does it, renders differently.
        app->Documents().Open(kFixture);
        app->Selection().EndKey(wdStory, wdExtend);
        app->Selection().Cut();
        const QImage before = GetClipboardPicture(*app, 0);
        app->ActiveDocument().Close(wdDoNotSaveChanges);

        app->Documents().Open(kFixture);
        for (WordParagraph &p : app->ActiveDocument().Paragraphs()) {
            if (p.LeftIndent() < 0)
                p.SetLeftIndent(app->CentimetersToPoints(0));
            if (p.RightIndent() < 0)
                p.SetRightIndent(app->CentimetersToPoints(0));
        }
        for (WordParagraph &p : app->ActiveDocument().Paragraphs()) {
            QCOMPARE(p.LeftIndent() < 0, false);
            QCOMPARE(p.RightIndent() < 0, false);
        }
        app->Selection().EndKey(wdStory, wdExtend);
        app->Selection().Cut();
        const QImage after = GetClipboardPicture(*app, 0);
        app->quit();
        QCOMPARE(after.size(), before.size());
        QVERIFY(after != before);
        // Nothing is drawn in the left margin any more (the first inch of the page, below the top margin).
        bool inkInMargin = false;
        for (int y = 96; y < after.height() - 96 && !inkInMargin; ++y)
            for (int x = 0; x < 90 && !inkInMargin; ++x)
                inkInMargin = qGray(after.pixel(x, y)) < 128;
        QVERIFY(!inkInMargin);
    }

    // The selection: page by page from the front; a pass past the end cuts nothing and leaves
    // no picture; the moves cost no engine round trip.
    void selectionIsPageGranular()
    {
        auto app = CreateApplication();
        app->Documents().Open(CorpusFile(QStringLiteral("poi__60329.docx")));
        app->ActiveDocument().Repaginate();
        QCOMPARE(app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages), 3);
        QVERIFY(app->Selection().Text().isEmpty()); // an insertion point
        QVERIFY(!app->Selection().HasText());

        QSet<QByteArray> seen;
        for (int page = 1; page <= 3; ++page) {
            if (page < 3) {
                app->Selection().GoTo(wdGoToPage, wdGoToNext, 2);
                QElapsedTimer t;
                t.start();
                for (int i = 0; i < 100; ++i)
                    app->Selection().MoveUp(wdLine, 200, wdExtend);
                QVERIFY(t.elapsed() < 50);
            } else {
                app->Selection().EndKey(wdStory, wdExtend);
            }
            QVERIFY(!app->Selection().Text().isEmpty());
            QVERIFY(app->Selection().HasText());
            app->Selection().Cut();
            const QImage picture = GetClipboardPicture(*app, 0);
            QCOMPARE(picture.size(), QSize(1056, 816)); // landscape letter
            const QByteArray bits(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
            QVERIFY2(!seen.contains(bits), "a page came out twice");
            seen.insert(bits);
        }
        // Everything is cut: the selection is empty, and a pass cuts nothing.
        app->Selection().EndKey(wdStory, wdExtend);
        QVERIFY(app->Selection().Text().isEmpty());
        QVERIFY(!app->Selection().HasText());
        QVERIFY(GetClipboardPicture(*app, 0).isNull());
        app->quit();
    }

    void severalPagesMakeOnePictureOneUnderAnother()
    {
        auto app = CreateApplication();
        app->Documents().Open(CorpusFile(QStringLiteral("poi__60329.docx")));
        app->Selection().EndKey(wdStory, wdExtend);
        app->Selection().Cut();
        QCOMPARE(GetClipboardPicture(*app, 0).size(), QSize(1056, 3 * 816));
        app->quit();
    }

    void otherResolutions()
    {
        EngineOptions options = CurrentEngineOptions();
        options.dpi = 150;
        SetEngineOptions(options);
        auto app = CreateApplication();
        const QList<QImage> pictures = CutAllPages(*app, kFixture);
        app->quit();
        options.dpi = 96;
        SetEngineOptions(options);
        QCOMPARE(pictures.front().size(), QSize(1275, 1650));
    }

    void badInputsFailTheOpen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero bytes") << CorpusFile(QStringLiteral("rtfpipe__RtfParserTest_fail_4.rtf")) << QStringLiteral("empty");
        QTest::newRow("truncated") << CorpusFile(QStringLiteral("tika__testWORD_truncated.docx")) << QStringLiteral("not a word-processor document");
        QTest::newRow("plain text named .odt") << CorpusFile(QStringLiteral("tika__testODTnotaZipFile.odt")) << QStringLiteral("not a word-processor document");
        QTest::newRow("theme package named .docx") << CorpusFile(QStringLiteral("poi__stress025.docx")) << QStringLiteral("not a word-processor document");
        QTest::newRow("encrypted .docx") << CorpusFile(QStringLiteral("msoffcrypto__example_password.docx")) << QStringLiteral("password-protected");
        QTest::newRow("encrypted .doc") << CorpusFile(QStringLiteral("msoffcrypto__rc4cryptoapi_password.doc")) << QStringLiteral("password-protected");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/folder/report.doc") << QStringLiteral("does not exist");
        QTest::newRow("random bytes named .docx") << QStringLiteral("random.docx") << QStringLiteral("not");
        QTest::newRow("a folder") << QDir::tempPath() << QStringLiteral("folder");
    }
    void badInputsFailTheOpen()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        if (file == QStringLiteral("random.docx")) {
            file = dir.filePath(file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray noise(20000, '\0');
            quint32 x = 12345;
            for (auto &c : noise) {
                x = x * 1664525u + 1013904223u;
                c = static_cast<char>(x >> 24);
            }
            f.write(noise);
        }
        auto app = CreateApplication();
        const QString why = FailureOf([&] { app->Documents().Open(file); });
        QVERIFY2(why.contains(expected), qPrintable(why));
        // Nothing is open, and the next document converts.
        QVERIFY(FailureOf([&] { app->ActiveDocument().Repaginate(); }).contains(QStringLiteral("no document is open")));
        app->quit();
        auto next = CreateApplication();
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void killedWorkerFailsTheRequestAndIsReplaced()
    {
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        const qint64 pid = word::testing::EnginePid(*app);
        QVERIFY(pid > 0);
        ::kill(static_cast<pid_t>(pid), SIGKILL);
        QElapsedTimer t;
        t.start();
        const QString why = FailureOf([&] { app->ActiveDocument().Repaginate(); });
        QVERIFY2(why.contains(QStringLiteral("stopped unexpectedly")), qPrintable(why));
        QVERIFY(t.elapsed() < 5000);
        app.reset();
        auto next = CreateApplication();
        QVERIFY(word::testing::EnginePid(*next) != pid);
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void crashedWorkerFailsTheRequestAndIsReplaced()
    {
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        word::testing::MakeEngineCrashOnNextRequest(*app);
        const QString why = FailureOf([&] { app->ActiveDocument().Repaginate(); });
        QVERIFY2(why.contains(QStringLiteral("stopped")), qPrintable(why));
        app.reset();
        auto next = CreateApplication();
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void hungWorkerIsStoppedAtTheLimit()
    {
        EngineOptions options = CurrentEngineOptions();
        const EngineOptions saved = options;
        options.requestTimeoutSeconds = 3;
        SetEngineOptions(options);
        ShutdownEngines(); // a worker started with the short limit
        auto app = CreateApplication();
        app->Documents().Open(kFixture);
        const qint64 pid = word::testing::EnginePid(*app);
        word::testing::MakeEngineHangOnNextRequest(*app);
        QElapsedTimer t;
        t.start();
        const QString why = FailureOf([&] { app->ActiveDocument().Repaginate(); });
        const qint64 took = t.elapsed();
        QVERIFY2(why.contains(QStringLiteral("stopped responding")), qPrintable(why));
        QVERIFY(took >= 2900 && took < 6000);
        QVERIFY(::kill(static_cast<pid_t>(pid), 0) != 0); // it is gone
        // The same application stays failed; the next document gets a new worker.
        QVERIFY(!FailureOf([&] { app->ActiveDocument().Repaginate(); }).isEmpty());
        app.reset();
        SetEngineOptions(saved);
        auto next = CreateApplication();
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }

    void workerIsKeptWarmAndReused()
    {
        auto first = CreateApplication();
        const qint64 pid = word::testing::EnginePid(*first);
        first->quit();
        auto second = CreateApplication();
        QCOMPARE(word::testing::EnginePid(*second), pid);
        second->quit();
    }

    void missingEngineIsDescribed()
    {
        const EngineOptions saved = CurrentEngineOptions();
        ShutdownEngines();
        EngineOptions options = saved;
        options.officeProgramFolder = QStringLiteral("/nonexistent/libreoffice/program");
        SetEngineOptions(options);
        QVERIFY(FailureOf([] { CreateApplication(); }).contains(QStringLiteral("LibreOffice is not installed")));
        QTemporaryDir empty;
        options.officeProgramFolder = empty.path();
        SetEngineOptions(options);
        QVERIFY(FailureOf([] { CreateApplication(); }).contains(QStringLiteral("LibreOffice is not installed")));
        SetEngineOptions(saved);
    }

    // Our own workers never count as a running LibreOffice; a LibreOffice of the user does.
    void runningInstanceLookup()
    {
        auto ours = CreateApplication();
        QVERIFY(FailureOf([] { GetRunningApplication(); }).contains(QStringLiteral("not running")));
        QTemporaryDir dir;
        QProcess office;
        office.start(QStringLiteral("/usr/lib/libreoffice/program/soffice.bin"),
                     {QStringLiteral("-env:UserInstallation=file://") + dir.path(), QStringLiteral("--headless"),
                      QStringLiteral("--norestore"), QStringLiteral("--nologo")});
        QVERIFY(office.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(FailureOf([] { GetRunningApplication(); }).isEmpty(), 10000);
        QCOMPARE(GetRunningApplication()->Name(), QStringLiteral("Microsoft Word"));
        office.kill();
        office.waitForFinished();
        ours->quit();
    }
};

QTEST_GUILESS_MAIN(TestWordEngine)
#include "test_word_engine.moc"
