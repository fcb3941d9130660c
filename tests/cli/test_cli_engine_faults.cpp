// The command line against a fake engine. Told to end, it ends with the usual status for the
// signal and leaves nothing behind, neither the engine's temporary folders nor unfinished pages;
// a document that breaks the engine costs the others nothing.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <unistd.h>

namespace {

// FakeEngine points the command line at the fake engine, passes the fake engine's behaviour in
// FAKE_ENGINE_MODE, and sets TMPDIR to tmp so that the engine's temporary folders appear where
// EngineFolders looks.
QProcessEnvironment FakeEngine(const QString &tmp, const QByteArray &mode)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("FOLIVANE_ENGINE"), QStringLiteral(FOLIVANE_BIN_DIR "/fake_engine"));
    env.insert(QStringLiteral("FOLIVANE_OFFICE_PATH"), QDir::tempPath());
    env.insert(QStringLiteral("FOLIVANE_ENGINE_PROFILES"), tmp + QStringLiteral("/profiles"));
    env.insert(QStringLiteral("FAKE_ENGINE_MODE"), QString::fromLatin1(mode));
    env.insert(QStringLiteral("TMPDIR"), tmp);
    return env;
}

// The file only has to exist with some bytes in it, because the fake engine decides what each
// document yields; the folder is created with its parents first.
QString Document(const QString &folder, const QString &name = QStringLiteral("letter.doc"))
{
    QDir().mkpath(folder);
    const QString path = folder + u'/' + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("a document");
    return path;
}

QStringList EngineFolders(const QString &tmp)
{
    // QDir::Hidden is included so that a hidden folivane-engine-* folder still counts as left
    // behind.
    return QDir(tmp).entryList({QStringLiteral("folivane-engine-*")}, QDir::Dirs | QDir::Hidden);
}

} // namespace

class TestCliEngineFaults : public QObject {
    Q_OBJECT
private slots:
    void endsCleanlyOnSignal_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("wholeGroup"); // as a terminal sends it, two jobs at work
        // Each several times: the engine's clean-up raced with the run's own.
        for (int round = 1; round <= 3; ++round) {
            // Each round adds four single-process rows and two process-group rows, 18 rows over
            // the three rounds.
            QTest::addRow("SIGHUP %d", round) << int(SIGHUP) << QStringLiteral("SIGHUP") << false;
            QTest::addRow("SIGINT %d", round) << int(SIGINT) << QStringLiteral("SIGINT") << false;
            QTest::addRow("SIGTERM %d", round) << int(SIGTERM) << QStringLiteral("SIGTERM") << false;
            QTest::addRow("SIGQUIT %d", round) << int(SIGQUIT) << QStringLiteral("SIGQUIT") << false;
            QTest::addRow("SIGINT to the group %d", round) << int(SIGINT) << QStringLiteral("SIGINT") << true;
            QTest::addRow("SIGHUP to the group %d", round) << int(SIGHUP) << QStringLiteral("SIGHUP") << true;
        }
    }
    void endsCleanlyOnSignal()
    {
        QFETCH(int, signalNumber);
        QFETCH(QString, name);
        QFETCH(bool, wholeGroup);
        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(tmp);
        QProcess cli;
        cli.setProcessEnvironment(FakeEngine(tmp, "hang-on-render"));
        // The child becomes leader of its own process group, so kill(-pid) reaches the command
        // line and its children but not the test runner.
        if (wholeGroup)
            cli.setChildProcessModifier([] { ::setpgid(0, 0); });
        QStringList arguments{QStringLiteral("--timeout"), QStringLiteral("30"), QStringLiteral("--out"), out};
        // In the group case two extra documents with --jobs 2 keep two jobs busy when the signal
        // arrives, and note.doc makes three documents in all.
        if (wholeGroup)
            arguments << QStringLiteral("--jobs") << QStringLiteral("2")
                      << Document(dir.filePath(QStringLiteral("1"))) << Document(dir.filePath(QStringLiteral("2")), QStringLiteral("memo.doc"));
        arguments << Document(dir.filePath(QStringLiteral("3")), QStringLiteral("note.doc"));
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), arguments);
        QVERIFY(cli.waitForStarted());
        // The test waits until an engine folder exists under tmp or the run has ended, whichever
        // comes first.
        QTRY_VERIFY_WITH_TIMEOUT(!EngineFolders(tmp).isEmpty() || cli.state() != QProcess::Running, 20000);
        QTest::qWait(300); // the engine is asked for a page by now
        // A run that already ended would make the signal test nothing.
        QVERIFY2(cli.state() == QProcess::Running, "the run ended before it could be told to");
        const pid_t pid = static_cast<pid_t>(cli.processId());
        ::kill(wholeGroup ? -pid : pid, signalNumber);
        if (!cli.waitForFinished(20000)) {
            // The process is killed so it does not outlive the failed test.
            cli.kill();
            QFAIL("the command line did not end after the signal");
        }
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        // The command line must exit on its own, not die by the signal, with 128 plus the signal
        // number, for example 143 for SIGTERM (15).
        QCOMPARE(cli.exitCode(), 128 + signalNumber);
        QVERIFY2(err.contains(QStringLiteral("interrupted by %1").arg(name)), qPrintable(err));
        QVERIFY2(EngineFolders(tmp).isEmpty(), qPrintable(EngineFolders(tmp).join(u' ')));
        // Nothing at all may remain in out, not even hidden or partial page files; an out folder
        // that was never made also gives an empty list.
        QCOMPARE(QDir(out).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    // A document refused for its output names, which would crash or hang the engine, and a
    // good one after it: the good one converts.
    void refusedDocumentCostsTheOthersNothing_data()
    {
        QTest::addColumn<QString>("script");
        // The script makes the fake engine crash, or hang, on the document in folder b; its a.doc
        // has the same name as a/a.doc, so both would take the a_N.png names.
        QTest::newRow("crash") << QStringLiteral("b/a.doc=crash");
        QTest::newRow("hang") << QStringLiteral("b/a.doc=hang");
    }
    void refusedDocumentCostsTheOthersNothing()
    {
        QFETCH(QString, script);
        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QDir().mkpath(tmp);
        QProcess cli;
        QProcessEnvironment env = FakeEngine(tmp, "ok");
        env.insert(QStringLiteral("FAKE_ENGINE_OPEN"), script);
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"),
                  {QStringLiteral("--timeout"), QStringLiteral("5"), QStringLiteral("--jobs"), QStringLiteral("2"),
                   QStringLiteral("--out"), out, Document(dir.filePath(QStringLiteral("a")), QStringLiteral("a.doc")),
                   Document(dir.filePath(QStringLiteral("b")), QStringLiteral("a.doc")),
                   Document(dir.filePath(QStringLiteral("c")), QStringLiteral("good.doc"))});
        // The wait of 60 s is well above the 5 s engine timeout, so a hang that the timeout does
        // not end shows up as a failure.
        QVERIFY(cli.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        // Status 1 counts the refused document as failed, while a/a.doc and good.doc still give
        // three pages each.
        QCOMPARE(cli.exitCode(), 1);
        QVERIFY2(err.contains(QStringLiteral("would take the names")), qPrintable(err));
        QCOMPARE(QDir(out).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name),
                 (QStringList{"a_1.png", "a_2.png", "a_3.png", "good_1.png", "good_2.png", "good_3.png"}));
        QVERIFY2(EngineFolders(tmp).isEmpty(), qPrintable(EngineFolders(tmp).join(u' ')));
    }

    // The engine is told which pages will be drawn, so that it prints only them; with every page
    // wanted it is told nothing.
    void wantedPagesAreToldToTheEngine_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("requests");
        // Wanted pages reach the engine sorted as a range, so "3,2" becomes "want 2-3" and the
        // pages render in ascending order; with no --pages there is no want line.
        QTest::newRow("first page") << QStringList{"--pages", "1"} << QStringLiteral("want 1\nrender 1\n");
        QTest::newRow("two pages") << QStringList{"--pages", "3,2"} << QStringLiteral("want 2-3\nrender 2\nrender 3\n");
        QTest::newRow("every page") << QStringList{} << QStringLiteral("render 1\nrender 2\nrender 3\n");
    }
    void wantedPagesAreToldToTheEngine()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, requests);
        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        QProcess cli;
        QProcessEnvironment env = FakeEngine(tmp, "ok");
        // The fake engine appends each request it gets to this file, and the test compares the
        // whole log exactly.
        env.insert(QStringLiteral("FAKE_ENGINE_REQUESTS"), dir.filePath(QStringLiteral("requests")));
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"),
                  options + QStringList{QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), Document(dir.path())});
        QVERIFY(cli.waitForFinished(60000));
        QVERIFY2(cli.exitCode() == 0, cli.readAllStandardError().constData());
        QFile log(dir.filePath(QStringLiteral("requests")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), requests);
    }

    // A report reader that went away is a report that cannot be written, not the end of the run.
    void closedReportIsReported()
    {
        QTemporaryDir dir;
        const QString tmp = dir.filePath(QStringLiteral("tmp"));
        QDir().mkpath(tmp);
        QProcess shell;
        shell.setProcessEnvironment(FakeEngine(tmp, "ok"));
        // The report goes to standard output, which is piped into true; true exits without
        // reading, so the report pipe closes. PIPESTATUS[0] is the command line's own status,
        // written to standard error, and $0, $1 and $2 are the words after the script.
        shell.start(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral("timeout 60 \"$0\" --report - --out \"$1\" \"$2\" | true; "
                                                          "echo \"status ${PIPESTATUS[0]}\" >&2"),
                     QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), dir.filePath(QStringLiteral("out")), Document(dir.path())});
        QVERIFY(shell.waitForFinished(90000));
        const QString err = QString::fromLocal8Bit(shell.readAllStandardError());
        // Status 1 rules out 124, a timeout, and 141, death by SIGPIPE.
        QVERIFY2(err.contains(QStringLiteral("status 1\n")), qPrintable(err));
        QVERIFY2(err.contains(QStringLiteral("cannot be written")), qPrintable(err));
        QVERIFY2(EngineFolders(tmp).isEmpty(), qPrintable(EngineFolders(tmp).join(u' ')));
    }
};

QTEST_GUILESS_MAIN(TestCliEngineFaults)
#include "test_cli_engine_faults.moc"
