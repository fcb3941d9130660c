// The command line leaves nothing in the temporary folder or the engine profiles: not after a
// run, not after a worker was killed in the middle of a document. The printed PDF never touches
// the disk at all.
#include "support/fixture_documents.h"
#include "support/cli_helpers.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <QDateTime>

#include <array>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>

using folivane::testing::FixtureDocument;
using folivane::testing::Descendants;

namespace {

QStringList FilesUnder(const QString &folder, const QStringList &patterns = {})
{
    QStringList files;
    QDirIterator it(folder, patterns, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    return files;
}

} // namespace

class TestCliTempFiles : public QObject {
    Q_OBJECT
private slots:
    void nothingLeftBehind_data()
    {
        QTest::addColumn<bool>("killWorker");
        QTest::newRow("after a run") << false;
        QTest::newRow("after a worker was killed") << true;
    }
    void nothingLeftBehind()
    {
        QFETCH(bool, killWorker);
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        const QString profiles = dir.filePath(QStringLiteral("profiles"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(temp));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        env.insert(QStringLiteral("FOLIVANE_ENGINE_PROFILES"), profiles);
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"),
                  {QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), out,
                   QStringLiteral(FOLIVANE_TEST_DATA_DIR "/long_document.fodt"), FixtureDocument(QStringLiteral("picture.docx"))});
        QVERIFY(cli.waitForStarted());
        if (killWorker) {
            QTRY_VERIFY2_WITH_TIMEOUT(QFile::exists(out + QStringLiteral("/long_document_3.png")) || cli.state() == QProcess::NotRunning,
                                      "no page appeared", 120000);
            QVERIFY2(cli.state() == QProcess::Running, "the run ended before its worker could be killed");
            QVERIFY2(FilesUnder(temp, {QStringLiteral("*.pdf")}).isEmpty() && FilesUnder(profiles, {QStringLiteral("*.pdf")}).isEmpty(),
                     "a printed PDF was written to disk");
            const QList<qint64> workers = Descendants(cli.processId());
            QVERIFY2(!workers.isEmpty(), "the run has no engine worker");
            for (qint64 worker : workers)
                ::kill(pid_t(worker), SIGKILL);
        }
        if (!cli.waitForFinished(300000)) {
            cli.kill();
            QFAIL("the command line did not end");
        }
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        QCOMPARE(cli.exitStatus(), QProcess::NormalExit);
        QCOMPARE(cli.exitCode(), killWorker ? 1 : 0);
        QVERIFY2(QFile::exists(out + QStringLiteral("/picture_1.png")), qPrintable(err)); // the next document had a new worker
        QVERIFY2(FilesUnder(temp).isEmpty(), qPrintable(FilesUnder(temp).join(u'\n')));
        QVERIFY2(FilesUnder(profiles, {QStringLiteral("*.pdf"), QStringLiteral("print")}).isEmpty(), "printed PDFs were left in the profiles");
    }

    // A run killed outright (SIGKILL: nothing of it runs) can leave a page being written and its
    // worker's temporary folder. The next run that writes into the same folder, and the next
    // worker started, remove what such a run left, and nothing else: not what a live run is
    // writing (too new), not a file of the user's.
    void leftoversOfAKilledRunAreRemovedLater()
    {
        QTemporaryDir dir;
        const QString temp = dir.filePath(QStringLiteral("tmp"));
        const QString out = dir.filePath(QStringLiteral("out"));
        QVERIFY(QDir().mkpath(temp) && QDir().mkpath(out));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TMPDIR"), temp);
        QProcess cli;
        cli.setProcessEnvironment(env);
        cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"),
                  {QStringLiteral("--out"), out, QStringLiteral(FOLIVANE_TEST_DATA_DIR "/long_document.fodt")});
        QVERIFY(cli.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out + QStringLiteral("/long_document_3.png")) || cli.state() == QProcess::NotRunning, 120000);
        QVERIFY2(cli.state() == QProcess::Running, "the run ended before it could be killed");
        const QList<qint64> workers = Descendants(cli.processId());
        ::kill(pid_t(cli.processId()), SIGKILL);
        cli.waitForFinished(10000);
        for (qint64 worker : workers)
            QTRY_VERIFY_WITH_TIMEOUT(!QFileInfo::exists(QStringLiteral("/proc/%1/exe").arg(worker)), 20000);
        QVERIFY2(!QDir(temp).entryList({QStringLiteral("folivane-engine-*")}, QDir::Dirs).isEmpty(), "the killed run left nothing");

        const auto make = [&](const QString &name) {
            QFile f(out + u'/' + name);
            QVERIFY(f.open(QIODevice::WriteOnly));
        };
        make(QStringLiteral(".fv-Ab12Cd"));     // a page being written when the run was killed
        make(QStringLiteral(".fv-probe-Ef34Gh")); // a probe of the folder's
        make(QStringLiteral(".fv-mine.txt"));   // the user's
        const QDateTime hourAgo = QDateTime::currentDateTime().addSecs(-3600);
        for (const QString &folder : {temp, out})
            for (const QFileInfo &entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
                const std::array<timespec, 2> times{timespec{hourAgo.toSecsSinceEpoch(), 0}, timespec{hourAgo.toSecsSinceEpoch(), 0}};
                QVERIFY(::utimensat(AT_FDCWD, QFile::encodeName(entry.filePath()).constData(), times.data(), AT_SYMLINK_NOFOLLOW) == 0);
            }
        make(QStringLiteral(".fv-Ij56Kl")); // new: as a live run's page would be

        QProcess again;
        again.setProcessEnvironment(env);
        again.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), {QStringLiteral("--out"), out, FixtureDocument(QStringLiteral("picture.docx"))});
        QVERIFY(again.waitForFinished(300000));
        QCOMPARE(again.exitCode(), 0);
        QVERIFY2(FilesUnder(temp).isEmpty() && QDir(temp).isEmpty(), qPrintable(QDir(temp).entryList().join(u' ')));
        QCOMPARE(QDir(out).entryList({QStringLiteral(".fv-*")}, QDir::Files | QDir::Hidden),
                 (QStringList{QStringLiteral(".fv-Ij56Kl"), QStringLiteral(".fv-mine.txt")}));
    }
};

QTEST_GUILESS_MAIN(TestCliTempFiles)
#include "test_cli_temp_files.moc"
