// The command-line converter as a user runs it.
#include "support/fixture_documents.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;
using folivane::testing::FixturePageCount;

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run Cli(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), arguments);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// One A4 page, a Word 97 document.
const QString kA4Page = FixtureDocument(QStringLiteral("footnote.doc"));

int CountPngs(const QString &folder, const QString &stem)
{
    return static_cast<int>(QDir(folder).entryList({stem + QStringLiteral("_*.png")}, QDir::Files).size());
}

} // namespace

class TestCli : public QObject {
    Q_OBJECT
private slots:
    void badUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("nothing") << QStringList{};
        QTest::newRow("no destination") << QStringList{kA4Page};
        QTest::newRow("two destinations") << QStringList{"--out", "/tmp", "--beside", kA4Page};
        QTest::newRow("no documents") << QStringList{"--out", "/tmp"};
        QTest::newRow("bad dpi") << QStringList{"--dpi", "lots", "--out", "/tmp", kA4Page};
        QTest::newRow("unknown option") << QStringList{"--frobnicate"};
        QTest::newRow("bad timeout") << QStringList{"--timeout", "0", "--out", "/tmp", kA4Page};
    }
    void badUsage()
    {
        QFETCH(QStringList, arguments);
        const Run run = Cli(arguments);
        QCOMPARE(run.status, 2);
        QVERIFY(run.err.contains(QStringLiteral("--help")));
    }

    void helpDescribesEverything()
    {
        const Run run = Cli({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        for (const char *word : {"--out", "--beside", "--dpi", "--timeout", "Exit status"})
            QVERIFY2(run.out.contains(QLatin1String(word)), word);
    }

    void mixedBatchGoesOnAfterABadDocument()
    {
        QTemporaryDir out;
        const int mixedPages = FixturePageCount(QStringLiteral("mixed-page-sizes.odt"));
        QVERIFY(mixedPages > 1);
        const Run run = Cli({QStringLiteral("--out"), out.path(), kA4Page, BadInput(QStringLiteral("truncated.docx")),
                             FixtureDocument(QStringLiteral("mixed-page-sizes.odt"))});
        QCOMPARE(run.status, 1);
        QCOMPARE(CountPngs(out.path(), QStringLiteral("footnote")), 1);
        QCOMPARE(CountPngs(out.path(), QStringLiteral("mixed-page-sizes")), mixedPages);
        QCOMPARE(CountPngs(out.path(), QStringLiteral("truncated")), 0);
        QVERIFY2(run.err.contains(QStringLiteral("Application Error: ")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("in Folivane2021/08/31.Word1.SaveDocAsPNG at line 128")));
        const QString summary = QStringLiteral("Converted 2 of 3 document(s), 1 failed, %1 page image(s) written.").arg(1 + mixedPages);
        QVERIFY2(run.err.contains(summary), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Done.")));
    }

    void besideAndResolution()
    {
        QTemporaryDir dir;
        const QString doc = dir.filePath(QStringLiteral("letter.doc"));
        QFile::copy(kA4Page, doc);
        const Run run = Cli({QStringLiteral("--beside"), QStringLiteral("--dpi"), QStringLiteral("150"), dir.path()});
        QCOMPARE(run.status, 0);
        const QImage page(dir.filePath(QStringLiteral("letter_1.png")));
        QCOMPARE(page.size(), QSize(1240, 1754)); // A4 at 150 dpi
        QVERIFY(run.err.contains(QStringLiteral("Converted 1 of 1 document(s), 0 failed, 1 page image(s) written.")));
    }

    void createsTheOutputFolder()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("new/deeper"));
        const Run run = Cli({QStringLiteral("--out"), out, kA4Page});
        QCOMPARE(run.status, 0);
        QCOMPARE(CountPngs(out, QStringLiteral("footnote")), 1);
    }
};

QTEST_GUILESS_MAIN(TestCli)
#include "test_cli.moc"
