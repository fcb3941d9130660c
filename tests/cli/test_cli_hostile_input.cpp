// The command line given input meant to break it: a list that never ends.
#include "cli_batch_support.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>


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
};

QTEST_GUILESS_MAIN(TestCliHostileInput)
#include "test_cli_hostile_input.moc"
