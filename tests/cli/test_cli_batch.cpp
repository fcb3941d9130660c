// The command line for large batches, as a user scripts it: page ranges, the report, lists,
// shards (with GNU parallel), resuming a stopped batch, and several documents at once.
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

// Black-box tests of the batch command line. Each slot runs the program through Cli, or through
// QProcess for runs that must be watched while they work, and judges only its status, standard
// output, standard error and the files it leaves. m_reference is filled once by initTestCase and
// then only read.
class TestCliBatch : public QObject {
    Q_OBJECT

    QTemporaryDir m_reference;                      // report.odt converted whole
    // Shared input for several slots; its four reference images in m_reference are the
    // byte-for-byte standard that later conversions of it are held to.
    const QString m_report = FixtureDocument(QStringLiteral("report.odt")); // four pages

private slots:
    // Runs before any other slot. Converting the document whole gives the images that pages and
    // documentListedTwiceIsConvertedOnce compare against, so a failure here leaves those
    // comparisons without a baseline.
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
        // A real one-page document, so that in each row the option value is the only thing wrong
        // and the message must come from checking the command line.
        const QString doc = FixtureDocument(QStringLiteral("letter.docx"));
        QTest::newRow("page zero") << QStringList{"--pages", "0", doc} << "--pages: \"0\" is not a page";
        QTest::newRow("backwards range") << QStringList{"--pages", "5-2", doc} << "--pages: \"5-2\" ends before it starts";
        // Messages are matched with contains, so a row may pin only the start of a message, as
        // here, where only the quoted value is required.
        QTest::newRow("range in words") << QStringList{"--pages", "first", doc} << "--pages: \"first\"";
        QTest::newRow("shard zero") << QStringList{"--shard", "0/2", doc} << "--shard: \"0/2\" is not K/N";
        // K must lie from 1 to N: 0/2 and 3/2 are both refused, and a lone number without /N is
        // refused too.
        QTest::newRow("shard past the count") << QStringList{"--shard", "3/2", doc} << "--shard: \"3/2\"";
        QTest::newRow("shard without a count") << QStringList{"--shard", "1", doc} << "--shard: \"1\"";
        // The message states the bounds 1 to 64, but only 0 and a word are tried.
        QTest::newRow("no jobs") << QStringList{"--jobs", "0", doc} << "--jobs needs a whole number from 1 to 64";
        QTest::newRow("jobs in words") << QStringList{"--jobs", "all", doc} << "--jobs needs a whole number";
        // -0 changes how a --from list is split, so it has no meaning without one.
        QTest::newRow("NUL without a list") << QStringList{"-0", doc} << "-0 (--null) is for a list given with --from";
        QTest::newRow("list missing") << QStringList{"--from", "/nonexistent/list.txt"} << "--from: cannot read /nonexistent/list.txt";
        // absolutePath of the letter is the fixtures folder, an existing path that is not a file.
        QTest::newRow("list is a folder") << QStringList{"--from", QFileInfo(doc).absolutePath()} << "is a folder, not a list";
        QTest::newRow("output folder without a name") << QStringList{"--out", "", doc} << "--out needs a folder name";
        QTest::newRow("resume missing") << QStringList{"--resume", "/nonexistent/r.jsonl", doc} << "--resume: /nonexistent/r.jsonl";
        // Standard input as "-" is refused for --resume, although --report and --from accept "-"
        // in other slots.
        QTest::newRow("resume from standard input") << QStringList{"--resume", "-", doc} << "--resume needs the file of an earlier --report";
        QTest::newRow("report in a missing folder") << QStringList{"--report", "/nonexistent/r.jsonl", doc}
                                                   << "--report: cannot write /nonexistent/r.jsonl";
        QTest::newRow("report without a name") << QStringList{"--report", "", doc} << "--report needs a file name";
        // A document given as the resume file exists and can be read but does not hold report
        // lines, so it is rejected.
        QTest::newRow("resume from a file that is no report") << QStringList{"--resume", doc, doc} << "is not a line of a report";
        // No document at all; badValues still puts --out and a folder in front, so --out alone
        // must not count as something to convert.
        QTest::newRow("nothing to convert") << QStringList{} << "name at least one document or folder, or a list of them with --from";
    }
    // Status 2 marks a command-line error, apart from status 1, which the other slots get when
    // conversions fail. Checking that the output folder does not exist proves that checking
    // happens before anything is created.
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

    // Each word only has to appear somewhere on standard output; neither order nor context is
    // checked.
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
        // The letter column follows from letter.docx having one page. "2-3" asks only for missing
        // pages, so it fails and writes nothing. "4,1" writes page 1 but misses 4, giving "failed,
        // written". "1" is the only row where it succeeds.
        QTest::newRow("a closed range") << "2-3" << QStringList{"report_2.png", "report_3.png"} << "" << "failed";
        QTest::newRow("single pages") << "4,1" << QStringList{"report_1.png", "report_4.png"} << "" << "failed, written";
        QTest::newRow("an open range") << "3-" << QStringList{"report_3.png", "report_4.png"} << "" << "failed";
        QTest::newRow("the first page only") << "1" << QStringList{"report_1.png"} << "" << "ok";
        // On four pages, 3-9 writes pages 3 and 4 and reports 5-9 as missing, in the same range
        // form the user wrote.
        QTest::newRow("partly past the end") << "3-9" << QStringList{"report_3.png", "report_4.png"} << "5-9" << "failed";
        // No page asked for exists, so no file is written and the missing text repeats the request
        // unchanged.
        QTest::newRow("wholly past the end") << "6,8-" << QStringList{} << "6,8-" << "failed";
    }
    void pages()
    {
        QFETCH(QString, range);
        QFETCH(QStringList, written);
        QFETCH(QString, missing);
        QFETCH(QString, letter);
        // Every one of the four names gets page 1's image first, so a page not asked for must
        // still hold exactly those bytes afterwards.
        QTemporaryDir out;
        // An image of every page from before: the unwanted ones must survive untouched.
        for (int page = 1; page <= 4; ++page)
            QVERIFY(QFile::copy(m_reference.filePath(QStringLiteral("report_1.png")), out.filePath(QStringLiteral("report_%1.png").arg(page))));
        // "--report -" puts the report on standard output. The second document shows that one
        // document's missing pages do not stop the batch.
        const Run run = Cli({QStringLiteral("--out"), out.path(), QStringLiteral("--pages"), range, QStringLiteral("--report"),
                             QStringLiteral("-"), m_report, FixtureDocument(QStringLiteral("letter.docx"))});
        // One JSON object per document, in the order the documents were named.
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        QCOMPARE(report.size(), 2);

        // Only file names are compared, in report order; the paths themselves are checked in
        // reportInListOrder.
        QStringList files;
        for (const QJsonValue &f : report[0].value(QStringLiteral("files")).toArray())
            files << QFileInfo(f.toString()).fileName();
        QCOMPARE(files, written);
        // pages counts the document's pages, 4, whatever range was asked for.
        QCOMPARE(report[0].value(QStringLiteral("pages")).toInt(), 4);
        for (int page = 1; page <= 4; ++page) {
            const QString name = QStringLiteral("report_%1.png").arg(page);
            // A page asked for must equal its own reference image, and any other page must still
            // be the page-1 copy placed above.
            const QString before = m_reference.filePath(written.contains(name) ? name : QStringLiteral("report_1.png"));
            QVERIFY2(Bytes(out.filePath(name)) == Bytes(before), qPrintable(name));
        }
        // The failures array is joined into one string so that contains can search every entry at
        // once.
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
        // letter_1.png exists unless the column is exactly "failed"; "failed, written" means the
        // status is failed yet page 1 was still written.
        QCOMPARE(QFileInfo::exists(out.filePath(QStringLiteral("letter_1.png"))), letter != QStringLiteral("failed"));
        // Exit status 0 only when no pages were missing and the letter succeeded; any failure
        // gives 1. For example, "1" gives 0 and "4,1" gives 1.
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
        // The canonical path resolves links in the temporary folder's path, so the absolute paths
        // the program prints can be compared as strings. It is also the working directory for the
        // relative "in/..." and "out" arguments.
        const QString cwd = QFileInfo(dir.path()).canonicalFilePath();
        // Two jobs run at once, yet the report must still follow argument order.
        const Run run = Cli({QStringLiteral("--out"), QStringLiteral("out"), QStringLiteral("--jobs"), QStringLiteral("2"),
                             QStringLiteral("--report"), QStringLiteral("-"), QStringLiteral("in/footnote.doc"),
                             QStringLiteral("in/truncated.docx"), QStringLiteral("in/report.odt")},
                            cwd);
        // Status 1 comes from the truncated document alone.
        QCOMPARE(run.status, 1);
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        QCOMPARE(report.size(), 3);
        // given keeps the spelling typed on the command line, while path is absolute.
        QCOMPARE(Field(report, "given"), (QStringList{"in/footnote.doc", "in/truncated.docx", "in/report.odt"}));
        QCOMPARE(Field(report, "path"), (QStringList{cwd + "/in/footnote.doc", cwd + "/in/truncated.docx", cwd + "/in/report.odt"}));
        QCOMPARE(Field(report, "status"), (QStringList{"ok", "failed", "ok"}));
        // The failed document reports 0 pages.
        QCOMPARE(Field(report, "pages"), (QStringList{"1", "0", "4"}));
        const QJsonArray files = report[2].value(QStringLiteral("files")).toArray();
        // files holds absolute paths under the output folder, in page order.
        QCOMPARE(files.size(), 4);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(files[i].toString(), cwd + QStringLiteral("/out/report_%1.png").arg(i + 1));
        // The time must be above zero even for a one-page document.
        QVERIFY(report[0].value(QStringLiteral("seconds")).toDouble() > 0);
        const QJsonArray failures = report[1].value(QStringLiteral("failures")).toArray();
        QCOMPARE(failures.size(), 1);
        // The cause alone, on one line: no place in the program, no plea for a screenshot.
        QVERIFY2(!failures[0].toString().contains(u'\n') && !failures[0].toString().contains(QStringLiteral("at line")) &&
                     !failures[0].toString().isEmpty(),
                 qPrintable(failures[0].toString()));
        // A successful document has no failure entries.
        QVERIFY(report[0].value(QStringLiteral("failures")).toArray().isEmpty());
        // The keys in the documented order.
        QVERIFY(run.out.startsWith(QStringLiteral("{\"path\":")));
        QVERIFY(run.out.section(u'\n', 0, 0).contains(QRegularExpression(
            QStringLiteral("^\\{\"path\":.*,\"given\":.*,\"status\":.*,\"pages\":.*,\"files\":.*,\"seconds\":.*,\"failures\":.*\\}$"))));
        // Progress goes to standard error with a counter out of a total that is known in advance
        // here, because all documents are arguments; compare the bare "[4] " in fromList.
        QVERIFY2(run.err.contains(QStringLiteral("[3/3] %1/in/report.odt: 4 page(s)").arg(cwd)), qPrintable(run.err));
        // Standard output carries nothing but the report, so it can be piped on.
        QVERIFY(!run.out.contains(QStringLiteral("page(s)")));
    }

    // Two jobs give what one gives: the same images, the same messages in the same order, the
    // same report. Names used twice are decided in list order: the first document that writes
    // images under a name keeps it, even while an earlier one with that name is still converting.
    void twoJobsGiveWhatOneGives()
    {
        // The three dup.docx files share a base name. a/dup is broken input and writes nothing, so
        // b/dup, with three pages, is the first to write under "dup", and c/dup is refused.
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
        // Both maps are keyed by the job count, 1 or 2.
        QHash<int, Run> runs;
        QHash<int, QList<QJsonObject>> reports;
        for (int jobs : {1, 2}) {
            const QString out = dir.filePath(QStringLiteral("out%1").arg(jobs));
            // Each run has its own output folder, with its report file out.jsonl beside it.
            runs[jobs] = Cli(QStringList{QStringLiteral("--jobs"), QString::number(jobs), QStringLiteral("--out"), out,
                                         QStringLiteral("--report"), out + QStringLiteral(".jsonl")}
                             + list);
            QCOMPARE(runs[jobs].status, 1);
            // Comparable is given the run's own folder, since that folder is the one part that
            // differs between the two runs.
            reports[jobs] = Comparable(ReportObjects(Bytes(out + QStringLiteral(".jsonl"))), out);
            // Replacing the run's folder with OUT leaves only the messages themselves to compare.
            runs[jobs].err.replace(out, QStringLiteral("OUT"));
        }
        // Standard error must match exactly, order included, so two jobs must print their messages
        // in list order.
        QCOMPARE(runs[2].err, runs[1].err);
        QCOMPARE(reports[2], reports[1]);
        // The two failures are the truncated a/dup and the refused c/dup; the others succeed.
        QCOMPARE(Field(reports[1], "status"), (QStringList{"ok", "failed", "ok", "ok", "failed", "ok", "ok"}));
        // list[4] is c/dup.docx and list[3] is b/dup.docx, the one that took the name.
        QVERIFY2(runs[1].err.contains(list[4] + QStringLiteral(" was not converted: its page images would take the names of those of ")
                                      + list[3]),
                 qPrintable(runs[1].err));

        const QStringList files = Pngs(dir.filePath(QStringLiteral("out1")));
        QCOMPARE(Pngs(dir.filePath(QStringLiteral("out2"))), files);
        // Three dup_ images, all from b/dup; a/dup failed and c/dup was refused before writing.
        QCOMPARE(files.filter(QStringLiteral("dup_")).size(), 3); // landscape-section's three pages
        // Every image must also match byte for byte between the two runs.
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
        // One letter placed four times. b and c are reached only through the folder in the file
        // cases; c, in a subfolder, shows the search goes deeper than one level.
        const QString a = Place(letter, dir.filePath(QStringLiteral("in/a.docx")));
        const QString b = Place(letter, dir.filePath(QStringLiteral("in/folder/b.docx")));
        const QString c = Place(letter, dir.filePath(QStringLiteral("in/folder/sub/c.docx")));
        // A newline inside a name can only be carried by a NUL-separated list; the other cases use
        // a space instead.
        const QString d = Place(letter, dir.filePath(how == QStringLiteral("nul") ? QStringLiteral("in/two\nlines.docx")
                                                                                  : QStringLiteral("in/d d.docx")));
        const QString out = dir.filePath(QStringLiteral("out"));
        QStringList arguments{QStringLiteral("--out"), out, QStringLiteral("--report"), QStringLiteral("-")};
        QByteArray list;
        QByteArray input;
        // The expected order puts the folder's b before c in sub, the order the test requires from
        // searching the folder.
        QStringList expected{a, b, c, d};
        if (how == QStringLiteral("lines")) {
            // A CRLF ending, a blank line and a last line without a newline: the report must still
            // list only a, b, c and d, so the CR and the blank line must yield nothing.
            list = QFile::encodeName(a) + "\r\n\n" + QFile::encodeName(dir.filePath(QStringLiteral("in/folder"))) + "\n"
                + QFile::encodeName(d); // no newline at the end
            arguments << QStringLiteral("--from") << dir.filePath(QStringLiteral("list.txt"));
        } else if (how == QStringLiteral("nul")) {
            // Every name ends with a NUL, including the last.
            list = QFile::encodeName(a) + '\0' + QFile::encodeName(dir.filePath(QStringLiteral("in/folder"))) + '\0'
                + QFile::encodeName(d) + '\0';
            arguments << QStringLiteral("-0") << QStringLiteral("--from") << dir.filePath(QStringLiteral("list.txt"));
        } else {
            // In the standard-input case, a is given as an argument after "--from -" and still
            // comes first, because arguments come before the list; b and c are named directly
            // rather than through their folder.
            input = QFile::encodeName(b) + "\n" + QFile::encodeName(c) + "\n" + QFile::encodeName(d) + "\n";
            arguments << QStringLiteral("--from") << QStringLiteral("-") << a;
        }
        // A list file is written only in the two file cases.
        if (!list.isEmpty()) {
            QFile f(dir.filePath(QStringLiteral("list.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly) && f.write(list) == list.size());
        }
        // The third argument to Cli is the data fed to standard input, and empty in the file
        // cases.
        const Run run = Cli(arguments, QString(), input);
        QCOMPARE(run.status, 0);
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        QCOMPARE(Field(report, "path"), expected);
        QCOMPARE(Field(report, "status"), (QStringList{"ok", "ok", "ok", "ok"}));
        // Four one-page documents give exactly four images, so none was converted twice.
        QCOMPARE(Pngs(out).size(), 4);
        // The counter has no total, since a list's length is not known until it ends.
        QVERIFY2(run.err.contains(QStringLiteral("[4] ")), qPrintable(run.err)); // a list's length is not known ahead
        // The summary line counts documents and images for the whole run.
        QVERIFY(run.err.contains(QStringLiteral("Converted 4 of 4 document(s), 0 failed, 4 page image(s) written.")));
    }

    // A document named twice (its folder and itself, two spellings, the arguments and the list)
    // is converted once, however many jobs: two conversions at once into the same names could
    // delete each other's pages. The second mention is said, and is no failure.
    void documentListedTwiceIsConvertedOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("its folder, then itself") << "folder";
        QTest::newRow("two spellings") << "spellings";
        QTest::newRow("an argument, then in the list") << "list";
    }

    void documentListedTwiceIsConvertedOnce()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        // a has four pages and b one, so the image count tells whether a was converted more than
        // once.
        const QString a = Place(m_report, dir.filePath(QStringLiteral("in/a.odt")));
        const QString b = Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("in/b.docx")));
        const QString out = dir.filePath(QStringLiteral("out"));
        QStringList arguments{QStringLiteral("--jobs"), QStringLiteral("2"), QStringLiteral("--out"), out,
                              QStringLiteral("--report"), QStringLiteral("-")};
        QByteArray input;
        // The folder in/ already contains a and b, and a is then named again.
        if (how == QStringLiteral("folder"))
            arguments << dir.filePath(QStringLiteral("in")) << a;
        else if (how == QStringLiteral("spellings"))
            arguments << a << b << dir.filePath(QStringLiteral("in/./a.odt")) << dir.filePath(QStringLiteral("in//a.odt"));
        else {
            // a and b come as arguments and again on standard input.
            arguments << QStringLiteral("--from") << QStringLiteral("-") << a << b;
            input = QFile::encodeName(a) + "\n" + QFile::encodeName(b) + "\n";
        }
        const Run run = Cli(arguments, QString(), input);
        QCOMPARE(run.status, 0);
        const QList<QJsonObject> report = ReportObjects(run.out.toUtf8());
        // Each document appears once, at its first mention.
        QCOMPARE(Field(report, "path"), (QStringList{a, b}));
        QCOMPARE(Field(report, "status"), (QStringList{"ok", "ok"}));
        // Exactly five images, with a's four identical to the reference, so a single conversion
        // wrote them.
        QCOMPARE(Pngs(out), (QStringList{"a_1.png", "a_2.png", "a_3.png", "a_4.png", "b_1.png"}));
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(Bytes(out + QStringLiteral("/a_%1.png").arg(i)), Bytes(m_reference.filePath(QStringLiteral("report_%1.png").arg(i))));
        // The notice appears on standard error, and status stays 0, as checked above.
        QVERIFY2(run.err.contains(QStringLiteral("is listed more than once; it was converted once")), qPrintable(run.err));
        // Two documents, 4 + 1 = 5 images; repeated mentions are not counted as documents.
        QVERIFY2(run.err.contains(QStringLiteral("Converted 2 of 2 document(s), 0 failed, 5 page image(s) written.")), qPrintable(run.err));
    }

    // Two runs into one folder would overwrite each other's pages while both report them as
    // theirs: while one run writes there, another is refused and converts nothing; once the
    // first has ended, the folder is free again.
    void secondRunIntoTheSameFolderIsRefused()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        // The folder exists before the first run starts.
        QVERIFY(QDir().mkpath(out));
        const QString letter = Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("in/letter.docx")));
        QProcess first;
        // A long document keeps the first run writing while the second is tried.
        first.start(kCli, {QStringLiteral("--quiet"), QStringLiteral("--out"), out, FixtureDocument(QStringLiteral("many-pages.odt"))});
        QVERIFY(first.waitForStarted());
        // The first image shows the first run is writing into the folder; waits up to 300 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(!Pngs(out).isEmpty(), 300000);
        // The second spelling, with "/./", must be seen as the same folder and refused too.
        for (const QString &into : {out, out + QStringLiteral("/./")}) {
            const Run second = Cli({QStringLiteral("--out"), into, letter});
            // Status 1, not 2: the command line is valid, and the refusal happens at run time.
            QCOMPARE(second.status, 1);
            QVERIFY2(second.err.contains(QStringLiteral("another Folivane run is writing page images into it")), qPrintable(second.err));
        }
        // The refused run wrote nothing into the folder.
        QVERIFY(!QFile::exists(out + QStringLiteral("/letter_1.png")));
        // After 600 seconds the first run is killed, and the exit code check below then fails.
        if (!first.waitForFinished(600000))
            first.kill();
        QCOMPARE(first.exitCode(), 0);
        // The first run's images are all there, 300 in total, after the refused attempts.
        QCOMPARE(Pngs(out).size(), 300);
        // Once the first run has ended, the same command is accepted.
        QCOMPARE(Cli({QStringLiteral("--out"), out, letter}).status, 0);
        QVERIFY(QFile::exists(out + QStringLiteral("/letter_1.png")));
    }

    // The output folder taken away in the middle of a run: one message and the run stops; the
    // documents waiting their turn are not converted, and not each reported as failed.
    void outputFolderGoneStopsTheRun()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("out"));
        // One job converts the documents one at a time in order, so the long document is still in
        // progress when the folder goes.
        QStringList arguments{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), out,
                              FixtureDocument(QStringLiteral("many-pages.odt"))};
        // Eight letters, l1 to l8, wait behind the long document.
        for (int i = 1; i <= 8; ++i)
            arguments << Place(FixtureDocument(QStringLiteral("letter.docx")), dir.filePath(QStringLiteral("in/l%1.docx").arg(i)));
        QProcess cli;
        cli.start(kCli, arguments);
        QVERIFY(cli.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(!Pngs(out).isEmpty(), 300000);
        // Renaming moves the folder away while the run is writing into it.
        QVERIFY(QDir().rename(out, dir.filePath(QStringLiteral("gone"))));
        QVERIFY(cli.waitForFinished(600000));
        const QString err = QString::fromLocal8Bit(cli.readAllStandardError());
        QCOMPARE(cli.exitCode(), 1);
        // The stop is announced exactly once.
        QCOMPARE(err.count(QStringLiteral("the run stops")), 1);
        // At most one FAILED, for the document being converted when the folder went.
        QVERIFY2(err.count(QStringLiteral("FAILED")) <= 1, qPrintable(err)); // the document being converted
        // The first waiting letter is never mentioned, so the queued documents are neither
        // converted nor reported.
        QVERIFY2(!err.contains(QStringLiteral("l1.docx")), qPrintable(err));
        // The run does not recreate the folder it lost.
        QVERIFY(!QFileInfo::exists(out));
    }

    // A list on a pipe is converted as it comes: the first document is done before the list ends.
    void listIsReadAsItComes()
    {
        QTemporaryDir dir;
        const QString letter = FixtureDocument(QStringLiteral("letter.docx"));
        const QString first = Place(letter, dir.filePath(QStringLiteral("first.docx")));
        const QString second = Place(letter, dir.filePath(QStringLiteral("second.docx")));
        QProcess cli;
        // --beside writes images next to each document, as first_1.png in dir shows below; the
        // list comes on standard input.
        cli.start(kCli, {QStringLiteral("--beside"), QStringLiteral("--from"), QStringLiteral("-")});
        QVERIFY(cli.waitForStarted());
        // Only the first name is sent, and the pipe stays open.
        cli.write(QFile::encodeName(first) + "\n");
        QString err;
        // readAllStandardError empties the buffer, so the text is gathered across retries until
        // "[1] " appears, for up to 120 seconds.
        QTRY_VERIFY2_WITH_TIMEOUT((err += QString::fromLocal8Bit(cli.readAllStandardError())).contains(QStringLiteral("[1] ")),
                                  "the first document waited for the end of the list", 120000);
        // The first image exists while the list is still open.
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("first_1.png"))));
        cli.write(QFile::encodeName(second) + "\n");
        // Closing the pipe ends the list, which lets the run finish.
        cli.closeWriteChannel();
        QVERIFY(cli.waitForFinished(120000));
        QCOMPARE(cli.exitCode(), 0);
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("second_1.png"))));
    }
};

// The tests need no GUI, so main starts without one.
QTEST_GUILESS_MAIN(TestCliBatch)
#include "test_cli_batch.moc"
