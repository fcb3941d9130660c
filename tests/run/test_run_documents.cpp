// A run against the real engine: it converts the list as it stood at Start, and its bar moves
// page by page, reaching 100 only with the last page of the last document.
#include "app/run_progress.h"
#include "run/batch_run.h"
#include "support/run_without_guard.h"
#include "word/word.h"
#include "support/fake_run_host.h"
#include "support/fixture_documents.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;
using folivane::testing::FakeRunHost;
using folivane::testing::RunWithoutGuard;

namespace {

QString Sample(const char *name) { return QStringLiteral(FOLIVANE_SAMPLES_SOURCE_DIR "/documents/") + QString::fromLatin1(name); }

QStringList FinishedPaths(const FakeRunHost &host)
{
    QStringList paths;
    for (const auto &f : host.finished)
        paths << f.path;
    return paths;
}

} // namespace

class TestRunDocuments : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { word::ShutdownEngines(); }

    void pagesPercent_data()
    {
        QTest::addColumn<double>("from");
        QTest::addColumn<double>("to");
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("percent");
        QTest::newRow("nothing done yet") << 0.0 << 100.0 << 0 << 4 << 0.0;
        QTest::newRow("one of four, whole bar") << 0.0 << 100.0 << 1 << 4 << 25.0;
        QTest::newRow("second of two documents, half its pages") << 50.0 << 100.0 << 1 << 2 << 75.0;
        QTest::newRow("last page of the last document") << 50.0 << 100.0 << 2 << 2 << 100.0;
        QTest::newRow("more passes than pages stay in the stretch") << 0.0 << 50.0 << 5 << 4 << 50.0;
        QTest::newRow("no page count") << 25.0 << 50.0 << 1 << 0 << 25.0;
    }
    void pagesPercent()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(int, done);
        QFETCH(int, count);
        QFETCH(double, percent);
        QCOMPARE(PagesPercent(from, to, done, count), percent);
    }

    // The list is edited while its first document converts, the way the window lets the user
    // (drag, add) and the way a host could (remove, clear): the run still converts the list
    // as it stood at Start, each entry once, in that order.
    void convertsTheListAsItStoodAtStart_data()
    {
        QTest::addColumn<QString>("edit");
        QTest::newRow("last moved to the top") << "move";
        QTest::newRow("list reversed") << "reverse";
        QTest::newRow("document added") << "add";
        QTest::newRow("entries removed") << "remove";
        QTest::newRow("list cleared") << "clear";
    }
    void convertsTheListAsItStoodAtStart()
    {
        QFETCH(QString, edit);
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        const QStringList atStart{Sample("letter.docx"), Sample("crumble-recipe.rtf"), Sample("meeting-minutes.doc")};
        host.entries = atStart;
        bool edited = false;
        host.onCaption = [&](const QString &) {
            if (edited)
                return;
            edited = true;
            if (edit == u"move")
                host.entries.move(2, 0);
            else if (edit == u"reverse")
                std::reverse(host.entries.begin(), host.entries.end());
            else if (edit == u"add")
                host.entries << Sample("japanese-notice.docx");
            else if (edit == u"remove")
                host.entries.remove(0, 2);
            else
                host.entries.clear();
        };
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        QVERIFY(edited);
        QVERIFY2(host.scripted.errorReports().isEmpty(), qPrintable(host.scripted.errorReports().join(u'\n')));
        QCOMPARE(FinishedPaths(host), atStart);
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
                 (QStringList{"crumble-recipe_1.png", "letter_1.png", "meeting-minutes_1.png", "meeting-minutes_2.png"}));
        // How many page images, and where.
        QCOMPARE(host.scripted.asked.last().text, QStringLiteral("Done.\r\n\r\n4 page images written in %1.").arg(out.path()));
    }

    // Each document is loaded by a second worker while the one before it converts: documents that
    // cannot be opened are reported at their own turn, once each, and cost the others nothing.
    void badDocumentsCostOnlyThemselves()
    {
        using folivane::testing::BadInput;
        using folivane::testing::FixtureDocument;
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        host.entries = {FixtureDocument(QStringLiteral("letter.docx")), BadInput(QStringLiteral("password.odt")),
                        FixtureDocument(QStringLiteral("table.rtf")), BadInput(QStringLiteral("truncated.docx")),
                        FixtureDocument(QStringLiteral("footnote.doc"))};
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 2);
        QVERIFY2(reports.at(0).contains(QStringLiteral("password-protected")), qPrintable(reports.at(0)));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
                 (QStringList{"footnote_1.png", "letter_1.png", "table_1.png"}));
        // Not "Done.": the end says what came of the documents.
        QVERIFY2(host.scripted.asked.last().text.startsWith(QStringLiteral("Finished with errors: 3 documents converted, 2 failed.")),
                 qPrintable(host.scripted.asked.last().text));
    }

    // A document LibreOffice warns about but reads whole converts, and the end box names the
    // warning; a document whose main part is damaged (it would load as one blank page) still fails.
    void readWarningConvertsWithItsWarning()
    {
        using folivane::testing::BadInput;
        using folivane::testing::FixtureDocument;
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        host.entries = {FixtureDocument(QStringLiteral("read-warning.odt")), BadInput(QStringLiteral("damaged-text.odt"))};
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).contains(QStringLiteral("damaged")), qPrintable(reports.at(0)));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("read-warning_*.png")}, QDir::Files).size(),
                 folivane::testing::FixturePageCount(QStringLiteral("read-warning.odt")));
        const QString end = host.scripted.asked.last().text;
        QVERIFY2(end.startsWith(QStringLiteral("Finished with errors: 1 document converted, 1 failed.")), qPrintable(end));
        QVERIFY2(end.contains(QStringLiteral("Warnings:")) && end.contains(QStringLiteral("read-warning.odt: LibreOffice warned")), qPrintable(end));
    }

    // A document refused before it is opened was loaded ahead all the same; the worker that
    // loaded it serves nobody else, and the documents after it convert.
    void refusedDocumentLoadedAheadCostsNothing()
    {
        using folivane::testing::FixtureDocument;
        QTemporaryDir out;
        QTemporaryDir other;
        const QString twin = other.filePath(QStringLiteral("letter.docx"));
        QVERIFY(QFile::copy(FixtureDocument(QStringLiteral("letter.docx")), twin));
        FakeRunHost host;
        host.enginePool = word::CreateWorkerPool();
        host.folder = out.path();
        host.entries = {FixtureDocument(QStringLiteral("letter.docx")), twin, FixtureDocument(QStringLiteral("table.rtf")),
                        FixtureDocument(QStringLiteral("footnote.doc"))};
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports.at(0).contains(QStringLiteral("would take the names")), qPrintable(reports.at(0)));
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
                 (QStringList{"footnote_1.png", "letter_1.png", "table_1.png"}));
        host.enginePool.reset();
    }

    // The limit is on the engine's silence: a document whose loading and printing each take
    // longer than a very short limit converts, since the engine says it is working meanwhile.
    void longStepsWithinAShortLimit()
    {
        word::EngineOptions saved = word::CurrentEngineOptions();
        word::EngineOptions options = saved;
        options.requestTimeoutSeconds = 1;
        options.keepWorkerWarm = false;
        word::SetEngineOptions(options);
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        host.entries = {QStringLiteral(FOLIVANE_TEST_DATA_DIR "/long_document.fodt")};
        RunWithoutGuard run(host);
        run.PushButton2_Click();
        word::SetEngineOptions(saved);
        QVERIFY2(host.scripted.errorReports().isEmpty(), qPrintable(host.scripted.errorReports().join(u'\n')));
        QVERIFY(host.finished.size() == 1 && host.finished.front().pages > 1);
    }

    void barFollowsThePages()
    {
        QTemporaryDir out;
        FakeRunHost host;
        host.folder = out.path();
        host.entries = {Sample("mixed-page-sizes.odt"), Sample("meeting-minutes.doc")}; // 4 pages, 2 pages
        RunWithoutGuard run(host);
        run.PushButton2_Click();
        QVERIFY2(host.scripted.errorReports().isEmpty(), qPrintable(host.scripted.errorReports().join(u'\n')));

        // Each document owns half the bar; the last value is the bar at rest.
        QCOMPARE(host.values, (QList<double>{0, 12.5, 25, 37.5, 50, 50, 75, 100, 0}));
        QCOMPARE(host.captions,
                 (QStringList{"Processing: mixed-page-sizes.odt (opening the document...)", "Processing: mixed-page-sizes.odt (Page 1 of 4)",
                              "Processing: mixed-page-sizes.odt (Page 2 of 4)", "Processing: mixed-page-sizes.odt (Page 3 of 4)",
                              "Processing: mixed-page-sizes.odt (Page 4 of 4)", "Processing: meeting-minutes.doc (opening the document...)",
                              "Processing: meeting-minutes.doc (Page 1 of 2)", "Processing: meeting-minutes.doc (Page 2 of 2)",
                              "Progress Bar"}));
    }
};

QTEST_GUILESS_MAIN(TestRunDocuments)
#include "test_run_documents.moc"
