// Two documents of one run whose images would carry the same names: the later one is refused.
#include "run/batch_run.h"
#include "run/run_stems.h"
#include "word/word.h"
#include "support/fake_run_host.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;
using folivane::testing::FakeRunHost;

namespace {

const QString kTwoSmallPages = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/two_pages.fodt");  // A6
const QString kOneLetterPage = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt"); // US Letter
// Both sizes are compared exactly in the test below: A6 is 4.13 x 5.83 inches, so its pixel size
// needs rounding, while US Letter at 96 dpi is 8.5 x 11 inches, exactly 816 x 1056.
const QSize kA6(397, 560); // A6 at 96 dpi: 396.9 x 559.4, rounded up
const QSize kLetter(816, 1056);

// Differs from BatchRun only in that its WordOpenCancels hook always answers false.
class UnguardedRun : public BatchRun {
public:
    using BatchRun::BatchRun;
    bool WordOpenCancels() override { return false; }
};

// The parent folder is made first because QFile::copy does not create folders; the target is
// returned whether or not the copy worked, so a failed copy would surface as a conversion error
// rather than here.
QString Place(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::copy(source, target);
    return target;
}

// Hidden files are listed too, so any stray file left in the output folder would break the exact
// comparison; sorting by name keeps that comparison independent of directory order.
QStringList Files(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

class TestRunStems : public QObject {
    Q_OBJECT
private slots:
    // The run tests below drive the real engine, so its engines are shut down once after the last
    // test.
    void cleanupTestCase() { word::ShutdownEngines(); }

    void sameStemIsTheSameFile_data()
    {
        QTest::addColumn<QString>("firstStem");
        QTest::addColumn<QString>("laterStem");
        QTest::addColumn<QString>("laterDocument");
        QTest::addColumn<bool>("refused");
        // A later document is refused only when its stem names the same path as an earlier one
        // from another document: spelling differences such as doubled separators, dot folders or a
        // relative path still match, while a different case or a different folder does not.
        QTest::newRow("same stem, other document") << "/out/dup" << "/out/dup" << "/b/dup.doc" << true;
        QTest::newRow("doubled separator") << "/out/dup" << "/out//dup" << "/b/dup.doc" << true;
        QTest::newRow("dot folder") << "/out/dup" << "/out/./dup" << "/b/dup.doc" << true;
        // The first stem gets the current folder spliced in before recording, so an absolute stem
        // is compared against the bare relative one.
        QTest::newRow("relative to the current folder") << "%CWD%/dup" << "dup" << "/b/dup.doc" << true;
        QTest::newRow("other folder") << "/out/dup" << "/other/dup" << "/b/dup.doc" << false;
        QTest::newRow("case differs") << "/out/dup" << "/out/Dup" << "/b/Dup.doc" << false;
        QTest::newRow("the same document again") << "/out/dup" << "/out/dup" << "/a/dup.doc" << false;
        // The same document under another spelling is not refused, just as in the row above.
        QTest::newRow("the same document, spelled otherwise") << "/out/dup" << "/out/dup" << "/a//dup.doc" << false;
    }
    void sameStemIsTheSameFile()
    {
        QFETCH(QString, firstStem);
        QFETCH(QString, laterStem);
        QFETCH(QString, laterDocument);
        QFETCH(bool, refused);
        RunStems stems;
        // QString::replace edits firstStem in place and returns it, so the recorded stem is the
        // substituted one.
        stems.recordWritten(firstStem.replace(QStringLiteral("%CWD%"), QDir::currentPath()), QStringLiteral("/a/dup.doc"));
        const QString earlier = stems.earlierDocument(laterStem, laterDocument);
        // earlierDocument returns the document that first wrote the stem, or an empty string when
        // the later one may go ahead.
        QCOMPARE(earlier, refused ? QStringLiteral("/a/dup.doc") : QString());
    }

    // What each document may do with its output name, as the list is gone through in order by
    // several documents at once (the command line's --jobs).
    void stemClaims()
    {
        RunStems claims;
        using V = RunStems::Verdict;
        QString earlier;
        // Verdicts follow the claim's state: Wait while an earlier claim is unsettled, Free once
        // it settles having written nothing, and Taken once it settles having written images.
        QCOMPARE(claims.ask("/out/a", "/x/a.doc", &earlier), V::Free);
        claims.claim("/out/a", "/x/a.doc");
        QCOMPARE(claims.ask("/out/a", "/y/a.doc", &earlier), V::Wait); // the earlier one is still converting
        QCOMPARE(earlier, QStringLiteral("/x/a.doc"));
        QCOMPARE(claims.ask("/out/a", "/x/a.doc", &earlier), V::Free); // a repeated entry converts again
        claims.settle("/out/a", false);                                // it wrote nothing
        QCOMPARE(claims.ask("/out/a", "/y/a.doc", &earlier), V::Free);
        claims.claim("/out/a", "/y/a.doc");
        claims.settle("/out/a", true);
        // Settling with true makes the stem belong to /y/a.doc for the rest of this RunStems.
        QCOMPARE(claims.ask("/out/a", "/z/a.doc", &earlier), V::Taken);
        QCOMPARE(earlier, QStringLiteral("/y/a.doc"));
        claims.claim("/out/a", "/y/a.doc"); // converted again, and failing this time:
        claims.settle("/out/a", false);     // its earlier images still hold the name
        QCOMPARE(claims.ask("/out/a", "/z/a.doc", &earlier), V::Taken);
        // Claims are kept per stem, so another stem is unaffected.
        QCOMPARE(claims.ask("/out/b", "/z/b.doc", &earlier), V::Free);
    }

    void laterDocumentWithTheSameStemIsRefused()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        const QString first = Place(kTwoSmallPages, dir.filePath(QStringLiteral("a/dup.fodt")));
        const QString later = Place(kOneLetterPage, dir.filePath(QStringLiteral("b/dup.fodt")));

        FakeRunHost host;
        host.folder = out;
        host.entries = {first, later};
        UnguardedRun run(host);
        run.PushButton2_Click();

        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(later + QStringLiteral(" was not converted")), qPrintable(reports[0]));
        QVERIFY2(reports[0].contains(QStringLiteral("those of ") + first), qPrintable(reports[0]));
        QVERIFY2(reports[0].contains(QStringLiteral("at line 123")), qPrintable(reports[0]));
        // The refused document still counts as finished, with no pages and one failure.
        QCOMPARE(host.finished.size(), 2);
        QCOMPARE(host.finished[0].pages, 2);
        QCOMPARE(host.finished[1].pages, 0);
        QCOMPARE(host.finished[1].failures, 1);
        QVERIFY(host.scripted.messages().last().text.startsWith(QStringLiteral("Finished with errors: 1 document converted, 1 failed.")));

        // Both images are still the first document's, and nothing else is in the folder.
        QCOMPARE(Files(out), (QStringList{"dup_1.png", "dup_2.png"}));
        QCOMPARE(QImage(out + QStringLiteral("/dup_1.png")).size(), kA6);
        QCOMPARE(QImage(out + QStringLiteral("/dup_2.png")).size(), kA6);

        // A new run is a new run: converting the later document again replaces the images it makes.
        FakeRunHost again;
        again.folder = out;
        again.entries = {later};
        UnguardedRun second(again);
        second.PushButton2_Click();
        QCOMPARE(again.scripted.errorReports(), QStringList());
        QCOMPARE(QImage(out + QStringLiteral("/dup_1.png")).size(), kLetter);
        // The Letter document has one page, so only dup_1 is rewritten.
        QCOMPARE(QImage(out + QStringLiteral("/dup_2.png")).size(), kA6); // beyond its page count: left as it was
    }

    void repeatedEntryConvertsAgain()
    {
        QTemporaryDir dir;
        const QString document = Place(kOneLetterPage, dir.filePath(QStringLiteral("once.fodt")));
        FakeRunHost host;
        host.option1 = false;
        host.option2 = true;
        // The same path twice: a repeated entry is not refused, so both entries convert and the
        // second writes its single page again.
        host.entries = {document, document};
        UnguardedRun run(host);
        run.PushButton2_Click();
        QCOMPARE(host.scripted.errorReports(), QStringList());
        QCOMPARE(host.finished.size(), 2);
        QCOMPARE(host.finished[1].pages, 1);
    }
};

QTEST_GUILESS_MAIN(TestRunStems)
#include "test_run_stems.moc"
