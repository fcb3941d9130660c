// The automation object model against the real document engine (LibreOffice through our worker),
// on the tests' own documents.
#include "common/failure.h"
#include "word/clipboard.h"
#include "word/cut_pages.h"
#include "word/word.h"
#include "word/word_testing.h"
#include "engine_checks.h"
#include "support/fixture_documents.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QRegularExpression>
#include <QTest>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>

using namespace folivane;
using namespace folivane::word;
using folivane::testing::BadInput;
using folivane::testing::CutAllPages;
using folivane::testing::CutAllPagesAt;
using folivane::testing::FailureOf;
using folivane::testing::FixtureDocument;
using folivane::testing::LooksAlike;
using folivane::testing::Sha;

namespace {

const QString kFixture = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt");
const QString kThreeLandscapePages = FixtureDocument(QStringLiteral("landscape-tables.docx"));

// Documents whose pages are counted but not rendered here: one page too big for a picture, and
// one long enough that cutting it page by page would only slow the suite down.
const QSet<QString> kCountOnly{QStringLiteral("huge-page.odt"), QStringLiteral("many-pages.odt")};

} // namespace

class TestWordEngine : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { folivane::testing::StartEngineWithTestHooks(); }
    void cleanupTestCase() { folivane::testing::EndEnginesLeavingNone(); }

    void nameIsTheWordProcessorsIdentity()
    {
        auto app = CreateApplication();
        QCOMPARE(app->Name(), QStringLiteral("Microsoft Word"));
        QCOMPARE(app->CentimetersToPoints(0), 0.0);
        QCOMPARE(app->CentimetersToPoints(2.54), 72.0);
        app->quit();
    }

    void fixtureDocuments_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("printedPages");
        const auto rows = folivane::testing::FixturePageCounts();
        QVERIFY2(rows.size() > 10, "tests/fixtures/pages.tsv is missing or short");
        for (const auto &row : rows)
            QTest::newRow(qPrintable(row.name)) << row.name << row.pages;
    }

    // Every document of our own: as many pages as LibreOffice's own PDF export of it had, one
    // picture per page at 96 dpi, the file on disk untouched.
    void fixtureDocuments()
    {
        QFETCH(QString, name);
        QFETCH(int, printedPages);
        const QString path = FixtureDocument(name);
        if (kCountOnly.contains(name)) {
            auto app = CreateApplication();
            app->Documents().Open(path);
            app->ActiveDocument().Repaginate();
            QCOMPARE(app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages), printedPages);
            app->quit();
            return;
        }
        folivane::testing::CheckEveryPageCut(path, printedPages);
    }

    void pagesWithoutNegativeIndents_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("printedPages");
        QTest::addColumn<int>("unindentedPages");
        int rows = 0;
        for (const auto &row : folivane::testing::FixturePageCounts()) {
            if (row.unindentedPages != row.pages) {
                QTest::newRow(qPrintable(row.name)) << row.name << row.pages << row.unindentedPages;
                ++rows;
            }
        }
        QVERIFY2(rows >= 2, "pages.tsv lists no documents that grow and shrink without their negative indents");
    }

    // Documents that grow and shrink when the page export sets their negative indents to 0: the
    // engine's page count follows, as LibreOffice prints the document without them.
    void pagesWithoutNegativeIndents()
    {
        QFETCH(QString, name);
        QFETCH(int, printedPages);
        QFETCH(int, unindentedPages);
        auto app = CreateApplication();
        app->Documents().Open(FixtureDocument(name));
        app->ActiveDocument().Repaginate();
        QCOMPARE(app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages), printedPages);
        for (WordParagraph &p : app->ActiveDocument().Paragraphs()) {
            if (p.LeftIndent() < 0)
                p.SetLeftIndent(app->CentimetersToPoints(0));
            if (p.RightIndent() < 0)
                p.SetRightIndent(app->CentimetersToPoints(0));
        }
        app->ActiveDocument().Repaginate();
        QCOMPARE(app->ActiveDocument().BuiltInDocumentProperties(wdPropertyPages), unindentedPages);
        app->quit();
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
        QTest::newRow("landscape letter, tables, header") << kThreeLandscapePages;
        QTest::newRow("Japanese") << QStringLiteral(FOLIVANE_SAMPLE_DOCUMENTS_DIR "/japanese-notice.docx");
        QTest::newRow("vertical Japanese") << FixtureDocument(QStringLiteral("vertical-japanese.docx"));
        QTest::newRow("footnote, Word 97") << FixtureDocument(QStringLiteral("footnote.doc"));
        QTest::newRow("picture") << FixtureDocument(QStringLiteral("picture.docx"));
        QTest::newRow("table, rich text") << FixtureDocument(QStringLiteral("table.rtf"));
        QTest::newRow("negative indents and a table") << kFixture;
    }
    void renderingMatchesThePrintedPage()
    {
        QFETCH(QString, file);
        folivane::testing::Difference d;
        folivane::testing::CompareFirstPageWithPrint(file, &d);
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(LooksAlike(d), qPrintable(QStringLiteral("mean difference %1, share far apart %2").arg(d.mean).arg(d.share)));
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
        app->Documents().Open(kThreeLandscapePages);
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
        app->Documents().Open(kThreeLandscapePages);
        app->Selection().EndKey(wdStory, wdExtend);
        app->Selection().Cut();
        QCOMPARE(GetClipboardPicture(*app, 0).size(), QSize(1056, 3 * 816));
        app->quit();
    }

    void otherResolutions()
    {
        const QList<QImage> pictures = CutAllPagesAt(150, kFixture);
        QCOMPARE(pictures.front().size(), QSize(1275, 1650));
    }

    void badInputsFailTheOpen_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("expected");
        QTest::newRow("zero bytes") << BadInput(QStringLiteral("zero-bytes.docx")) << QStringLiteral("empty");
        QTest::newRow("truncated") << BadInput(QStringLiteral("truncated.docx")) << QStringLiteral("not a word-processor document");
        QTest::newRow("plain text named .odt") << BadInput(QStringLiteral("plain-text.odt")) << QStringLiteral("not a word-processor document");
        QTest::newRow("random bytes named .docx") << BadInput(QStringLiteral("random-bytes.docx")) << QStringLiteral("not");
        QTest::newRow("password-protected .odt") << BadInput(QStringLiteral("password.odt")) << QStringLiteral("The document is password-protected.");
        QTest::newRow("password-protected .doc") << BadInput(QStringLiteral("password.doc")) << QStringLiteral("The document is password-protected.");
        // An encrypted container in place of the zip package: LibreOffice's type detection, asked
        // first, takes it for plain text.
        QTest::newRow("password-protected .docx") << BadInput(QStringLiteral("password.docx")) << QStringLiteral("The document is password-protected.");
        // Known to LibreOffice, but only to its Draw, which is not installed: said plainly.
        QTest::newRow("a PDF") << BadInput(QStringLiteral("blank-page.pdf"))
                               << QStringLiteral("LibreOffice cannot open this file as a text document");
        QTest::newRow("missing") << QStringLiteral("/nonexistent/folder/report.doc") << QStringLiteral("does not exist");
        QTest::newRow("a folder named like a document") << BadInput(QStringLiteral("folder.docx")) << QStringLiteral("folder");
        // The package opens, its text does not: LibreOffice says why, and no blank page is made.
        QTest::newRow("damaged text in a .docx") << BadInput(QStringLiteral("damaged-text.docx")) << QStringLiteral("LibreOffice could not read");
        QTest::newRow("damaged text in an .odt") << BadInput(QStringLiteral("damaged-text.odt")) << QStringLiteral("LibreOffice could not read");
        // Opening a pipe would wait for a writer, up to the step limit.
        static QTemporaryDir pipes;
        const QString fifo = pipes.filePath(QStringLiteral("pipe.docx"));
        ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
        QTest::newRow("a pipe named like a document") << fifo << QStringLiteral("not an ordinary file");
    }
    void badInputsFailTheOpen()
    {
        QFETCH(QString, file);
        QFETCH(QString, expected);
        auto app = CreateApplication();
        const QString why = FailureOf([&] { app->Documents().Open(file); });
        QVERIFY2(why.contains(expected), qPrintable(why));
        // LibreOffice's own source files and lines say nothing to the person converting.
        static const QRegularExpression sourceLocation(QStringLiteral("\\.(cxx|hxx):\\d+"));
        QVERIFY2(!why.contains(sourceLocation), qPrintable(why));
        // Nothing is open, and the next document converts.
        QVERIFY(FailureOf([&] { app->ActiveDocument().Repaginate(); }).contains(QStringLiteral("no document is open")));
        app->quit();
        auto next = CreateApplication();
        QCOMPARE(CutAllPages(*next, kFixture).size(), 1);
        next->quit();
    }
};

QTEST_GUILESS_MAIN(TestWordEngine)
#include "test_word_engine.moc"
