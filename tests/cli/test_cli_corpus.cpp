// Every real document of the corpus through the command-line converter: the convertible ones give
// exactly as many images as LibreOffice's own PDF export has pages, the broken ones fail without
// costing the others.
#include "support/corpus.h"
#include "support/corpus_reference.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using folivane::testing::CorpusEntries;
using folivane::testing::CorpusFile;
using folivane::testing::ReferencePages;

// The corpus test runs every corpus file through one folivane-cli process, so a broken file that
// stopped the batch would also leave the good files without images.
class TestCliCorpus : public QObject {
    Q_OBJECT
private slots:
    void wholeCorpus()
    {
        const auto entries = CorpusEntries();
        // Asking for more than 20 entries keeps an empty or cut-down corpus from passing with
        // nothing checked.
        QVERIFY(entries.size() > 20);
        const auto reference = ReferencePages();
        QVERIFY2(!reference.isEmpty(), "the corpus reference was not made");
        QTemporaryDir out;
        QStringList arguments{QStringLiteral("--out"), out.path()};
        for (const auto &entry : entries)
            arguments << CorpusFile(entry.file);
        QProcess p;
        // Forwarding sends standard output straight to the test's own output, while standard error
        // stays captured for the summary check below.
        p.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        p.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), arguments);
        // The limit is 1200000 ms, twenty minutes, for the whole corpus in one run.
        QVERIFY(p.waitForFinished(1200000));
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        // Exit status 1 is expected because the corpus holds broken files, and any failed document
        // makes the run end with 1.
        QCOMPARE(p.exitCode(), 1); // the broken files fail

        int bad = 0;
        for (const auto &entry : entries) {
            // The stem is the name up to its last dot, so "a.b.docx" gives "a.b" and its images
            // match "a.b_*.png".
            const QString stem = entry.file.left(entry.file.lastIndexOf(u'.'));
            const int pngs = static_cast<int>(QDir(out.path()).entryList({stem + QStringLiteral("_*.png")}, QDir::Files).size());
            if (entry.badInput) {
                ++bad;
                QVERIFY2(pngs == 0, qPrintable(entry.file));
            } else {
                // A file missing from the reference gives -1, which no image count can equal, so
                // it fails rather than passing.
                const int expected = reference.value(entry.file, -1);
                QVERIFY2(pngs == expected, qPrintable(QStringLiteral("%1: %2 images, %3 pages").arg(entry.file).arg(pngs).arg(expected)));
            }
        }
        // The summary must name exactly as many failures as there are broken entries.
        QVERIFY2(err.contains(QStringLiteral(", %1 failed,").arg(bad)), qPrintable(err.right(2000)));
    }
};

FOLIVANE_CORPUS_TEST_MAIN(TestCliCorpus)
#include "test_cli_corpus.moc"
