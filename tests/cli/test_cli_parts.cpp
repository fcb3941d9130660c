// The command line's parts that need no engine: the list reader, shards, the report and resuming
// from it, output names decided in list order, and jobs handing results back in list order.
#include "cli/document_identity.h"
#include "cli/ordered_jobs.h"
#include "cli/record_reader.h"
#include "cli/report.h"
#include "cli/resume_list.h"
#include "cli/shard.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <climits>
#include <thread>

using namespace folivane;

namespace {

// Writes the bytes under the temporary folder, making any missing parent folders, and returns the
// full path so a call can stand where a path is expected. Any failure ends the whole test run
// through qFatal rather than failing one row.
QString Write(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes)
{
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// A missing or unreadable file gives an empty array, the same as an empty file.
QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Drains a RecordReader and keeps only the records; a failure to open ends the run, and every
// result other than Record or End is passed over.
QList<QByteArray> ReadAll(const QString &file, bool nullSeparated)
{
    RecordReader reader;
    QString why;
    if (!reader.open(file, nullSeparated, &why))
        qFatal("cannot open %s: %s", qPrintable(file), qPrintable(why));
    QList<QByteArray> records;
    QByteArray record;
    // The loop stops only on End, so it relies on the reader returning End after an error too, as
    // recordLongerThanAnyPath shows it does.
    for (;;) {
        const RecordReader::Result r = reader.next(record);
        if (r == RecordReader::Result::End)
            return records;
        if (r == RecordReader::Result::Record)
            records << record;
    }
}

} // namespace

class TestCliParts : public QObject {
    Q_OBJECT
private slots:
    void records_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("nullSeparated");
        QTest::addColumn<QList<QByteArray>>("records");
        QTest::newRow("lines") << QByteArray("a.doc\nb c.odt\n") << false << QList<QByteArray>{"a.doc", "b c.odt"};
        QTest::newRow("no newline at the end") << QByteArray("a.doc\nb.odt") << false << QList<QByteArray>{"a.doc", "b.odt"};
        // Line mode drops a CR before each newline and every empty line, including one at the very
        // start.
        QTest::newRow("CR LF and empty lines") << QByteArray("\r\na.doc\r\n\n\nb.odt\r\n") << false << QList<QByteArray>{"a.doc", "b.odt"};
        // The length 23 is given because the literal holds NUL bytes and would otherwise end at
        // the first one: 12 bytes of the first name, a NUL, "two\r", two NULs, "last". The empty
        // record between the two NULs is dropped.
        QTest::newRow("NUL bytes keep newlines and CRs")
            << QByteArray("one\nname.doc\0two\r\0\0last", 23) << true << QList<QByteArray>{"one\nname.doc", "two\r", "last"};
        QTest::newRow("empty") << QByteArray() << false << QList<QByteArray>{};
        // Longer than one read: a name cut at a chunk's end is joined again.
        QByteArray many;
        QList<QByteArray> names;
        // 20000 names of up to 33 bytes each with their newline make about 650 KB.
        for (int i = 0; i < 20000; ++i) {
            names << QByteArray("/some/folder/document-") + QByteArray::number(i) + ".docx";
            many += names.back() + '\n';
        }
        QTest::newRow("many chunks") << many << false << names;
    }
    void records()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, nullSeparated);
        QFETCH(QList<QByteArray>, records);
        QTemporaryDir dir;
        QCOMPARE(ReadAll(Write(dir, QStringLiteral("list"), bytes), nullSeparated), records);
    }

    // A record no path can be as long as ends the list with an error naming the bound, whether
    // it fits in one read or not; the records before it are handed out.
    void recordLongerThanAnyPath_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<bool>("refused");
        // A record of exactly PATH_MAX bytes is still accepted; the limit is inclusive.
        QTest::newRow("PATH_MAX bytes") << PATH_MAX << false;
        QTest::newRow("one byte more") << PATH_MAX + 1 << true;
        QTest::newRow("past a read") << 100 * 1024 << true;
    }
    void recordLongerThanAnyPath()
    {
        QFETCH(int, length);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        const QByteArray name(length, 'x');
        RecordReader reader;
        QString why;
        // The long name sits between two short ones, so the test sees both that the record before
        // it is handed out and that the one after it is withheld.
        QVERIFY(reader.open(Write(dir, QStringLiteral("list"), "a.doc\n" + name + "\nb.doc\n"), false, &why));
        QList<QByteArray> records;
        QByteArray record;
        for (RecordReader::Result r; (r = reader.next(record)) != RecordReader::Result::End;)
            if (r == RecordReader::Result::Record)
                records << record;
        // Once a record is refused, reading stops: b.doc after the long name is never returned,
        // only a.doc before it.
        const QList<QByteArray> expected = refused ? QList<QByteArray>{"a.doc"} : QList<QByteArray>{"a.doc", name, "b.doc"};
        QCOMPARE(records, expected);
        QCOMPARE(reader.error().contains(QStringLiteral("longer than PATH_MAX (%1 bytes)").arg(PATH_MAX)), refused);
    }

    void shardsParse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("index"); // 0: refused
        QTest::addColumn<int>("count");
        QTest::newRow("first of two") << "1/2" << 1 << 2;
        QTest::newRow("last of many") << "16/16" << 16 << 16;
        QTest::newRow("one of one") << "1/1" << 1 << 1;
        // Index and count are 1-based and the index may not pass the count; the text must be
        // exactly two numbers around a slash, with no spaces or signs.
        QTest::newRow("zero") << "0/2" << 0 << 0;
        QTest::newRow("past the count") << "3/2" << 0 << 0;
        QTest::newRow("no parts") << "1/0" << 0 << 0;
        QTest::newRow("no count") << "1" << 0 << 0;
        QTest::newRow("words") << "a/b" << 0 << 0;
        QTest::newRow("negative") << "-1/2" << 0 << 0;
        QTest::newRow("spaces") << "1 / 2" << 0 << 0;
    }
    void shardsParse()
    {
        QFETCH(QString, text);
        QFETCH(int, index);
        QFETCH(int, count);
        QString why;
        const auto shard = Shard::Parse(text, &why);
        // A shard comes back exactly for the rows with an index; a refused text is quoted in the
        // reason.
        QCOMPARE(bool(shard), index > 0);
        if (shard) {
            QCOMPARE(shard->index, index);
            QCOMPARE(shard->count, count);
        } else {
            QVERIFY(why.contains(text));
        }
    }

    // Every path is in exactly one shard, the shards share the work, and the choice is the
    // documented hash, so that it never changes between versions or machines.
    void shardsPartition()
    {
        // Two fixed values pin the hash, so any change to how a path is hashed fails here before
        // it can move paths between shards.
        QCOMPARE(Shard::PathHash(QString()), quint64(14695981039346656037ULL));
        QCOMPARE(Shard::PathHash(QStringLiteral("a")), quint64(0xaf63dc4c8601ec8cULL));
        // For each count, 700 paths spread over 13 folders must each be held by exactly one of the
        // shards 1..count, and every shard must take more than half its even share: with 7 shards,
        // 700 / 7 / 2 = 50, so each needs at least 51.
        for (int count : {1, 2, 3, 7}) {
            QList<int> sizes(count, 0);
            for (int i = 0; i < 700; ++i) {
                const QString path = QStringLiteral("/data/batch/%1/doc-%2.docx").arg(i % 13).arg(i);
                int holders = 0;
                for (int k = 1; k <= count; ++k) {
                    if (Shard{k, count}.holds(path)) {
                        ++holders;
                        ++sizes[k - 1];
                    }
                }
                QCOMPARE(holders, 1);
            }
            for (int size : sizes)
                QVERIFY2(size > 700 / count / 2, qPrintable(QStringLiteral("%1 shards: %2").arg(count).arg(size)));
        }
    }

    // The record holds quotes, a newline and a non-ASCII file name, so the line must escape them
    // to stay one line and still read back unchanged.
    void reportLineRoundTrip()
    {
        DocumentRecord record;
        record.path = QStringLiteral("/docs/a \"quoted\"\nname.docx");
        record.given = QStringLiteral("a \"quoted\"\nname.docx");
        record.ok = false;
        record.pages = 3;
        record.files = {QStringLiteral("/out/a_1.png"), QStringLiteral("/out/ä_2.png")};
        record.seconds = 1.23456;
        record.failures = {QStringLiteral("It broke.\nin somewhere at line 128")};
        record.warnings = {QStringLiteral("/docs/a.docx: 1 linked picture(s) not loaded: file:///etc/x.png")};
        record.box = QStringLiteral("200x0");
        record.render = QStringLiteral("tiles");
        record.followLinks = true;
        const QByteArray line = ReportLine(record);
        QVERIFY(line.endsWith('\n'));
        QCOMPARE(line.count('\n'), 1); // one line, whatever the names hold
        QVERIFY2(line.startsWith("{\"path\":"), line.constData());
        QVERIFY(line.contains("\"status\":\"failed\""));
        // Seconds are written rounded to three decimals, 1.23456 as 1.235, which is why seconds
        // are left out of the fields compared after reading back.
        QVERIFY(line.contains("\"seconds\":1.235"));
        const auto back = ParseReportLine(line);
        QVERIFY(back);
        QCOMPARE(back->path, record.path);
        QCOMPARE(back->given, record.given);
        QCOMPARE(back->ok, false);
        QCOMPARE(back->pages, 3);
        QCOMPARE(back->files, record.files);
        QCOMPARE(back->failures, record.failures);
        QCOMPARE(back->warnings, record.warnings);
        QCOMPARE(back->box, record.box);
        QCOMPARE(back->render, record.render);
        QCOMPARE(back->followLinks, true);
        // A line is refused for an unknown status, for JSON that is not an object, and for an
        // object with no path.
        QVERIFY(!ParseReportLine("{\"path\":\"/a\",\"status\":\"maybe\"}\n"));
        QVERIFY(!ParseReportLine("[1,2]\n"));
        QVERIFY(!ParseReportLine("{\"status\":\"ok\"}\n"));
    }

    void resumeList()
    {
        QTemporaryDir dir;
        const QString kept = Write(dir, QStringLiteral("kept_1.png"), "png");
        const QString gone = dir.filePath(QStringLiteral("gone_1.png"));
        auto line = [](const QString &path, bool ok, const QStringList &files) {
            DocumentRecord r;
            r.path = path;
            r.ok = ok;
            r.files = files;
            return ReportLine(r);
        };
        // Done needs status ok and every listed file still present; the last line for a path wins
        // over earlier ones; a blank line is passed over; paths match after "." and doubled
        // slashes are removed; a last line cut before its newline is ignored without failing the
        // read.
        const QByteArray report = line(QStringLiteral("/d/done.doc"), true, {kept})
            + line(QStringLiteral("/d/failed.doc"), false, {kept})
            + line(QStringLiteral("/d/image-gone.doc"), true, {kept, gone})
            + line(QStringLiteral("/d/later-failed.doc"), true, {kept}) + "\n"
            + line(QStringLiteral("/d/later-failed.doc"), false, {})
            + line(QStringLiteral("/d/later-ok.doc"), false, {})
            + line(QStringLiteral("/d/./spelled//differently.doc"), true, {kept})
            + line(QStringLiteral("/d/later-ok.doc"), true, {kept})
            + "{\"path\":\"/d/cut-off.doc\",\"stat"; // the run was stopped in the middle of this line
        ResumeList resume;
        QString why;
        QVERIFY2(resume.read(Write(dir, QStringLiteral("report.jsonl"), report), &why), qPrintable(why));
        QVERIFY(resume.done(QStringLiteral("/d/done.doc")));
        QVERIFY(!resume.done(QStringLiteral("/d/failed.doc")));
        QVERIFY(!resume.done(QStringLiteral("/d/image-gone.doc")));
        QVERIFY(!resume.done(QStringLiteral("/d/later-failed.doc")));
        QVERIFY(resume.done(QStringLiteral("/d/later-ok.doc")));
        QVERIFY(resume.done(QStringLiteral("/d/spelled/differently.doc")));
        QVERIFY(!resume.done(QStringLiteral("/d/cut-off.doc")));
        // Three paths are done: done.doc, later-ok.doc and the one spelled differently.
        QCOMPARE(resume.size(), std::size_t(3));

        ResumeList broken;
        // Unlike a line cut at the end, a line that is not JSON between two good lines fails the
        // whole read, and the reason names its line number.
        QVERIFY(!broken.read(Write(dir, QStringLiteral("broken.jsonl"), line(QStringLiteral("/d/a.doc"), true, {kept}) + "not json\n" + line(QStringLiteral("/d/b.doc"), true, {kept})), &why));
        QVERIFY2(why.contains(QStringLiteral("line 2")), qPrintable(why));
        // A report file that does not exist also fails the read.
        QVERIFY(!broken.read(dir.filePath(QStringLiteral("missing.jsonl")), &why));
    }

    // A record counts as done only for the same pixels: pages drawn another way, or with other
    // linked pictures loaded, are other work. A line of an older report, without those fields,
    // was drawn the default way.
    void resumeComparesHowPagesAreDrawn_data()
    {
        QTest::addColumn<QJsonObject>("recorded"); // the line's fields about drawing; none: an older report
        QTest::addColumn<QString>("render");       // this run's
        QTest::addColumn<bool>("followLinks");
        QTest::addColumn<bool>("done");
        const QJsonObject byDefault{{"render", "auto"}, {"follow_links", false}};
        QTest::newRow("the same") << byDefault << "auto" << false << true;
        QTest::newRow("the same, tiles and links") << QJsonObject{{"render", "tiles"}, {"follow_links", true}} << "tiles" << true << true;
        QTest::newRow("links followed now") << byDefault << "auto" << true << false;
        QTest::newRow("links followed then") << QJsonObject{{"render", "auto"}, {"follow_links", true}} << "auto" << false << false;
        QTest::newRow("tiles now") << byDefault << "tiles" << false << false;
        QTest::newRow("printed now, auto then") << byDefault << "print" << false << false;
        QTest::newRow("older report, default run") << QJsonObject{} << "auto" << false << true;
        QTest::newRow("older report, links followed now") << QJsonObject{} << "auto" << true << false;
        QTest::newRow("older report, tiles now") << QJsonObject{} << "tiles" << false << false;
    }
    void resumeComparesHowPagesAreDrawn()
    {
        QFETCH(QJsonObject, recorded);
        QFETCH(QString, render);
        QFETCH(bool, followLinks);
        QFETCH(bool, done);
        QTemporaryDir dir;
        DocumentRecord r;
        // The record is built from a real file and a real output so that its identity, files,
        // folder and dpi all match this run's expectation, leaving render and follow_links as the
        // only fields that can differ.
        r.path = Write(dir, QStringLiteral("a.docx"), "document");
        r.ok = true;
        r.files = {Write(dir, QStringLiteral("out/a_1.png"), "png")};
        r.dpi = 96;
        // Size and modification time come from the file on disk so the record matches the document
        // as it is now.
        const DocumentIdentity identity = IdentifyDocument(r.path, false);
        r.size = identity.size;
        r.modified = identity.modified;
        // The record goes through a real report line and then loses its drawing fields, so the
        // row's fields, or none at all for an older report, stand in their place.
        QJsonObject line = QJsonDocument::fromJson(ReportLine(r)).object();
        line.remove(QStringLiteral("render"));
        line.remove(QStringLiteral("follow_links"));
        for (auto it = recorded.constBegin(); it != recorded.constEnd(); ++it)
            line.insert(it.key(), it.value());

        ResumeExpectation expected;
        expected.checked = true;
        expected.outputFolder = dir.filePath(QStringLiteral("out"));
        expected.dpi = 96;
        expected.render = render;
        expected.followLinks = followLinks;
        // The list is given this run's settings; the row decides whether the line still counts as
        // done under them.
        ResumeList resume(expected);
        QString why;
        QVERIFY2(resume.read(Write(dir, QStringLiteral("report.jsonl"), QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n'), &why),
                 qPrintable(why));
        // An older line with no drawing fields counts as done only for a run with render auto and
        // links not followed.
        QCOMPARE(resume.done(r.path), done);
    }

    // A full disk cut a line in the middle and a later run added to the report: the cut line is
    // skipped, with a warning, wherever it is, and a writer adding to the report ends it first.
    void reportCutByAFullDisk()
    {
        QTemporaryDir dir;
        const QString kept = Write(dir, QStringLiteral("kept_1.png"), "png");
        DocumentRecord a, b;
        a.path = QStringLiteral("/d/a.doc");
        b.path = QStringLiteral("/d/b.doc");
        a.ok = b.ok = true;
        a.files = b.files = {kept};
        // The first 25 bytes of a's line stand for a write cut short; b's line follows with no
        // newline between, so the cut record and b share one line, and b must still be found.
        const QByteArray cut = ReportLine(a).left(25);
        const QString file = Write(dir, QStringLiteral("report.jsonl"), cut + ReportLine(b));
        ResumeList resume;
        QString why;
        QVERIFY2(resume.read(file, &why), qPrintable(why));
        QVERIFY(resume.done(QStringLiteral("/d/b.doc")));
        // The cut record is counted rather than failing the read.
        QCOMPARE(resume.cutLines(), 1);

        // This report ends on a cut line with no newline after it.
        const QString ending = Write(dir, QStringLiteral("ending.jsonl"), ReportLine(a) + cut);
        ReportWriter writer;
        // Opened to add to the existing file, the writer first ends the cut line, so b's line
        // starts a line of its own, as the split below shows: a, the cut, b, and an empty piece
        // after the final newline.
        QVERIFY(writer.open(ending, true, &why));
        QVERIFY(writer.write(b, &why));
        QCOMPARE(QList<QByteArray>(Bytes(ending).split('\n')), (QList<QByteArray>{ReportLine(a).chopped(1), cut, ReportLine(b).chopped(1), ""}));
    }

    // Results come back in the order taken, however long each task takes, with no more than the
    // window between taken and handed back.
    void jobsKeepListOrder_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("window");
        QTest::newRow("one job") << 1 << 1;
        QTest::newRow("two jobs") << 2 << 4;
        QTest::newRow("four jobs, narrow window") << 4 << 4;
        QTest::newRow("three jobs, wide window") << 3 << 64;
    }
    void jobsKeepListOrder()
    {
        QFETCH(int, jobs);
        QFETCH(int, window);
        // The second argument is the window; the check at the end allows up to the larger of it
        // and jobs between taken and handed back.
        OrderedJobs<int, int> ordered(jobs, static_cast<std::size_t>(window));
        int taken = 0;
        int handedBack = 0;
        int laterAnswers = 0;
        int mostAtOnce = 0;
        std::atomic<int> working{0};
        std::atomic<int> mostWorking{0};
        QList<int> order;
        // run takes three callbacks: one that pulls the next task, one that does the work and
        // returns a result, and one that receives each task with its result.
        ordered.run(
            [&](int &task) {
                if (taken == 60)
                    return OrderedJobs<int, int>::Pull::End;
                // At each task number where taken % 7 == 3, the first pull answers Later and the
                // next takes it: at 3, laterAnswers goes from 0 to 1 with Later, then 1 % 2 is odd
                // and task 3 is taken; the same happens at 10, 17 and so on.
                if (taken % 7 == 3 && laterAnswers++ % 2 == 0)
                    return OrderedJobs<int, int>::Pull::Later; // a list on a pipe with nothing yet
                task = taken++;
                // The highest count of tasks taken but not yet handed back.
                mostAtOnce = std::max(mostAtOnce, taken - handedBack);
                return OrderedJobs<int, int>::Pull::Take;
            },
            [&](const int &task) {
                const int now = ++working;
                // Raises mostWorking to now unless another thread already stored as much; a failed
                // compare_exchange_weak reloads seen, so the loop retries with the newer value.
                for (int seen = mostWorking; now > seen && !mostWorking.compare_exchange_weak(seen, now);) {
                }
                // A random wait of 1 to 14 milliseconds makes tasks finish out of the order they
                // were taken, which the hand-back must undo.
                std::this_thread::sleep_for(std::chrono::milliseconds(QRandomGenerator::global()->bounded(1, 15)));
                --working;
                return task * 10;
            },
            [&](const int &task, int &result) {
                // A failure here only returns from this callback; QTest still records it and fails
                // the row.
                QCOMPARE(result, task * 10);
                order << task;
                ++handedBack;
                // running() never holds more tasks than there are jobs.
                QVERIFY(ordered.running().size() <= std::size_t(jobs));
            });
        QCOMPARE(order.size(), 60);
        // Every one of the 60 tasks comes back once, in taken order 0 to 59.
        for (int i = 0; i < 60; ++i)
            QCOMPARE(order[i], i);
        QVERIFY(mostAtOnce <= std::max(window, jobs));
        QVERIFY(mostWorking <= jobs);
        // With 60 tasks of several milliseconds each, more than one job must have overlapped at
        // least once.
        if (jobs > 1)
            QVERIFY2(mostWorking > 1, "the jobs never worked at the same time");
    }
};

QTEST_GUILESS_MAIN(TestCliParts)
#include "test_cli_parts.moc"
