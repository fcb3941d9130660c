// The command line for large batches, as a user scripts it: page ranges, the report, lists,
// shards (with GNU parallel), resuming a stopped batch, and several documents at once.
#include "support/fixture_documents.h"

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

namespace {

const QString kCli = QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

Run Cli(const QStringList &arguments, const QString &workingFolder = QString(), const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(kCli, arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// Copies a document under another name, making the folders on the way.
QString Place(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(source, target))
        qFatal("cannot copy %s to %s", qPrintable(source), qPrintable(target));
    return target;
}

QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QList<QJsonObject> ReportObjects(const QByteArray &jsonLines)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : jsonLines.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument d = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !d.isObject())
            qFatal("not a report line: %s", line.constData());
        out << d.object();
    }
    return out;
}

QStringList Field(const QList<QJsonObject> &objects, const char *name)
{
    QStringList values;
    for (const QJsonObject &o : objects)
        values << o.value(QLatin1String(name)).toVariant().toString();
    return values;
}

QStringList Pngs(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The report with each object's seconds left out and a folder's name replaced: what two runs
// into two folders must agree on.
QList<QJsonObject> Comparable(const QList<QJsonObject> &objects, const QString &folder)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : objects) {
        QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        QJsonObject same = QJsonDocument::fromJson(text.replace(folder, QStringLiteral("OUT")).toUtf8()).object();
        same.remove(QStringLiteral("seconds"));
        out << same;
    }
    return out;
}

// The shards' hash as documented: FNV-1a, 64 bits, of the output name's bytes.
quint64 Fnv1a64(const QByteArray &bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace

class TestCliBatch : public QObject {
    Q_OBJECT

    QTemporaryDir m_reference;                      // report.odt converted whole
    const QString m_report = FixtureDocument(QStringLiteral("report.odt")); // four pages

private slots:
    void initTestCase()
    {
        const Run run = Cli({QStringLiteral("--out"), m_reference.path(), m_report});
        QCOMPARE(run.status, 0);
        QCOMPARE(Pngs(m_reference.path()), (QStringList{"report_1.png", "report_2.png", "report_3.png", "report_4.png"}));
    }

    // Bad values end the run before anything is written, with a clear message and status 2.
    void badValues_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("message");
        const QString doc = FixtureDocument(QStringLiteral("letter.docx"));
        QTest::newRow("page zero") << QStringList{"--pages", "0", doc} << "--pages: \"0\" is not a page";
        QTest::newRow("backwards range") << QStringList{"--pages", "5-2", doc} << "--pages: \"5-2\" ends before it starts";
        QTest::newRow("range in words") << QStringList{"--pages", "first", doc} << "--pages: \"first\"";
        QTest::newRow("shard zero") << QStringList{"--shard", "0/2", doc} << "--shard: \"0/2\" is not K/N";
        QTest::newRow("shard past the count") << QStringList{"--shard", "3/2", doc} << "--shard: \"3/2\"";
        QTest::newRow("shard without a count") << QStringList{"--shard", "1", doc} << "--shard: \"1\"";
        QTest::newRow("no jobs") << QStringList{"--jobs", "0", doc} << "--jobs needs a whole number from 1 to 64";
        QTest::newRow("jobs in words") << QStringList{"--jobs", "all", doc} << "--jobs needs a whole number";
        QTest::newRow("NUL without a list") << QStringList{"-0", doc} << "-0 (--null) is for a list given with --from";
        QTest::newRow("list missing") << QStringList{"--from", "/nonexistent/list.txt"} << "--from: cannot read /nonexistent/list.txt";
        QTest::newRow("resume missing") << QStringList{"--resume", "/nonexistent/r.jsonl", doc} << "--resume: /nonexistent/r.jsonl";
        QTest::newRow("resume from standard input") << QStringList{"--resume", "-", doc} << "--resume needs the file of an earlier --report";
        QTest::newRow("report in a missing folder") << QStringList{"--report", "/nonexistent/r.jsonl", doc}
                                                   << "--report: cannot write /nonexistent/r.jsonl";
        QTest::newRow("report without a name") << QStringList{"--report", "", doc} << "--report needs a file name";
        QTest::newRow("resume from a file that is no report") << QStringList{"--resume", doc, doc} << "is not a line of a report";
        QTest::newRow("nothing to convert") << QStringList{} << "name at least one document or folder, or a list of them with --from";
    }
    void badValues()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        const Run run = Cli(QStringList{QStringLiteral("--out"), out} + arguments);
        QCOMPARE(run.status, 2);
        QVERIFY2(run.err.contains(message), qPrintable(run.err));
        QVERIFY2(run.err.contains(QStringLiteral("Try 'folivane-cli --help'.")), qPrintable(run.err));
        QVERIFY2(!QFileInfo::exists(out), "the output folder was made before the command line was checked");
    }

    void helpDescribesTheBatchOptions()
    {
        const Run run = Cli({QStringLiteral("--help")});
        QCOMPARE(run.status, 0);
        for (const char *word : {"--pages", "--report", "--from", "--null", "--shard", "--resume", "--jobs", "path", "given",
                                 "status", "pages", "files", "seconds", "failures", "GNU parallel"})
            QVERIFY2(run.out.contains(QLatin1String(word)), word);
    }

    // Only the wanted pages are painted and written, each under its page number, identical to the
    // same page of a whole conversion; the files of other pages are left alone.
    void pages_data()
    {
        QTest::addColumn<QString>("range");
        QTest::addColumn<QStringList>("written");
        QTest::addColumn<QString>("missing"); // the pages reported as not in the document; empty: none
        QTest::addColumn<QString>("letter");  // the one-page document after it: "ok", "failed, written", "failed"
        QTest::newRow("a closed range") << "2-3" << QStringList{"report_2.png", "report_3.png"} << "" << "failed";
        QTest::newRow("single pages") << "4,1" << QStringList{"report_1.png", "report_4.png"} << "" << "failed, written";
        QTest::newRow("an open range") << "3-" << QStringList{"report_3.png", "report_4.png"} << "" << "failed";
        QTest::newRow("the first page only") << "1" << QStringList{"report_1.png"} << "" << "ok";
        QTest::newRow("partly past the end") << "3-9" << QStringList{"report_3.png", "report_4.png"} << "5-9" << "failed";
        QTest::newRow("wholly past the end") << "6,8-" << QStringList{} << "6,8-" << "failed";
    }
    void pages()
    {
        QFETCH(QString, range);
        QFETCH(QStringList, written);
        QFETCH(QString, missing);
        QFETCH(QString, letter);
        QTemporaryDir out;
        // An image of every page from before: the unwanted ones must survive untouched.
        for (int page = 1; page <= 4; ++page)
            QVERIFY(QFile::copy(m_reference.filePath(QStringLiteral("report_1.png")), out.filePath(QStringLiteral("report_%1.png").arg(page))));
        const Run run = Cli({QStringLiteral("--out"), out.path(), QStringLiteral("--pages"), range, QStringLiteral("--report"),
                             QStringLiteral("-"), m_report, FixtureDocument(QStringLiteral("letter.docx"))});
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        QCOMPARE(report.size(), 2);

        QStringList files;
        for (const QJsonValue &f : report[0].value(QStringLiteral("files")).toArray())
            files << QFileInfo(f.toString()).fileName();
        QCOMPARE(files, written);
        QCOMPARE(report[0].value(QStringLiteral("pages")).toInt(), 4);
        for (int page = 1; page <= 4; ++page) {
            const QString name = QStringLiteral("report_%1.png").arg(page);
            const QString before = m_reference.filePath(written.contains(name) ? name : QStringLiteral("report_1.png"));
            QVERIFY2(Bytes(out.filePath(name)) == Bytes(before), qPrintable(name));
        }
        const QString failures = report[0].value(QStringLiteral("failures")).toVariant().toStringList().join(u'\n');
        if (missing.isEmpty()) {
            QCOMPARE(report[0].value(QStringLiteral("status")).toString(), QStringLiteral("ok"));
            QCOMPARE(failures, QString());
        } else {
            QCOMPARE(report[0].value(QStringLiteral("status")).toString(), QStringLiteral("failed"));
            QVERIFY2(failures.contains(QStringLiteral("report.odt has 4 page(s); pages %1 were asked for but do not exist.").arg(missing)),
                     qPrintable(failures));
        }
        // Not fatal for the batch: the next document is converted as the range says.
        QCOMPARE(report[1].value(QStringLiteral("status")).toString(), letter.section(u',', 0, 0));
        QCOMPARE(QFileInfo::exists(out.filePath(QStringLiteral("letter_1.png"))), letter != QStringLiteral("failed"));
        QCOMPARE(run.status, missing.isEmpty() && letter == QStringLiteral("ok") ? 0 : 1);
    }

    // One object per document in list order, with every field; on standard output with "-",
    // while the progress stays on standard error.
    void reportInListOrder()
    {
        QTemporaryDir dir;
        Place(FixtureDocument(QStringLiteral("footnote.doc")), dir.filePath(QStringLiteral("in/footnote.doc")));
        Place(BadInput(QStringLiteral("truncated.docx")), dir.filePath(QStringLiteral("in/truncated.docx")));
        Place(m_report, dir.filePath(QStringLiteral("in/report.odt")));
        const QString cwd = QFileInfo(dir.path()).canonicalFilePath();
        const Run run = Cli({QStringLiteral("--out"), QStringLiteral("out"), QStringLiteral("--jobs"), QStringLiteral("2"),
                             QStringLiteral("--report"), QStringLiteral("-"), QStringLiteral("in/footnote.doc"),
                             QStringLiteral("in/truncated.docx"), QStringLiteral("in/report.odt")},
                            cwd);
        QCOMPARE(run.status, 1);
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        QCOMPARE(report.size(), 3);
        QCOMPARE(Field(report, "given"), (QStringList{"in/footnote.doc", "in/truncated.docx", "in/report.odt"}));
        QCOMPARE(Field(report, "path"), (QStringList{cwd + "/in/footnote.doc", cwd + "/in/truncated.docx", cwd + "/in/report.odt"}));
        QCOMPARE(Field(report, "status"), (QStringList{"ok", "failed", "ok"}));
        QCOMPARE(Field(report, "pages"), (QStringList{"1", "0", "4"}));
        const QJsonArray files = report[2].value(QStringLiteral("files")).toArray();
        QCOMPARE(files.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(files[i].toString(), cwd + QStringLiteral("/out/report_%1.png").arg(i + 1));
        QVERIFY(report[0].value(QStringLiteral("seconds")).toDouble() > 0);
        const QJsonArray failures = report[1].value(QStringLiteral("failures")).toArray();
        QCOMPARE(failures.size(), 1);
        QVERIFY2(failures[0].toString().endsWith(QStringLiteral("\nin Folivane2021/08/31.Word1.SaveDocAsPNG at line 128")),
                 qPrintable(failures[0].toString()));
        QVERIFY(report[0].value(QStringLiteral("failures")).toArray().isEmpty());
        // The keys in the documented order.
        QVERIFY(run.out.startsWith(QStringLiteral("{\"path\":")));
        QVERIFY(run.out.section(u'\n', 0, 0).contains(QRegularExpression(
            QStringLiteral("^\\{\"path\":.*,\"given\":.*,\"status\":.*,\"pages\":.*,\"files\":.*,\"seconds\":.*,\"failures\":.*\\}$"))));
        QVERIFY2(run.err.contains(QStringLiteral("[3/3] %1/in/report.odt: 4 page(s)").arg(cwd)), qPrintable(run.err));
        QVERIFY(!run.out.contains(QStringLiteral("page(s)")));
    }

    // Two jobs give what one gives: the same images, the same messages in the same order, the
    // same report. Names used twice are decided in list order: the first document that writes
    // images under a name keeps it, even while an earlier one with that name is still converting.
    void twoJobsGiveWhatOneGives()
    {
        QTemporaryDir dir;
        const QStringList list{
            Place(m_report, dir.filePath(QStringLiteral("in/report.odt"))),
            Place(BadInput(QStringLiteral("truncated.docx")), dir.filePath(QStringLiteral("in/a/dup.docx"))),
            Place(FixtureDocument(QStringLiteral("footnote.doc")), dir.filePath(QStringLiteral("in/footnote.doc"))),
            Place(FixtureDocument(QStringLiteral("landscape-section.docx")), dir.filePath(QStringLiteral("in/b/dup.docx"))),
            Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("in/c/dup.docx"))),
            Place(FixtureDocument(QStringLiteral("table.rtf")), dir.filePath(QStringLiteral("in/table.rtf"))),
            Place(FixtureDocument(QStringLiteral("picture.docx")), dir.filePath(QStringLiteral("in/picture.docx"))),
        };
        QHash<int, Run> runs;
        QHash<int, QList<QJsonObject>> reports;
        for (int jobs : {1, 2}) {
            const QString out = dir.filePath(QStringLiteral("out%1").arg(jobs));
            runs[jobs] = Cli(QStringList{QStringLiteral("--jobs"), QString::number(jobs), QStringLiteral("--out"), out,
                                         QStringLiteral("--report"), out + QStringLiteral(".jsonl")}
                             + list);
            QCOMPARE(runs[jobs].status, 1);
            reports[jobs] = Comparable(ReportObjects(Bytes(out + QStringLiteral(".jsonl"))), out);
            runs[jobs].err.replace(out, QStringLiteral("OUT"));
        }
        QCOMPARE(runs[2].err, runs[1].err);
        QCOMPARE(reports[2], reports[1]);
        QCOMPARE(Field(reports[1], "status"), (QStringList{"ok", "failed", "ok", "ok", "failed", "ok", "ok"}));
        QVERIFY2(runs[1].err.contains(list[4] + QStringLiteral(" was not converted: its page images would take the names of those of ")
                                      + list[3]),
                 qPrintable(runs[1].err));

        const QStringList files = Pngs(dir.filePath(QStringLiteral("out1")));
        QCOMPARE(Pngs(dir.filePath(QStringLiteral("out2"))), files);
        QCOMPARE(files.filter(QStringLiteral("dup_")).size(), 3); // landscape-section's three pages
        for (const QString &file : files)
            QVERIFY2(Bytes(dir.filePath(QStringLiteral("out1/") + file)) == Bytes(dir.filePath(QStringLiteral("out2/") + file)),
                     qPrintable(file));
    }

    // Lists of documents: one per line or NUL-separated, from a file or standard input, after the
    // arguments; folders in the list are searched. Every document is converted exactly once.
    void fromList_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("lines in a file") << "lines";
        QTest::newRow("NUL-separated names, one with a newline") << "nul";
        QTest::newRow("lines on standard input, after an argument") << "stdin";
    }
    void fromList()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString letter = FixtureDocument(QStringLiteral("letter.docx"));
        const QString a = Place(letter, dir.filePath(QStringLiteral("in/a.docx")));
        const QString b = Place(letter, dir.filePath(QStringLiteral("in/folder/b.docx")));
        const QString c = Place(letter, dir.filePath(QStringLiteral("in/folder/sub/c.docx")));
        const QString d = Place(letter, dir.filePath(how == QStringLiteral("nul") ? QStringLiteral("in/two\nlines.docx")
                                                                                  : QStringLiteral("in/d d.docx")));
        const QString out = dir.filePath(QStringLiteral("out"));
        QStringList arguments{QStringLiteral("--out"), out, QStringLiteral("--report"), QStringLiteral("-")};
        QByteArray list;
        QByteArray input;
        QStringList expected{a, b, c, d};
        if (how == QStringLiteral("lines")) {
            list = QFile::encodeName(a) + "\r\n\n" + QFile::encodeName(dir.filePath(QStringLiteral("in/folder"))) + "\n"
                + QFile::encodeName(d); // no newline at the end
            arguments << QStringLiteral("--from") << dir.filePath(QStringLiteral("list.txt"));
        } else if (how == QStringLiteral("nul")) {
            list = QFile::encodeName(a) + '\0' + QFile::encodeName(dir.filePath(QStringLiteral("in/folder"))) + '\0'
                + QFile::encodeName(d) + '\0';
            arguments << QStringLiteral("-0") << QStringLiteral("--from") << dir.filePath(QStringLiteral("list.txt"));
        } else {
            input = QFile::encodeName(b) + "\n" + QFile::encodeName(c) + "\n" + QFile::encodeName(d) + "\n";
            arguments << QStringLiteral("--from") << QStringLiteral("-") << a;
        }
        if (!list.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("list.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(list) == list.size());
        }
        const Run run = Cli(arguments, QString(), input);
        QCOMPARE(run.status, 0);
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        QCOMPARE(Field(report, "path"), expected);
        QCOMPARE(Field(report, "status"), (QStringList{"ok", "ok", "ok", "ok"}));
        QCOMPARE(Pngs(out).size(), 4);
        QVERIFY2(run.err.contains(QStringLiteral("[4] ")), qPrintable(run.err)); // a list's length is not known ahead
        QVERIFY(run.err.contains(QStringLiteral("Converted 4 of 4 document(s), 0 failed, 4 page image(s) written.")));
    }

    // A list on a pipe is converted as it comes: the first document is done before the list ends.
    void listIsReadAsItComes()
    {
        QTemporaryDir dir;
        const QString letter = FixtureDocument(QStringLiteral("letter.docx"));
        const QString first = Place(letter, dir.filePath(QStringLiteral("first.docx")));
        const QString second = Place(letter, dir.filePath(QStringLiteral("second.docx")));
        QProcess cli;
        cli.start(kCli, {QStringLiteral("--beside"), QStringLiteral("--from"), QStringLiteral("-")});
        QVERIFY(cli.waitForStarted());
        cli.write(QFile::encodeName(first) + "\n");
        QString err;
        QTRY_VERIFY2_WITH_TIMEOUT((err += QString::fromLocal8Bit(cli.readAllStandardError())).contains(QStringLiteral("[1] ")),
                                  "the first document waited for the end of the list", 120000);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("first_1.png"))));
        cli.write(QFile::encodeName(second) + "\n");
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("second_1.png"))));
    }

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
        // Each shard took the documents the documented hash of their output name gives it.
        const auto outputName = [&](const QString &path) {
            return QFile::encodeName(dir.filePath(QStringLiteral("out/")) + QFileInfo(path).completeBaseName());
        };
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

QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
