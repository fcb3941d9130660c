// Page export against the real engine, on real documents.
#include "common/error_report.h"
#include "run/page_export.h"
#include "word/word.h"
#include "support/fixture_documents.h"
#include "support/fake_run_host.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>
#include <unistd.h>

using namespace folivane;
using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;
using folivane::testing::FakeRunHost;

namespace {

const QString kOnePage = FixtureDocument(QStringLiteral("letter.docx"));
const QString kThreeLandscapePages = FixtureDocument(QStringLiteral("landscape-tables.docx"));
const QString kTruncated = BadInput(QStringLiteral("truncated.docx"));

QStringList Pngs(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

QString Copy(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    QFile::copy(source, target);
    return target;
}

QByteArray Sha(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Engine workers whose parent is this test.
QList<qint64> EngineChildren()
{
    QList<qint64> out;
    const QByteArray me = QByteArray::number(::getpid());
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (text.contains("(folivane-engine)") && fields.size() > 1 && fields[1] == me)
            out.push_back(entry.toLongLong());
    }
    return out;
}

} // namespace

class TestPageExport : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { word::ShutdownEngines(); }

    void onePageDocument()
    {
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        const QString source = kOnePage;
        const QByteArray before = Sha(source);
        const ExportResult result = SaveDocAsPNG(host, source);
        QCOMPARE(host.scripted.errorReports(), QStringList());
        QCOMPARE(result.pagesWritten, 1);
        QCOMPARE(Pngs(out.path()), QStringList{QStringLiteral("letter_1.png")});
        QCOMPARE(host.captions.last(), QStringLiteral("Processing: letter.docx (Page 1 of 1)"));
        QCOMPARE(host.current, PointerCode::Hourglass); // the run resets it after the last document
        const QImage page(out.filePath(QStringLiteral("letter_1.png")));
        QVERIFY(page.width() > 700 && page.height() > page.width());
        QCOMPARE(Sha(source), before); // the source document is never written
    }

    void multiPageDocumentGivesOneImagePerPage()
    {
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path() + QStringLiteral("/"); // a trailing separator gives no doubled one
        const ExportResult result = SaveDocAsPNG(host, kThreeLandscapePages);
        QCOMPARE(host.scripted.errorReports(), QStringList());
        QCOMPARE(result.pagesWritten, 3);
        QCOMPARE(Pngs(out.path()), (QStringList{"landscape-tables_1.png", "landscape-tables_2.png", "landscape-tables_3.png"}));
        QCOMPARE(host.captions, (QStringList{"Processing: landscape-tables.docx (Page 1 of 3)",
                                             "Processing: landscape-tables.docx (Page 2 of 3)",
                                             "Processing: landscape-tables.docx (Page 3 of 3)"}));
        QList<QImage> pages;
        for (const QString &name : Pngs(out.path()))
            pages << QImage(out.filePath(name)).convertToFormat(QImage::Format_RGB888);
        for (const QImage &page : pages) {
            QCOMPARE(page.size(), QSize(1056, 816)); // landscape US Letter at 96 dpi
            QVERIFY(page != pages[0] || &page == &pages[0]);
        }
    }

    // The output stem alone: the rule both the export and the run's name checks use.
    void outputStemRule_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<int>("place"); // 1: the output folder, 2: beside the source, 0: neither
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("stem");
        QTest::newRow("output folder") << "/docs/report.docx" << 1 << "/out" << "/out/report";
        QTest::newRow("output folder with its slash") << "/docs/report.docx" << 1 << "/out/" << "/out/report";
        QTest::newRow("beside the source") << "/docs/report.docx" << 2 << "/out" << "/docs/report";
        QTest::newRow("neither: the name alone") << "/docs/report.docx" << 0 << "/out" << "report";
        QTest::newRow("two dots") << "/docs/report.final.docx" << 1 << "/out" << "/out/report.final";
        QTest::newRow("no dot") << "/docs/noextension" << 1 << "/out" << "/out/";
        QTest::newRow("dot only in a folder name") << "/docs/my.folder/letter" << 1 << "/out" << "/out/my";
        QTest::newRow("blanks") << "/My Letters/a b.docx" << 2 << "" << "/My Letters/a b";
    }
    void outputStemRule()
    {
        QFETCH(QString, document);
        QFETCH(int, place);
        QFETCH(QString, folder);
        QFETCH(QString, stem);
        QCOMPARE(OutputStem(document, place == 1, place == 2, folder), stem);
    }

    void outputStems_data()
    {
        QTest::addColumn<QString>("sourceName"); // relative to the source folder
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("expected");   // relative to the output (or source) folder
        QTest::newRow("two dots") << "report.final.docx" << false << "report.final_1.png";
        QTest::newRow("no dot") << "noextension" << false << "_1.png";
        QTest::newRow("dot only in a folder name") << "my.folder/letter" << false << "my_1.png";
        QTest::newRow("beside the source") << "sub/a.docx" << true << "sub/a_1.png";
        QTest::newRow("blanks in names") << "My Letters/a b.docx" << false << "a b_1.png";
    }
    void outputStems()
    {
        QFETCH(QString, sourceName);
        QFETCH(bool, beside);
        QFETCH(QString, expected);
        QTemporaryDir sources;
        QTemporaryDir out;
        const QString source = Copy(kOnePage, sources.filePath(sourceName));
        FakeRunHost host;
        host.option1 = !beside;
        host.option2 = beside;
        host.folder = out.path();
        SaveDocAsPNG(host, source);
        QCOMPARE(host.scripted.errorReports(), QStringList());
        const QString produced = (beside ? sources.path() : out.path()) + QStringLiteral("/") + expected;
        QVERIFY2(QFile::exists(produced), qPrintable(produced));
    }

    // A relative document path is taken against the current folder, also for "beside the source",
    // where its folder part is empty.
    void relativeDocumentPaths_data()
    {
        QTest::addColumn<QString>("document"); // as given, relative to the current folder
        QTest::addColumn<bool>("beside");
        QTest::addColumn<QString>("expected"); // relative to the current folder
        QTest::newRow("bare name, beside") << "fv_relative.fodt" << true << "fv_relative_1.png";
        QTest::newRow("in a subfolder, beside") << "sub/fv_relative.fodt" << true << "sub/fv_relative_1.png";
        QTest::newRow("dot folder, beside") << "./fv_relative.fodt" << true << "fv_relative_1.png";
        QTest::newRow("bare name, output folder") << "fv_relative.fodt" << false << "out/fv_relative_1.png";
    }
    void relativeDocumentPaths()
    {
        QFETCH(QString, document);
        QFETCH(bool, beside);
        QFETCH(QString, expected);
        QTemporaryDir work;
        QVERIFY(QDir(work.path()).mkpath(QStringLiteral("out")));
        QDir().mkpath(QFileInfo(work.filePath(document)).absolutePath());
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt"), work.filePath(document)));
        const QString previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(work.path()));
        FakeRunHost host;
        host.option1 = !beside;
        host.option2 = beside;
        host.folder = work.filePath(QStringLiteral("out"));
        const ExportResult result = SaveDocAsPNG(host, document);
        QDir::setCurrent(previous);
        QCOMPARE(host.scripted.errorReports(), QStringList());
        QCOMPARE(result.pagesWritten, 1);
        QVERIFY2(QFile::exists(work.filePath(expected)), qPrintable(expected));
        const QFileInfo reported(host.finished.last().path);
        QVERIFY2(reported.isAbsolute(), qPrintable(reported.filePath()));
        QCOMPARE(reported.canonicalFilePath(), QFileInfo(work.filePath(document)).canonicalFilePath());
    }

    void badDocumentIsReportedAndLeavesNoOldImage()
    {
        QTemporaryDir dir;
        const QString source = Copy(kTruncated, dir.filePath(QStringLiteral("bad.docx")));
        QFile old(dir.filePath(QStringLiteral("bad_1.png")));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("an image from an earlier run");
        old.close();

        FakeRunHost host;
        host.folder = dir.path();
        const ExportResult result = SaveDocAsPNG(host, source);
        const QStringList reports = host.scripted.errorReports();
        QVERIFY(!reports.isEmpty());
        QVERIFY2(reports[0].contains(QStringLiteral("in Folivane2021/08/31.Word1.SaveDocAsPNG at line 128")), qPrintable(reports[0]));
        QCOMPARE(result.pagesWritten, 0);
        QVERIFY(result.failuresReported > 0);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("bad_1.png"))));
        // No page was drawn, so the progress claims none.
        QVERIFY2(!host.captions.join(u'\n').contains(QStringLiteral("(Page ")), qPrintable(host.captions.join(u'\n')));

        // The engine is still usable for the next document.
        FakeRunHost next;
        next.folder = dir.path();
        QCOMPARE(SaveDocAsPNG(next, kOnePage).pagesWritten, 1);
        QCOMPARE(next.scripted.errorReports(), QStringList());
    }

    // The negative-indent walk reflows the text: the passes follow the document as it is laid out
    // after it, one page each, never several pages stacked into one image.
    void passesFollowTheDocumentAfterTheWalk_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("grows") << QStringLiteral("negative-indents-grow.docx");
        QTest::newRow("shrinks") << QStringLiteral("negative-indents-shrink.odt");
    }
    void passesFollowTheDocumentAfterTheWalk()
    {
        QFETCH(QString, name);
        int printed = 0, unindented = 0;
        for (const auto &row : folivane::testing::FixturePageCounts())
            if (row.name == name)
                printed = row.pages, unindented = row.unindentedPages;
        QVERIFY(unindented > 0 && unindented != printed);
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        const ExportResult result = SaveDocAsPNG(host, FixtureDocument(name));
        QCOMPARE(host.scripted.errorReports(), QStringList());
        QCOMPARE(result.pagesWritten, unindented);
        for (const QString &png : Pngs(out.path())) {
            const QImage page(out.filePath(png));
            QVERIFY2(page.height() < 1300, qPrintable(png + QStringLiteral(" holds more than one page")));
        }
        QCOMPARE(host.captions.last(), QStringLiteral("Processing: %1 (Page %2 of %2)").arg(name).arg(unindented));
    }

    // A page too large for a picture is refused before it is painted, with one report that says
    // what to do; the engine stays usable.
    void oversizedPageIsRefused()
    {
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        const ExportResult result = SaveDocAsPNG(host, FixtureDocument(QStringLiteral("huge-page.odt")));
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("Page 1 is ")) && reports[0].contains(QStringLiteral("choose a lower resolution")),
                 qPrintable(reports[0]));
        // Worded alike on both routes: a refusal, not a failure of the engine.
        QVERIFY2(!reports[0].contains(QStringLiteral("engine failed")), qPrintable(reports[0]));
        QCOMPARE(result.pagesWritten, 0);
        QVERIFY(Pngs(out.path()).isEmpty());

        FakeRunHost next;
        next.folder = out.path();
        QCOMPARE(SaveDocAsPNG(next, kOnePage).pagesWritten, 1);
    }

    // A document whose name leaves no room for "_N.png" within a file name's 255 bytes is
    // refused before it is opened, saying so; one whose last page's name would not fit is
    // refused once its pages are counted, before any is drawn.
    void nameTooLongForItsPagesIsRefused_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<int>("stemBytes");
        QTest::newRow("no room for _1.png") << kOnePage << 250;
        QTest::newRow("room for _1.png, not for _10.png") << FixtureDocument(QStringLiteral("many-pages.odt")) << 249;
    }
    void nameTooLongForItsPagesIsRefused()
    {
        QFETCH(QString, source);
        QFETCH(int, stemBytes);
        QTemporaryDir sources, out;
        const QString name = QString(stemBytes, u'n') + u'.' + QFileInfo(source).suffix();
        QVERIFY(name.toUtf8().size() <= 255);
        const QString document = Copy(source, sources.filePath(name));
        FakeRunHost host;
        host.folder = out.path();
        const ExportResult result = SaveDocAsPNG(host, document);
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("longer than the 255 bytes")), qPrintable(reports[0]));
        QCOMPARE(result.pagesWritten, 0);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // One report per cause: a document that does not open, and an engine that dies in the
    // middle of a document; the pages written before stay, the next document converts.
    void oneReportPerCause_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("killAtPage2");
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("pages");
        QTest::newRow("password") << BadInput(QStringLiteral("password.odt")) << false << QStringLiteral("password-protected") << 0;
        QTest::newRow("engine killed") << FixtureDocument(QStringLiteral("report.odt")) << true << QStringLiteral("stopped unexpectedly") << 1;
    }
    void oneReportPerCause()
    {
        QFETCH(QString, source);
        QFETCH(bool, killAtPage2);
        QFETCH(QString, report);
        QFETCH(int, pages);
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        if (killAtPage2) {
            host.onCaption = [](const QString &caption) {
                if (caption.contains(QStringLiteral("(Page 1 of")))
                    for (qint64 pid : EngineChildren())
                        ::kill(static_cast<pid_t>(pid), SIGKILL);
            };
        }
        const ExportResult result = SaveDocAsPNG(host, source);
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(report), qPrintable(reports[0]));
        QCOMPARE(result.pagesWritten, pages);
        // The progress counts the pages written, not the ones the engine died on.
        const QString shown = host.captions.join(u'\n');
        QVERIFY2(!shown.contains(QStringLiteral("(Page %1 of").arg(pages + 1)), qPrintable(shown));

        FakeRunHost next;
        next.folder = out.path();
        QCOMPARE(SaveDocAsPNG(next, kOnePage).pagesWritten, 1);
        QCOMPARE(next.scripted.errorReports(), QStringList());
    }

    // The output folder goes while a document converts: one report, and no page after it is drawn.
    void firstWriteFailureEndsTheDocument()
    {
        QTemporaryDir dir;
        FakeRunHost host;
        host.folder = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(host.folder);
        int drawnAfter = 0;
        host.onCaption = [&](const QString &caption) {
            // Moved away in one step: a removal could meet page 1's file being written into the
            // folder, and leave the folder in place.
            if (caption.contains(QStringLiteral("(Page 1 of")))
                QVERIFY(QDir().rename(host.folder, dir.filePath(QStringLiteral("gone"))));
            else if (caption.contains(QStringLiteral("(Page ")) && !QFileInfo::exists(host.folder))
                ++drawnAfter;
        };
        const ExportResult result = SaveDocAsPNG(host, FixtureDocument(QStringLiteral("many-pages.odt")));
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("Cannot write")), qPrintable(reports[0]));
        QVERIFY2(drawnAfter < 5, qPrintable(QString::number(drawnAfter)));
        QVERIFY(result.pagesWritten <= 1);
    }

    void unwritableOutputIsReportedWithTheConversionStep()
    {
        QTemporaryDir dir;
        FakeRunHost host;
        host.folder = dir.filePath(QStringLiteral("not-there"));
        const ExportResult result = SaveDocAsPNG(host, kOnePage);
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("Cannot write")), qPrintable(reports[0]));
        QVERIFY(reports[0].contains(QStringLiteral("at line 127"))); // found before the document is opened
        QCOMPARE(result.pagesWritten, 0);
        QVERIFY(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestPageExport)
#include "test_page_export.moc"
