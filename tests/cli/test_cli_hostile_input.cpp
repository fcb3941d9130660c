// The command line given input meant to break it: a list that never ends, a file that is no
// report to sum up, and file names that would write control sequences to the terminal.
#include "support/fixture_documents.h"
#include "cli_batch_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using folivane::testing::BadInput;
using folivane::testing::Bytes;
using folivane::testing::FixtureDocument;
using folivane::testing::Place;

using namespace folivane::testing::batch;

namespace {

// The bytes this process has read with read(2) so far, from /proc/PID/io.
qint64 BytesRead(qint64 pid)
{
    QFile io(QStringLiteral("/proc/%1/io").arg(pid));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : io.readAll().split('\n'))
        if (line.startsWith("rchar:"))
            return line.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace

class TestCliHostileInput : public QObject {
    Q_OBJECT

private slots:
    // Lines with no end are refused as soon as one is longer than any path, naming the bound.
    void listWithoutSeparators()
    {
        QTemporaryDir dir;
        QProcess cli;
        cli.start(QStringLiteral("timeout"), {QStringLiteral("--kill-after=10"), QStringLiteral("60"), kCli, QStringLiteral("--out"), dir.filePath(QStringLiteral("out")),
                                              QStringLiteral("--from"), QStringLiteral("/dev/zero")});
        QVERIFY(cli.waitForFinished(90000));
        QVERIFY2(cli.exitCode() < 124, "the list was still read after 60 seconds");
        QCOMPARE(cli.exitCode(), 1);
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        QVERIFY2(err.contains(QStringLiteral("longer than PATH_MAX")), qPrintable(err));
    }

    // NUL bytes without end are empty names, read on and on: a signal still ends the run.
    void endlessListStillEndsOnASignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGINT") << int(SIGINT);
    }
    void endlessListStillEndsOnASignal()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        QProcess cli;
        cli.start(kCli, {QStringLiteral("-0"), QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), QStringLiteral("--from"),
                         QStringLiteral("/dev/zero")});
        QVERIFY(cli.waitForStarted());
        // The list is read only once the run watches for signals.
        QTRY_VERIFY_WITH_TIMEOUT(BytesRead(cli.processId()) > 16 * 1024 * 1024 || cli.state() == QProcess::NotRunning, 60000);
        QCOMPARE(cli.state(), QProcess::Running);
        ::kill(static_cast<pid_t>(cli.processId()), signalNumber);
        if (!cli.waitForFinished(30000)) {
            cli.kill();
            cli.waitForFinished();
            QFAIL("the run did not end on the signal");
        }
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), 128 + signalNumber);
    }

    // --summarize of a file that holds no report line is refused; an empty report is a report.
    void summarizeRefusesWhatIsNoReport_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("status");
        QTest::newRow("a document") << Bytes(FixtureDocument(QStringLiteral("letter.docx"))) << 2;
        QTest::newRow("text") << QByteArray("one\ntwo\n{\"a\": 1}\n") << 2;
        QTest::newRow("an empty report") << QByteArray() << 0;
        QTest::newRow("one line, cut short") << QByteArray("{\"path\":\"/in/a.docx\",\"giv") << 0;
    }
    void summarizeRefusesWhatIsNoReport()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, status);
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("given")));
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size());
        file.close();
        const Run run = Cli({QStringLiteral("--summarize"), file.fileName()});
        QCOMPARE(run.status, status);
        if (status != 0) {
            QVERIFY2(run.err.contains(QStringLiteral("%1 is not a report made with --report").arg(file.fileName())), qPrintable(run.err));
            QVERIFY2(run.err.count(QLatin1Char('\n')) <= 2, qPrintable(run.err)); // one message, not one per line
            QVERIFY2(run.out.isEmpty(), qPrintable(run.out));
        }
    }

    // A name holding a terminal's control sequence and a newline is shown escaped on standard
    // error, so that it can neither drive the terminal nor pass for another line; the report
    // keeps the name as it is.
    void namesAreShownEscaped()
    {
        QTemporaryDir dir;
        const QString name = QStringLiteral("in/a\x1b]0;owned\x07\x1b[2J\n[2/2] b.docx: 1 page(s).docx");
        const QString document = Place(BadInput(QStringLiteral("zero-bytes.docx")), dir.filePath(name));
        const QString report = dir.filePath(QStringLiteral("report.jsonl"));
        const Run run = Cli({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), dir.filePath(QStringLiteral("out")),
                             QStringLiteral("--report"), report, document});
        QCOMPARE(run.status, 1);
        QVERIFY2(!run.err.contains(QLatin1Char('\x1b')) && !run.err.contains(QLatin1Char('\x07')), qPrintable(run.err));
        QVERIFY2(!run.err.contains(QStringLiteral("\n[2/2] b.docx")), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("[1/1] %1/in/a\\x1B]0;owned\\x07\\x1B[2J\\x0A[2/2] b.docx: 1 page(s).docx: FAILED").arg(dir.path())),
                 qPrintable(run.err));
        QCOMPARE(Field(ReportObjects(Bytes(report)), "path"), QStringList{document});
    }
};

QTEST_GUILESS_MAIN(TestCliHostileInput)
#include "test_cli_hostile_input.moc"
