// The command line under existing schedulers, as the README and the job files in docs/ run it:
// --shard auto from a Slurm array's or a Kubernetes Indexed Job's variables, the Slurm job file
// itself, GNU parallel with one document per job, and the summary of the reports joined.
#include "support/fixture_documents.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;

namespace {

const QString kBin = QStringLiteral(FOLIVANE_BIN_DIR);
const QString kCli = kBin + QStringLiteral("/folivane-cli");
const QString kDocs = QStringLiteral(FOLIVANE_SOURCE_DIR "/docs");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

// This environment without any scheduler's variables, and with the build's programs first on
// the search path, plus `extra`.
QProcessEnvironment Environment(const QStringList &extra = {})
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &name : env.keys())
        if (name.startsWith(QLatin1String("SLURM_")) || name.startsWith(QLatin1String("JOB_COMPLETION")))
            env.remove(name);
    env.insert(QStringLiteral("PATH"), kBin + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    for (const QString &pair : extra)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    return env;
}

// A program under a time limit; a hang is a failure with the command named.
Run Start(const QString &program, const QStringList &arguments, const QProcessEnvironment &env, const QString &folder = {})
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("timeout"), QStringList{QStringLiteral("600"), program} + arguments);
    p.closeWriteChannel();
    if (!p.waitForFinished(660000))
        p.kill(), p.waitForFinished();
    const Run run{p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
                  QString::fromLocal8Bit(p.readAllStandardError())};
    if (run.status == 124)
        qWarning("%s did not end within 600 seconds", qPrintable(program));
    return run;
}

QString Place(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    if (!QFile::copy(source, target))
        qFatal("cannot copy %s to %s", qPrintable(source), qPrintable(target));
    return target;
}

QString WriteList(const QString &file, const QStringList &documents)
{
    QFile f(file);
    if (!f.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(file));
    for (const QString &d : documents)
        f.write(QFile::encodeName(d) + '\n');
    return file;
}

// The "path" of every line of the reports, sorted.
QStringList ReportedPaths(const QStringList &reports)
{
    QStringList paths;
    for (const QString &report : reports) {
        QFile f(report);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : f.readAll().split('\n'))
            if (!line.isEmpty())
                paths << QJsonDocument::fromJson(line).object().value(QStringLiteral("path")).toString();
    }
    paths.sort();
    return paths;
}

} // namespace

class TestCliSchedulers : public QObject {
    Q_OBJECT

private slots:
    // Under each scheduler's variables, --shard auto takes the same documents as the explicit
    // K/N they stand for; when they do not tell K/N it says so and converts nothing.
    void shardAuto_data()
    {
        QTest::addColumn<QStringList>("variables");
        QTest::addColumn<QString>("expected"); // K/N, or a part of the usage error
        QTest::newRow("slurm, --array=1-3, task 2") << QStringList{"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_COUNT=3"} << "2/3";
        QTest::newRow("slurm, --array=0-2, task 0") << QStringList{"SLURM_ARRAY_TASK_ID=0", "SLURM_ARRAY_TASK_MIN=0", "SLURM_ARRAY_TASK_COUNT=3"} << "1/3";
        QTest::newRow("kubernetes, index 2 of 3") << QStringList{"JOB_COMPLETION_INDEX=2", "JOB_COMPLETIONS=3"} << "3/3";
        QTest::newRow("no scheduler") << QStringList{} << "--shard: no scheduler's task index found";
        QTest::newRow("slurm, task 2 run again alone")
            << QStringList{"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_MIN=2", "SLURM_ARRAY_TASK_MAX=2", "SLURM_ARRAY_TASK_COUNT=1"}
            << "give --shard K/N";
        QTest::newRow("slurm and kubernetes")
            << QStringList{"SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_COUNT=3", "JOB_COMPLETION_INDEX=2", "JOB_COMPLETIONS=3"}
            << "are both set";
    }
    void shardAuto()
    {
        QFETCH(QStringList, variables);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        // Documents that fail at once still get their report line: only the choice is tested here.
        QStringList documents;
        for (int i = 1; i <= 9; ++i)
            documents << Place(BadInput(QStringLiteral("zero-bytes.docx")), dir.filePath(QStringLiteral("in/doc%1.docx").arg(i)));
        const QString list = WriteList(dir.filePath(QStringLiteral("list.txt")), documents);
        auto convert = [&](const QString &shard, const QStringList &env, const QString &report) {
            return Start(kCli, {QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--shard"), shard, QStringLiteral("--from"), list,
                                QStringLiteral("--out"), dir.filePath(QStringLiteral("out")), QStringLiteral("--report"), report},
                         Environment(env));
        };
        const Run automatic = convert(QStringLiteral("auto"), variables, dir.filePath(QStringLiteral("auto.jsonl")));
        if (!expected.contains(QRegularExpression(QStringLiteral("^\\d+/\\d+$")))) {
            QCOMPARE(automatic.status, 2);
            QVERIFY2(automatic.err.contains(expected), qPrintable(automatic.err));
            QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out"))));
            return;
        }
        const Run given = convert(expected, {}, dir.filePath(QStringLiteral("given.jsonl")));
        QCOMPARE(automatic.status, given.status);
        const QStringList chosen = ReportedPaths({dir.filePath(QStringLiteral("given.jsonl"))});
        QCOMPARE(ReportedPaths({dir.filePath(QStringLiteral("auto.jsonl"))}), chosen);
        const QString shardLine = QStringLiteral("Shard %1 of %2:").arg(expected.section('/', 0, 0), expected.section('/', 1));
        QVERIFY2(automatic.err.contains(shardLine), qPrintable(automatic.err));
    }

    // docs/slurm-array.sbatch run as Slurm runs it, for the tasks of a 2-part batch, the second
    // run again on its own (sbatch --array=2): every document converted exactly once, and the
    // summary of the joined reports says so.
    void slurmJobFile()
    {
        QTemporaryDir dir;
        QStringList documents;
        const QStringList sources{QStringLiteral("letter.docx"), QStringLiteral("footnote.doc"), QStringLiteral("table.rtf"),
                                  QStringLiteral("report.odt")};
        // Named so that each part holds two of them.
        for (const QString &name : sources)
            documents << Place(FixtureDocument(name), dir.filePath(QStringLiteral("in/doc%1.%2").arg(documents.size() + 1).arg(QFileInfo(name).suffix())));
        const QString list = WriteList(dir.filePath(QStringLiteral("list.txt")), documents);
        const QString reports = dir.filePath(QStringLiteral("reports"));
        const QList<QStringList> tasks{
            {"SLURM_JOB_ID=41", "SLURM_ARRAY_TASK_ID=1", "SLURM_ARRAY_TASK_MIN=1", "SLURM_ARRAY_TASK_MAX=2", "SLURM_ARRAY_TASK_COUNT=2"},
            {"SLURM_JOB_ID=44", "SLURM_ARRAY_TASK_ID=2", "SLURM_ARRAY_TASK_MIN=2", "SLURM_ARRAY_TASK_MAX=2", "SLURM_ARRAY_TASK_COUNT=1"},
        };
        for (const QStringList &task : tasks) {
            const Run run = Start(QStringLiteral("bash"),
                                  {kDocs + QStringLiteral("/slurm-array.sbatch"), list, dir.filePath(QStringLiteral("png")), reports, QStringLiteral("2")},
                                  Environment(task + QStringList{QStringLiteral("SLURM_CPUS_PER_TASK=1")}));
            QVERIFY2(run.status == 0, qPrintable(run.err));
        }
        const QStringList files{reports + QStringLiteral("/report-1.jsonl"), reports + QStringLiteral("/report-2.jsonl")};
        documents.sort();
        QCOMPARE(ReportedPaths(files), documents);

        const Run summary = Start(kCli, QStringList{QStringLiteral("--summarize")} + files, Environment());
        QCOMPARE(summary.status, 0);
        QVERIFY2(summary.out.contains(QStringLiteral("Documents: 4, 4 converted, 0 failed")), qPrintable(summary.out));
        QVERIFY2(summary.out.contains(QStringLiteral("Failures by cause: none")), qPrintable(summary.out));
    }

    // The README's GNU parallel recipe with one document per job: the list on standard input,
    // the images beside each document, a report per job; the summary names the failure's cause.
    void gnuParallelOneDocumentPerJob()
    {
        const QString parallel = QStandardPaths::findExecutable(QStringLiteral("parallel"));
        QVERIFY2(!parallel.isEmpty(), "GNU parallel is missing: run scripts/install-deps.sh");
        QTemporaryDir dir;
        const QStringList documents{Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("a/letter.docx"))),
                                    Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("b/letter.docx"))),
                                    Place(BadInput(QStringLiteral("truncated.docx")), dir.filePath(QStringLiteral("b/broken.docx")))};
        QProcess run;
        QProcessEnvironment env = Environment();
        env.insert(QStringLiteral("PARALLEL_HOME"), dir.filePath(QStringLiteral("parallel-home")));
        run.setProcessEnvironment(env);
        run.setWorkingDirectory(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("reports"));
        run.start(QStringLiteral("timeout"), {QStringLiteral("600"), parallel, QStringLiteral("--will-cite"), QStringLiteral("--jobs"),
                                              QStringLiteral("2"), QStringLiteral("folivane-cli"), QStringLiteral("--jobs"), QStringLiteral("1"),
                                              QStringLiteral("--quiet"), QStringLiteral("--beside"), QStringLiteral("--report"),
                                              QStringLiteral("reports/{#}.jsonl"), QStringLiteral("{}")});
        for (const QString &d : documents)
            run.write(QFile::encodeName(d) + '\n');
        run.closeWriteChannel();
        QVERIFY(run.waitForFinished(660000));
        QVERIFY2(run.exitCode() != 124, "GNU parallel did not finish within 600 seconds");
        QCOMPARE(run.exitCode(), 1); // the number of jobs that failed
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("a/letter_1.png"))));
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("b/letter_1.png"))));

        QStringList reports;
        for (const QString &name : QDir(dir.filePath(QStringLiteral("reports"))).entryList(QDir::Files))
            reports << dir.filePath(QStringLiteral("reports/") + name);
        QStringList sorted = documents;
        sorted.sort();
        QCOMPARE(ReportedPaths(reports), sorted);
        const Run summary = Start(kCli, QStringList{QStringLiteral("--summarize")} + reports, Environment());
        QCOMPARE(summary.status, 0);
        QVERIFY2(summary.out.contains(QStringLiteral("Documents: 3, 2 converted, 1 failed")), qPrintable(summary.out));
        QVERIFY2(summary.out.contains(QStringLiteral("Failures by cause (count, cause):\n      1  ")), qPrintable(summary.out));
    }
};

QTEST_GUILESS_MAIN(TestCliSchedulers)
#include "test_cli_schedulers.moc"
