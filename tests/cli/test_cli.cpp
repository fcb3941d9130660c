// The command-line converter as a user runs it.
#include "support/fixture_documents.h"
#include "support/cli_helpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <optional>
#include <unistd.h>

using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;
using folivane::testing::FixturePageCount;
using folivane::testing::Descendants;

namespace {

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run Cli(const QStringList &arguments, const QString &workingFolder = QString())
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), arguments);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// One A4 page, a Word 97 document.
const QString kA4Page = FixtureDocument(QStringLiteral("footnote.doc"));

bool ProcessGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    return text.mid(text.lastIndexOf(')') + 2, 1) == "Z"; // ended, waiting to be reaped
}

// The command line run with these environment variables added.
Run CliWith(const QStringList &arguments, const QStringList &environment)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : environment)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), arguments);
    p.waitForFinished(600000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Runs a program to its end under `timeout` with these environment variables added; its
// standard output, or nothing when it failed.
std::optional<QString> OutputWithin(const QString &program, const QStringList &arguments, const QStringList &environment, int seconds)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &variable : environment)
        env.insert(variable.section(u'=', 0, 0), variable.section(u'=', 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral("timeout"), QStringList{QStringLiteral("--kill-after=10"), QString::number(seconds), program} + arguments);
    if (!p.waitForFinished((seconds + 30) * 1000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return std::nullopt;
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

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
        // The cause alone: the window's place and plea for a screenshot are not the command line's.
        QVERIFY2(!run.err.contains(QStringLiteral(" at line ")), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("screenshot")), qPrintable(run.err));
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
        QCOMPARE(page.size(), QSize(1241, 1754)); // A4 at 150 dpi: 1240.2 x 1753.9, rounded up as pdftoppm does
        QCOMPARE(page.dotsPerMeterX(), 5906);      // the file's resolution: 150 dpi in pixels per metre
        QCOMPARE(page.dotsPerMeterY(), 5906);
        QVERIFY(run.err.contains(QStringLiteral("Converted 1 of 1 document(s), 0 failed, 1 page image(s) written.")));
    }

    // FOLIVANE_STAGE_TIMES=1 tells the PDF export apart from the drawing, and no stage goes below
    // zero when the export's share is taken out of the request that needed it.
    void stageTimesTellThePrintFromTheDrawing()
    {
        QTemporaryDir out;
        QProcess p;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FOLIVANE_STAGE_TIMES"), QStringLiteral("1"));
        p.setProcessEnvironment(environment);
        p.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), {QStringLiteral("--out"), out.path(), kA4Page});
        QVERIFY(p.waitForFinished(600000));
        QCOMPARE(p.exitCode(), 0);
        const QString err = QString::fromLocal8Bit(p.readAllStandardError());
        const QRegularExpressionMatch cpu =
            QRegularExpression(QStringLiteral("^stage CPU [^:]*: (.*)$"), QRegularExpression::MultilineOption).match(err);
        QVERIFY2(cpu.hasMatch(), qPrintable(err));
        QHash<QString, double> seconds;
        for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("(\\w+) (-?[0-9.]+) s")).globalMatch(cpu.captured(1)))
            seconds.insert(m.captured(1), m.captured(2).toDouble());
        for (const char *stage : {"load", "layout", "export", "draw", "encode"})
            QVERIFY2(seconds.contains(QLatin1String(stage)), qPrintable(stage + QStringLiteral(" missing: ") + cpu.captured(1)));
        QVERIFY2(seconds[QStringLiteral("export")] > 0, qPrintable(cpu.captured(1)));
        QVERIFY2(seconds[QStringLiteral("draw")] > 0, qPrintable(cpu.captured(1)));
        for (auto at = seconds.cbegin(); at != seconds.cend(); ++at)
            QVERIFY2(at.value() >= 0, qPrintable(cpu.captured(1)));
    }

    // --width and --height fit every page in a box, keeping its shape, whatever --dpi says.
    void pagesFitTheBox_data()
    {
        QTest::addColumn<QStringList>("box");
        QTest::addColumn<QSize>("portrait");  // A4
        QTest::addColumn<QSize>("landscape"); // US Letter
        QTest::newRow("width") << QStringList{"--width", "200", "--dpi", "300"} << QSize(200, 283) << QSize(200, 155);
        QTest::newRow("height") << QStringList{"--height", "150"} << QSize(106, 150) << QSize(194, 150);
        QTest::newRow("both") << QStringList{"--width", "160", "--height", "160"} << QSize(113, 160) << QSize(160, 124);
    }
    void pagesFitTheBox()
    {
        QFETCH(QStringList, box);
        QFETCH(QSize, portrait);
        QFETCH(QSize, landscape);
        QTemporaryDir dir;
        const QString wide = FixtureDocument(QStringLiteral("landscape-tables.docx"));
        const Run run = Cli(box + QStringList{QStringLiteral("--out"), dir.path(), kA4Page, wide});
        QCOMPARE(run.status, 0);
        // The bounded side exactly; the other to the pixel its shape rounds to.
        const auto fits = [](const QImage &page, QSize expected) {
            return std::abs(page.width() - expected.width()) + std::abs(page.height() - expected.height()) <= 1;
        };
        const QImage a4(dir.filePath(QStringLiteral("footnote_1.png")));
        QVERIFY2(fits(a4, portrait), qPrintable(QStringLiteral("%1x%2").arg(a4.width()).arg(a4.height())));
        for (int page = 1; page <= 3; ++page) {
            const QImage letter(dir.filePath(QStringLiteral("landscape-tables_%1.png").arg(page)));
            QVERIFY2(fits(letter, landscape), qPrintable(QStringLiteral("%1x%2").arg(letter.width()).arg(letter.height())));
        }
    }

    // Pages of any shape fit the box to the pixel their size in points gives, however large:
    // a page too large to draw at --dpi is still drawn for a box it fits at a lower resolution.
    void extremePagesFitTheBox_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("3 cm x 500 cm strip") << "3cm" << "500cm" << QSize(200, 33333);
        QTest::newRow("5 m square") << "500cm" << "500cm" << QSize(200, 200);
    }
    void extremePagesFitTheBox()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(QSize, expected);
        QTemporaryDir dir;
        QFile page(dir.filePath(QStringLiteral("page.fodt")));
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write(QStringLiteral(
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
                       "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                       "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                       "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
                       "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" office:version=\"1.3\" "
                       "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
                       "<office:automatic-styles><style:page-layout style:name=\"pm1\"><style:page-layout-properties "
                       "fo:page-width=\"%1\" fo:page-height=\"%2\" fo:margin-top=\"1cm\" fo:margin-bottom=\"1cm\" "
                       "fo:margin-left=\"0.5cm\" fo:margin-right=\"0.5cm\"/></style:page-layout></office:automatic-styles>"
                       "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"pm1\"/>"
                       "</office:master-styles><office:body><office:text><text:p>x</text:p></office:text></office:body>"
                       "</office:document>\n")
                       .arg(width, height)
                       .toUtf8());
        page.close();
        const Run run = Cli({QStringLiteral("--width"), QStringLiteral("200"), QStringLiteral("--out"), dir.path(), page.fileName()});
        QCOMPARE(run.status, 0);
        QCOMPARE(QImageReader(dir.filePath(QStringLiteral("page_1.png"))).size(), expected);
    }

    // Relative names are taken against the current folder, for documents and the output folder.
    void relativePaths_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("expectedFile"); // relative to the current folder; empty: none
        QTest::addColumn<QString>("expectedText"); // on stderr; %CWD% stands for the current folder
        QTest::newRow("beside, bare name") << QStringList{"--beside", "x.fodt"} << 0 << "x_1.png" << "%CWD%/x.fodt: 1 page(s)";
        QTest::newRow("beside, missing document")
            << QStringList{"--beside", "missing.fodt"} << 1 << "" << "%CWD%/missing.fodt: FAILED";
        QTest::newRow("relative output folder")
            << QStringList{"--out", "out", "x.fodt"} << 0 << "out/x_1.png" << "Images are in %CWD%/out";
    }
    void relativePaths()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, expectedFile);
        QFETCH(QString, expectedText);
        QTemporaryDir dir;
        const QString cwd = QFileInfo(dir.path()).canonicalFilePath();
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt"), dir.filePath(QStringLiteral("x.fodt"))));
        const Run run = Cli(arguments, cwd);
        QCOMPARE(run.status, status);
        QVERIFY2(run.err.contains(expectedText.replace(QStringLiteral("%CWD%"), cwd)), qPrintable(run.err));
        if (!expectedFile.isEmpty())
            QVERIFY2(QFile::exists(dir.filePath(expectedFile)), qPrintable(expectedFile));
    }

    void sameNameTwiceInOneRun()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a")) && QDir(dir.path()).mkpath(QStringLiteral("b")));
        const QString first = dir.filePath(QStringLiteral("a/dup.fodt"));
        const QString later = dir.filePath(QStringLiteral("b/dup.fodt"));
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/two_pages.fodt"), first));
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_TEST_DATA_DIR "/negative_indents.fodt"), later));
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run run = Cli({QStringLiteral("--out"), out, first, later});
        QCOMPARE(run.status, 1);
        QVERIFY2(run.err.contains(later + QStringLiteral(" was not converted")), qPrintable(run.err));
        QVERIFY(run.err.contains(QStringLiteral("Converted 1 of 2 document(s), 1 failed, 2 page image(s) written.")));
        QCOMPARE(CountPngs(out, QStringLiteral("dup")), 2);
        QCOMPARE(QImage(out + QStringLiteral("/dup_1.png")).size(), QSize(397, 560)); // the first document's A6 page
    }

    // Ctrl-C or SIGTERM in the middle of a document: the run ends as closing the window ends it.
    void interruptedRun_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("wholeGroup"); // as a terminal's Ctrl-C reaches every process of the job
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("name");
        QTest::newRow("SIGINT") << int(SIGINT) << false << 130 << "SIGINT";
        QTest::newRow("SIGTERM") << int(SIGTERM) << false << 143 << "SIGTERM";
        QTest::newRow("Ctrl-C to the process group") << int(SIGINT) << true << 130 << "SIGINT";
    }
    void interruptedRun()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, wholeGroup);
        QFETCH(int, status);
        QFETCH(QString, name);
        const QString document = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/long_document.fodt");
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QProcess cli;
        if (wholeGroup)
            cli.setChildProcessModifier([] { ::setpgid(0, 0); });
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), {QStringLiteral("--out"), out, document});
        QVERIFY(cli.waitForStarted());
        const qint64 pid = cli.processId();
        QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(out + QStringLiteral("/long_document_3.png")) || cli.state() == QProcess::NotRunning,
                                  "no page appeared", 120000);
        QVERIFY2(cli.state() == QProcess::Running, "the run ended before it could be interrupted");
        const QList<qint64> workers = Descendants(pid);
        QVERIFY2(!workers.isEmpty(), "the run has no engine worker");
        ::kill(wholeGroup ? -pid : pid, signalNumber);

        if (!cli.waitForFinished(60000)) {
            cli.kill();
            QFAIL("the command line did not end after the signal");
        }
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), status);
        QVERIFY2(err.contains(QStringLiteral("interrupted by %1 while converting %2.").arg(name, document)), qPrintable(err));
        QVERIFY2(!err.contains(QStringLiteral("Done.")) && !err.contains(QStringLiteral("Application Error")), qPrintable(err));
        for (qint64 worker : workers)
            QTRY_VERIFY2_WITH_TIMEOUT(ProcessGone(worker), qPrintable(QString::number(worker)), 10000);

        // Only complete pages remain, no hidden temporary file.
        const QStringList files = QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        QVERIFY(files.size() >= 3 && files.size() < 400);
        for (const QString &file : files) {
            QVERIFY2(QRegularExpression(QStringLiteral("^long_document_\\d+\\.png$")).match(file).hasMatch(), qPrintable(file));
            QVERIFY2(!QImage(out + u'/' + file).isNull(), qPrintable(file));
        }
    }

    // A page printed alone is the page printed in the whole document: its page-number and
    // page-count fields ("Page 3 of 4") included, and a page past the first run of pages.
    void pageAloneIsThePageInTheWhole_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QList<int>>("pages");
        QTest::newRow("page fields") << QStringLiteral(FOLIVANE_TEST_DATA_DIR "/page_fields.fodt") << QList<int>{1, 3, 4};
        QTest::newRow("after the first run") << FixtureDocument(QStringLiteral("many-pages.odt")) << QList<int>{33, 300};
        QTest::newRow("endnote page after the body") << QStringLiteral(FOLIVANE_TEST_DATA_DIR "/endnote.fodt") << QList<int>{2};
    }
    void pageAloneIsThePageInTheWhole()
    {
        QFETCH(QString, document);
        QFETCH(QList<int>, pages);
        QTemporaryDir dir;
        const QString stem = QFileInfo(document).completeBaseName();
        const Run whole = Cli({QStringLiteral("--out"), dir.filePath(QStringLiteral("whole")), document});
        QVERIFY2(whole.status == 0, qPrintable(whole.err));
        for (int page : pages) {
            const QString name = QStringLiteral("/%1_%2.png").arg(stem).arg(page);
            const QString alone = dir.filePath(QStringLiteral("alone-%1").arg(page));
            const Run run = Cli({QStringLiteral("--pages"), QString::number(page), QStringLiteral("--out"), alone, document});
            QVERIFY2(run.status == 0, qPrintable(run.err));
            const QImage expected = QImage(dir.filePath(QStringLiteral("whole")) + name).convertToFormat(QImage::Format_RGB888);
            QVERIFY2(!expected.isNull(), qPrintable(name));
            QVERIFY2(QImage(alone + name).convertToFormat(QImage::Format_RGB888) == expected, qPrintable(name));
        }
    }

    // A document that states no paper size is printed on the system's paper, as LibreOffice's
    // own converter prints it: libpaper's choice where it is installed, else the locale's LC_PAPER
    // (A4 in the C locale, Letter in en_US).
    void paperOfADocumentWithoutOneIsTheSystems_data()
    {
        QTest::addColumn<QStringList>("environment");
        QTest::addColumn<QString>("paper");
        QTest::addColumn<QSize>("pixels"); // at 96 dpi
        QTest::newRow("A4 system") << QStringList{QStringLiteral("LC_PAPER=C.UTF-8")} << QStringLiteral("595.304 x 841.89") << QSize(794, 1123);
        QTest::newRow("Letter system") << QStringList{QStringLiteral("LC_PAPER=en_US.UTF-8")} << QStringLiteral("612 x 792") << QSize(816, 1056);
    }
    void paperOfADocumentWithoutOneIsTheSystems()
    {
        QFETCH(QStringList, environment);
        QFETCH(QString, paper);
        QFETCH(QSize, pixels);
        QTemporaryDir dir;
        // The locale is compiled here, so the machine need not have generated it.
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("locales"))));
        QVERIFY2(OutputWithin(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("en_US"), QStringLiteral("-f"), QStringLiteral("UTF-8"),
                                                             dir.filePath(QStringLiteral("locales/en_US.UTF-8"))},
                               {}, 120),
                 "localedef could not compile en_US.UTF-8");
        environment << QStringLiteral("LOCPATH=") + dir.filePath(QStringLiteral("locales"));
        environment << QStringLiteral("LC_ALL="); // else it would override LC_PAPER
        const QString document = QStringLiteral(FOLIVANE_TEST_DATA_DIR "/no_paper_size.fodt");

        // LibreOffice's own converter, as a user runs it.
        QVERIFY(OutputWithin(QStringLiteral("soffice"),
                              {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                               QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("pdf"),
                               QStringLiteral("--outdir"), dir.path(), document},
                              environment, 180));
        const QString info = OutputWithin(QStringLiteral("pdfinfo"), {dir.filePath(QStringLiteral("no_paper_size.pdf"))}, {}, 60).value_or(QString());
        QVERIFY2(info.contains(QStringLiteral("Page size:       ") + paper + QStringLiteral(" pts")), qPrintable(info));

        const Run run = CliWith({QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), document}, environment);
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(QImage(dir.filePath(QStringLiteral("out/no_paper_size_1.png"))).size(), pixels);
    }

    // A read warning does not refuse a document LibreOffice reads whole: it converts, and the
    // warning is named in the report and in the document's message.
    void readWarningConvertsWithItsWarning()
    {
        QTemporaryDir dir;
        const QString document = FixtureDocument(QStringLiteral("read-warning.odt"));
        const Run run = Cli({QStringLiteral("--out"), dir.path(), QStringLiteral("--report"), QStringLiteral("-"), document});
        QVERIFY2(run.status == 0, qPrintable(run.err));
        QCOMPARE(CountPngs(dir.path(), QStringLiteral("read-warning")), FixturePageCount(QStringLiteral("read-warning.odt")));
        const QJsonObject record = QJsonDocument::fromJson(run.out.section(u'\n', 0, 0).toUtf8()).object();
        QCOMPARE(record.value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
        const QJsonArray warnings = record.value(QStringLiteral("warnings")).toArray();
        QCOMPARE(warnings.size(), 1);
        QVERIFY2(warnings[0].toString().contains(QStringLiteral("LibreOffice warned")), qPrintable(warnings[0].toString()));
        QVERIFY2(run.err.contains(QStringLiteral("read-warning.odt: LibreOffice warned")), qPrintable(run.err));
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
