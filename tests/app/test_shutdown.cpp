/*
 * Starts the window program as a child process on the offscreen platform, lets it be closed or
 * sent a signal during a run, and checks from outside how it ended. Each test reads the child's
 * standard output and skips when it reports that the engine cannot start. It then requires the
 * output to end with a CLOSING line, takes the worker process ids from its WORKERS line and waits
 * up to ten seconds for each to be gone. Last, every file left in the output folder must be a page
 * image with the expected name that loads as a whole image.
 */
#include "support/fixture_documents.h"

#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

bool ProcessGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A reaped process has no /proc entry, so a failed open counts as gone.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray text = stat.readAll();
    // The command name in the stat line sits in parentheses and may itself hold a ')', so the last
    // one is taken; the state letter is two characters on, past the space. For "42 (a) b) Z 1" the
    // last ')' is followed by " Z", so the process counts as ended.
    const qsizetype close = text.lastIndexOf(')');
    return close > 0 && text.mid(close + 2, 1) == "Z"; // ended, waiting to be reaped
}

} // namespace

class TestShutdown : public QObject {
    Q_OBJECT
private slots:
    // Closing the window while a page is being made ends the program at once: its engine worker
    // goes with it and the output folder holds only complete pages.
    void closingDuringARun()
    {
        const QString document = QStringLiteral(FOLIVANE_CORPUS_DIR "/poi__Bug50955.doc");
        if (!QFile::exists(document))
            QSKIP("The test document is not available.");
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(out));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        child.setProcessEnvironment(env);
        // The child is given a mode word, an ini file inside the temporary folder, the document
        // and the output folder.
        child.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane_window_child"),
                    {QStringLiteral("close-during-run"), dir.filePath(QStringLiteral("s.ini")), document, out});
        // Waits at most 180 seconds; a child that has not finished by then fails the test.
        QVERIFY(child.waitForFinished(180000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        if (output.contains(QStringLiteral("Error 842001")))
            QSKIP("The document engine cannot be started in this build.");
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        QVERIFY2(output.endsWith(QStringLiteral("CLOSING\n")), qPrintable(output));
        QVERIFY2(!output.contains(QStringLiteral("Done.")), qPrintable(output));

        // The ids are space-separated after WORKERS. If the line is missing, captured(1) is empty
        // and so is the list, which the next check rejects.
        const auto workers = QRegularExpression(QStringLiteral("WORKERS([ 0-9]*)\n")).match(output).captured(1).split(
            u' ', Qt::SkipEmptyParts);
        QVERIFY2(!workers.isEmpty(), "the run had no engine worker");
        for (const QString &pid : workers)
            QTRY_VERIFY2_WITH_TIMEOUT(ProcessGone(pid.toLongLong()), qPrintable(pid), 10000);

        // Pages are encoded on other threads, so how many were finished varies; none may be partial.
        const QStringList files = QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System);
        for (const QString &name : files) {
            // Hidden and System are listed too, so a leftover temporary or partial file would
            // break this name pattern or fail to load as an image.
            QVERIFY2(QRegularExpression(QStringLiteral("^poi__Bug50955_\\d+\\.png$")).match(name).hasMatch(), qPrintable(name));
            QVERIFY2(!QImage(out + u'/' + name).isNull(), qPrintable(name));
        }
    }

    // A logout or a kill during a run ends the window program as closing it does: exit 128 +
    // the signal, its workers gone, no partial page in the output folder, nothing of its own
    // left in the temporary folder.
    void signalDuringARun_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void signalDuringARun()
    {
        QFETCH(int, signalNumber);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        QVERIFY(QDir().mkpath(out) && QDir().mkpath(temp));
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path()); // else Qt makes one in TMPDIR
        child.setProcessEnvironment(env);
        child.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane_window_child"),
                    {QStringLiteral("signal-during-run"), dir.filePath(QStringLiteral("s.ini")),
                     folivane::testing::FixtureDocument(QStringLiteral("many-pages.odt")), out, QString::number(signalNumber)});
        QVERIFY(child.waitForFinished(180000));
        const QString output = QString::fromUtf8(child.readAllStandardOutput());
        if (output.contains(QStringLiteral("Error 842001")))
            QSKIP("The document engine cannot be started in this build.");
        QVERIFY2(output.endsWith(QStringLiteral("CLOSING\n")), qPrintable(output));
        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        // A signal ends the program with 128 plus its number, e.g. 143 for SIGTERM (15) and 129
        // for SIGHUP (1).
        QCOMPARE(child.exitCode(), 128 + signalNumber);

        const auto workers = QRegularExpression(QStringLiteral("WORKERS([ 0-9]*)\n")).match(output).captured(1).split(
            u' ', Qt::SkipEmptyParts);
        QVERIFY2(!workers.isEmpty(), "the run had no engine worker");
        for (const QString &pid : workers)
            QTRY_VERIFY2_WITH_TIMEOUT(ProcessGone(pid.toLongLong()), qPrintable(pid), 10000);
        for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            QVERIFY2(QRegularExpression(QStringLiteral("^many-pages_\\d+\\.png$")).match(name).hasMatch(), qPrintable(name));
            QVERIFY2(!QImage(out + u'/' + name).isNull(), qPrintable(name));
        }
        // The temporary folder must become empty within ten seconds; on failure, the message names
        // whatever is still there.
        QTRY_VERIFY2_WITH_TIMEOUT(QDir(temp).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                                  qPrintable(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).join(u' ')),
                                  10000);
    }
};

QTEST_GUILESS_MAIN(TestShutdown)
#include "test_shutdown.moc"
