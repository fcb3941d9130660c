// The command line's scale-out parts that need no engine: the shard a scheduler's task is, the
// summary of several reports, and the text of the live progress line.
#include "cli/progress_line.h"
#include "cli/report.h"
#include "cli/shard_auto.h"
#include "cli/summarize.h"

#include <QHash>
#include <QRegularExpression>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;

Q_DECLARE_METATYPE(folivane::ProgressFigures)

namespace {

using Environment = QHash<QString, QString>;

QByteArray Line(const QString &path, bool ok, int pages, double seconds, const QStringList &failures = {})
{
    DocumentRecord record;
    record.path = path;
    record.given = path;
    record.ok = ok;
    record.pages = pages;
    for (int page = 1; ok && page <= pages; ++page)
        record.files << QStringLiteral("/out/%1_%2.png").arg(path.section(QLatin1Char('/'), -1).section(QLatin1Char('.'), 0, 0)).arg(page);
    record.seconds = seconds;
    record.failures = failures;
    return ReportLine(record);
}

} // namespace

class TestCliScaleOut : public QObject {
    Q_OBJECT

private slots:
    // Every scheduler's variables, well and badly set: the shard, or the reason there is none.
    void shardFromScheduler_data()
    {
        QTest::addColumn<Environment>("environment");
        QTest::addColumn<QString>("shard"); // "K/N", or a part of the message
        auto slurm = [](const char *id, const char *min, const char *count) {
            return Environment{{"SLURM_JOB_ID", "77"}, {"SLURM_ARRAY_TASK_ID", id}, {"SLURM_ARRAY_TASK_MIN", min}, {"SLURM_ARRAY_TASK_COUNT", count}};
        };
        QTest::newRow("slurm, array 1-16, first task") << slurm("1", "1", "16") << "1/16";
        QTest::newRow("slurm, array 1-16, last task") << slurm("16", "1", "16") << "16/16";
        QTest::newRow("slurm, array 0-7") << slurm("0", "0", "8") << "1/8";
        QTest::newRow("slurm, array 10-13") << slurm("12", "10", "4") << "3/4";
        Environment stepped = slurm("5", "1", "4");
        stepped.insert("SLURM_ARRAY_TASK_STEP", "2");
        stepped.insert("SLURM_ARRAY_TASK_MAX", "7");
        QTest::newRow("slurm, array 1-7:2") << stepped << "3/4";
        Environment listed = slurm("5", "1", "3");
        listed.insert("SLURM_ARRAY_TASK_MAX", "9"); // --array=1,5,9
        QTest::newRow("slurm, a list of indexes") << listed << "not an evenly spaced range";
        QTest::newRow("slurm, task past the count") << slurm("9", "1", "4") << "not an evenly spaced range";
        QTest::newRow("slurm, no count") << slurm("2", "1", "") << "SLURM_ARRAY_TASK_COUNT";
        QTest::newRow("slurm, not a number") << slurm("x", "1", "4") << "whole numbers";
        QTest::newRow("slurm job without an array") << Environment{{"SLURM_JOB_ID", "77"}} << "not a job array";
        // What Slurm sets for `sbatch --array=5`, a task of a 1-16 array run again on its own.
        Environment rerun = slurm("5", "5", "1");
        rerun.insert("SLURM_ARRAY_TASK_MAX", "5");
        rerun.insert("SLURM_ARRAY_TASK_STEP", "1");
        QTest::newRow("slurm, one task run again alone") << rerun << "has one task";
        QTest::newRow("slurm, an array of one") << slurm("0", "0", "1") << "has one task";
        Environment both = slurm("2", "1", "4");
        both.insert("JOB_COMPLETION_INDEX", "1");
        both.insert("JOB_COMPLETIONS", "4");
        QTest::newRow("slurm and kubernetes at once") << both << "are both set";
        QTest::newRow("kubernetes, first index") << Environment{{"JOB_COMPLETION_INDEX", "0"}, {"JOB_COMPLETIONS", "4"}} << "1/4";
        QTest::newRow("kubernetes, last index") << Environment{{"JOB_COMPLETION_INDEX", "3"}, {"JOB_COMPLETIONS", "4"}} << "4/4";
        QTest::newRow("kubernetes, no completions") << Environment{{"JOB_COMPLETION_INDEX", "3"}} << "set JOB_COMPLETIONS to the job's completions";
        QTest::newRow("kubernetes, index past completions") << Environment{{"JOB_COMPLETION_INDEX", "4"}, {"JOB_COMPLETIONS", "4"}} << "from 0 to";
        QTest::newRow("kubernetes, negative index") << Environment{{"JOB_COMPLETION_INDEX", "-1"}, {"JOB_COMPLETIONS", "4"}} << "from 0 to";
        QTest::newRow("no scheduler") << Environment{{"HOME", "/root"}} << "neither SLURM_ARRAY_TASK_ID";
    }
    void shardFromScheduler()
    {
        QFETCH(Environment, environment);
        QFETCH(QString, shard);
        QString why;
        const auto found = ShardFromScheduler([&](const char *name) { return environment.value(QLatin1String(name)); }, &why);
        if (shard.contains(QRegularExpression(QStringLiteral("^\\d+/\\d+$")))) {
            QVERIFY2(found, qPrintable(why));
            QCOMPARE(QStringLiteral("%1/%2").arg(found->index).arg(found->count), shard);
        } else {
            QVERIFY(!found);
            QVERIFY2(why.contains(shard), qPrintable(why));
        }
    }

    // Reports of several runs, one resumed into its own report: each document counts once, by
    // its latest line; the same fault in different documents is one cause.
    void summaryOfReports()
    {
        const QString missing = QStringLiteral("a.docx has 4 page(s); pages 5-9 were asked for but do not exist.\n"
                                               "in Folivane2021/08/31.Word1.SaveDocAsPNG at line 217");
        const QString missingToo = QStringLiteral("b.docx has 2 page(s); pages 3 were asked for but do not exist.\n"
                                                  "in Folivane2021/08/31.Word1.SaveDocAsPNG at line 217");
        const QString unreadable = QStringLiteral("The document /in/c.doc cannot be opened.\n"
                                                  "in Folivane2021/08/31.Word1.SaveDocAsPNG at line 104");
        ReportSummary summary;
        QVERIFY(summary.add(Line(QStringLiteral("/in/a.docx"), false, 4, 2.0, {missing})));
        QVERIFY(summary.add(Line(QStringLiteral("/in/b.docx"), false, 2, 1.0, {missingToo})));
        QVERIFY(summary.add(Line(QStringLiteral("/in/c.doc"), false, 0, 0.5, {unreadable})));
        QVERIFY(summary.add(Line(QStringLiteral("/in/d.odt"), true, 30, 9.25)));
        QVERIFY(summary.add(Line(QStringLiteral("/in/a.docx"), true, 4, 3.0))); // tried again, now whole
        QVERIFY(!summary.add("{\"path\": 3}\n"));
        const QString text = summary.text(2);
        QVERIFY2(text.contains(QStringLiteral("Documents: 4, 2 converted, 2 failed")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Pages: 36 in the documents, 34 image(s) written")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("1 document(s) listed more than once")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("      1  <document> has N page(s); pages N were asked for but do not exist. "
                                              "in Folivane2021/08/31.Word1.SaveDocAsPNG at line 217")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("      1  The document <document> cannot be opened.")), qPrintable(text));
        // The two slowest only, slowest first.
        const QString slowest = text.section(QStringLiteral("Slowest documents"), 1);
        QVERIFY2(slowest.indexOf(QStringLiteral("/in/d.odt")) < slowest.indexOf(QStringLiteral("/in/a.docx")), qPrintable(text));
        QVERIFY2(!slowest.contains(QStringLiteral("/in/b.docx")), qPrintable(text));
    }

    // A report a killed run cut short and a resumed run went on with: the cut line is skipped
    // wherever it stands, and the records around it count.
    // A cause is grouped whatever its numbers: a hex error code is masked whole, not digit by
    // digit (which would leave its letters and split one cause into several).
    void causeMasksNumbersWhole_data()
    {
        QTest::addColumn<QString>("failure");
        QTest::addColumn<QString>("cause");
        const QString damaged = QStringLiteral("LibreOffice could not read the document (read error, LibreOffice error code 0xN); it is damaged.");
        QTest::newRow("digits only") << QStringLiteral("LibreOffice could not read the document (read error, LibreOffice error code 0x00000000); it is damaged.") << damaged;
        QTest::newRow("ending in a letter") << QStringLiteral("LibreOffice could not read the document (read error, LibreOffice error code 0x0001000F); it is damaged.") << damaged;
        QTest::newRow("letters inside") << QStringLiteral("LibreOffice could not read the document (read error, LibreOffice error code 0x80013B4D); it is damaged.") << damaged;
        QTest::newRow("pages") << QStringLiteral("It has 4 page(s); pages 5-9 do not exist.") << QStringLiteral("It has N page(s); pages N do not exist.");
    }
    void causeMasksNumbersWhole()
    {
        QFETCH(QString, failure);
        QFETCH(QString, cause);
        QCOMPARE(ReportSummary::CauseOf(failure, QStringLiteral("/in/a.docx")), cause);
    }

    void summaryOfAReportCutMidway()
    {
        QTemporaryDir dir;
        QFile report(dir.filePath(QStringLiteral("run.jsonl")));
        QVERIFY(report.open(QIODevice::WriteOnly));
        const QByteArray whole = Line(QStringLiteral("/in/a.docx"), true, 4, 2.0);
        report.write(whole);
        report.write(whole.left(whole.size() / 2) + "\n");
        report.write(Line(QStringLiteral("/in/b.docx"), true, 2, 1.0));
        report.close();
        ReportSummary summary;
        QString why;
        QVERIFY2(summary.addFile(report.fileName(), &why), qPrintable(why));
        QCOMPARE(summary.badLines(), qint64(0));
        const QString text = summary.text(2);
        QVERIFY2(text.contains(QStringLiteral("Documents: 2, 2 converted, 0 failed")), qPrintable(text));
    }

    // The line never reaches the terminal's last column (it could not be redrawn in place), and
    // tells the time left only once there is something to estimate it from.
    void progressText_data()
    {
        QTest::addColumn<ProgressFigures>("figures");
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("text");
        QTest::newRow("starting") << ProgressFigures{0, 0, 10, 0.0} << 200 << "0/10 documents, 0 pages, 0.0 pages/s, 0:00 elapsed";
        QTest::newRow("under way") << ProgressFigures{120, 4, 10, 40.0} << 200
                                   << "4/10 documents, 120 pages, 3.0 pages/s, 0:40 elapsed, about 1:00 left";
        QTest::newRow("a list without a total") << ProgressFigures{7, 2, -1, 3725.0} << 200
                                                << "2 documents, 7 pages, 0.0 pages/s, 1:02:05 elapsed";
        QTest::newRow("narrow terminal") << ProgressFigures{120, 4, 10, 40.0} << 20 << "4/10 documents, 120";
    }
    void progressText()
    {
        QFETCH(ProgressFigures, figures);
        QFETCH(int, width);
        QFETCH(QString, text);
        QCOMPARE(ProgressText(figures, width), text);
    }
};

QTEST_GUILESS_MAIN(TestCliScaleOut)
#include "test_cli_scale_out.moc"
