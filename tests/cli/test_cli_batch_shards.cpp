// The command line for large batches across copies and stops: shards with GNU parallel, and
// resuming a batch that was killed.
#include "support/fixture_documents.h"
#include "cli_batch_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;
using folivane::testing::Bytes;
using folivane::testing::Place;

using namespace folivane::testing::batch;

class TestCliBatchShards : public QObject {
    Q_OBJECT

    const QString m_report = FixtureDocument(QStringLiteral("report.odt")); // four pages

private slots:
    // N copies of the command line, each with its shard of the same list, run by GNU parallel:
    // together they convert every document exactly once, and their reports join into one.
    void twoShardsWithGnuParallel()
    {
        const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
        QVERIFY2(!parallel.isEmpty(), "GNU parallel is missing: run scripts/install-deps.sh");
        QTemporaryDir dir;
        QByteArray list;
        QStringList documents;
        for (int i = 1; i <= 8; ++i) {
            documents << Place(FixtureDocument(i % 2 ? QStringLiteral("letter.docx") : QStringLiteral("footnote.doc")),
                               dir.filePath(QStringLiteral("in/%1/doc%2.%3").arg(i % 3).arg(i).arg(i % 2 ? "docx" : "doc")));
            list += QFile::encodeName(documents.back()) + '\n';
        }
        QFile f(dir.filePath(QStringLiteral("list.txt")));
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(list) == list.size());
        f.close();

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PARALLEL_HOME"), dir.filePath(QStringLiteral("parallel-home")));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(dir.path());
        run.start(QStringLiteral("timeout"),
                  {QStringLiteral("600"), parallel, QStringLiteral("--will-cite"), QStringLiteral("--jobs"), QStringLiteral("2"),
                   QStringLiteral("--halt"), QStringLiteral("never"), kCli, QStringLiteral("--jobs"), QStringLiteral("1"),
                   QStringLiteral("--shard"), QStringLiteral("{}/2"), QStringLiteral("--out"), QStringLiteral("out"),
                   QStringLiteral("--from"), QStringLiteral("list.txt"), QStringLiteral("--report"), QStringLiteral("report-{}.jsonl"),
                   QStringLiteral(":::"), QStringLiteral("1"), QStringLiteral("2")});
        QVERIFY(run.waitForFinished(660000));
        const QString err = QString::fromLocal8Bit(run.readAllStandardError());
        QVERIFY2(run.exitCode() != 124, "GNU parallel did not finish within 600 seconds");
        QCOMPARE(run.exitCode(), 0);

        const QByteArray shard1 = Bytes(dir.filePath(QStringLiteral("report-1.jsonl")));
        const QByteArray shard2 = Bytes(dir.filePath(QStringLiteral("report-2.jsonl")));
        const QList<QJsonObject> joined = ReportObjects(shard1 + shard2);
        // Each shard took the documents the documented hash of their images' name gives it.
        const auto outputName = [&](const QString &path) { return QFile::encodeName(QFileInfo(path).completeBaseName()); };
        for (const QString &path : Field(ReportObjects(shard1), "path"))
            QVERIFY2(Fnv1a64(outputName(path)) % 2 == 0, qPrintable(path));
        for (const QString &path : Field(ReportObjects(shard2), "path"))
            QVERIFY2(Fnv1a64(outputName(path)) % 2 == 1, qPrintable(path));
        QStringList converted = Field(joined, "path");
        converted.sort();
        documents.sort();
        QCOMPARE(converted, documents); // each exactly once
        QCOMPARE(Field(joined, "status"), QStringList(8, QStringLiteral("ok")));
        QCOMPARE(Pngs(dir.filePath(QStringLiteral("out"))).size(), 8);
        QVERIFY2(err.contains(QStringLiteral("Shard 1 of 2: ")) && err.contains(QStringLiteral("Shard 2 of 2: ")), qPrintable(err));
    }

    // Copies that each write into a folder of their own (node-local scratch, a folder per task)
    // still convert every document exactly once between them, and documents with the same name
    // still meet in one copy.
    void shardsDoNotDependOnTheOutputFolder()
    {
        QTemporaryDir dir;
        QStringList documents;
        for (int i = 1; i <= 10; ++i)
            documents << Place(BadInput(QStringLiteral("zero-bytes.docx")), dir.filePath(QStringLiteral("in/%1/doc%2.docx").arg(i % 2).arg(i)));
        documents << Place(BadInput(QStringLiteral("zero-bytes.docx")), dir.filePath(QStringLiteral("in/0/same.docx")))
                  << Place(BadInput(QStringLiteral("zero-bytes.docx")), dir.filePath(QStringLiteral("in/1/same.docx")));
        QFile list(dir.filePath(QStringLiteral("list.txt")));
        QVERIFY(list.open(QIODevice::WriteOnly));
        for (const QString &document : std::as_const(documents))
            list.write(QFile::encodeName(document) + '\n');
        list.close();

        QByteArray joined;
        for (int k = 1; k <= 3; ++k) {
            const QString report = dir.filePath(QStringLiteral("report-%1.jsonl").arg(k));
            const Run run = Cli({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--shard"), QStringLiteral("%1/3").arg(k),
                                 QStringLiteral("--from"), list.fileName(), QStringLiteral("--out"), dir.filePath(QStringLiteral("scratch-%1").arg(k)),
                                 QStringLiteral("--report"), report});
            QVERIFY2(run.status == 1, qPrintable(run.err)); // the documents are empty: each fails
            const QStringList mine = Field(ReportObjects(Bytes(report)), "path");
            QCOMPARE(mine.contains(documents[10]), mine.contains(documents[11]));
            joined += Bytes(report);
        }
        QStringList converted = Field(ReportObjects(joined), "path");
        converted.sort();
        documents.sort();
        QCOMPARE(converted, documents);
    }

    // A batch killed in the middle goes on where it stopped: what its report lists as converted,
    // with every image still there, is skipped, and the report grows into that of the whole batch.
    void resumeAKilledBatch()
    {
        QTemporaryDir dir;
        const QString done = Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("in/done.docx")));
        const QString lost = Place(FixtureDocument(QStringLiteral("footnote.doc")), dir.filePath(QStringLiteral("in/lost.doc")));
        const QString bad = Place(BadInput(QStringLiteral("truncated.docx")), dir.filePath(QStringLiteral("in/bad.docx")));
        const QString longOne = Place(FixtureDocument(QStringLiteral("many-pages.odt")), dir.filePath(QStringLiteral("in/long.odt")));
        const QString last = Place(FixtureDocument(QStringLiteral("table.rtf")), dir.filePath(QStringLiteral("in/last.rtf")));
        const QString out = dir.filePath(QStringLiteral("out"));
        const QString report = dir.filePath(QStringLiteral("report.jsonl"));
        const QStringList batch{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), out, QStringLiteral("--report"),
                                report, done, lost, bad, longOne, last};

        QProcess first;
        first.start(kCli, batch);
        QVERIFY(first.waitForStarted());
        QTRY_VERIFY2_WITH_TIMEOUT(QFileInfo::exists(out + QStringLiteral("/long_2.png")) || first.state() == QProcess::NotRunning,
                                  "the long document did not start", 120000);
        QVERIFY2(first.state() == QProcess::Running, "the batch ended before it could be killed");
        ::kill(static_cast<pid_t>(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(Field(ReportObjects(Bytes(report)), "status"), (QStringList{"ok", "ok", "failed"}));

        QVERIFY(QFile::remove(out + QStringLiteral("/lost_1.png"))); // an image of a converted document is gone
        QFile marker(out + QStringLiteral("/done_1.png"));
        QVERIFY(marker.open(QIODevice::WriteOnly) && marker.write("kept") == 4); // a skipped document's image stays as it is
        marker.close();

        const Run second = Cli(batch + QStringList{QStringLiteral("--resume"), report});
        QCOMPARE(second.status, 1); // the bad document fails again
        QCOMPARE(Bytes(out + QStringLiteral("/done_1.png")), QByteArray("kept"));
        QVERIFY2(second.err.contains(QStringLiteral("Skipped 1 document(s) that %1 lists as converted.").arg(report)), qPrintable(second.err));
        QVERIFY(second.err.contains(QStringLiteral("[1/4] %1: 1 page(s)").arg(lost)));
        const QList<QJsonObject> whole = ReportObjects(Bytes(report));
        QCOMPARE(Field(whole, "path"), (QStringList{done, lost, bad, lost, bad, longOne, last}));
        QCOMPARE(Field(whole, "status"), (QStringList{"ok", "ok", "failed", "ok", "failed", "ok", "ok"}));
        QCOMPARE(Pngs(out).filter(QStringLiteral("long_")).size(), 300);

        // Once more: only the bad document is left to try.
        const Run third = Cli(batch + QStringList{QStringLiteral("--resume"), report});
        QVERIFY2(third.err.contains(QStringLiteral("Skipped 4 document(s)")), qPrintable(third.err));
        QVERIFY(third.err.contains(QStringLiteral("Converted 0 of 1 document(s), 1 failed")));
    }
};

QTEST_GUILESS_MAIN(TestCliBatchShards)
#include "test_cli_batch_shards.moc"
