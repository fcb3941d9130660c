// A document that would take the machine's memory, or the engine's time without end, is stopped
// at the run's limits (--max-memory, --max-time) with a message that names the limit, and the
// next document converts on a new worker; nothing of the stopped worker is left running.
#include "support/cli_helpers.h"
#include "support/link_fixtures.h"
#include "support/zip_writer.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane::testing;

namespace {

// A .docx of a few kilobytes that unpacks into hundreds of thousands of one-letter paragraphs.
void TinyParagraphs(const QString &path)
{
    // Each paragraph is 34 bytes of XML, so body grows to 400000 × 34 = 13,600,000 bytes before
    // the zip is written.
    QByteArray body;
    for (int i = 0; i < 400000; ++i)
        body += "<w:p><w:r><w:t>x</w:t></w:r></w:p>";
    ZipWriter zip;
    // Three parts make the package: content types declaring rels and xml parts with document.xml's
    // type overridden, a package relationship pointing at word/document.xml, and the body itself.
    zip.add(QStringLiteral("[Content_Types].xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
            "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
            "<Default Extension=\"xml\" ContentType=\"application/xml\"/><Override PartName=\"/word/document.xml\" "
            "ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>");
    zip.add(QStringLiteral("_rels/.rels"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
            "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
            "Target=\"word/document.xml\"/></Relationships>");
    zip.add(QStringLiteral("word/document.xml"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
                body + "</w:body></w:document>");
    QVERIFY(zip.save(path));
}

// Tables nested thousands deep: LibreOffice lays them out for minutes, busy all the while.
void DeepTables(const QString &path)
{
    // Each pass wraps the text so far in a one-cell table, adding 69 bytes before and 51 after.
    // After 3000 passes the paragraph lies 3000 tables deep in about 360,000 bytes.
    QByteArray inner = "<text:p>deep</text:p>";
    for (int i = 0; i < 3000; ++i)
        inner = "<table:table><table:table-column/><table:table-row><table:table-cell>" + inner + "</table:table-cell></table:table-row></table:table>";
    // Written as a flat .fodt, so no zip package is needed.
    Write(path, "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
                "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\"><office:body><office:text>" +
                    inner + "</office:text></office:body></office:document>");
}

} // namespace

// Converts one document past a limit, followed by letter.docx, in a single run with one job. It
// checks the message, the order of statuses in the report, letter's page and that no descendant
// process remains.
class TestCliLimits : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a document with the flag meant to stop it and the exact phrase of the
    // message; the numbers in the flag and in the phrase agree, 256 MB and 3 seconds.
    void documentsPastTheLimitsAreStopped_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QStringList>("limit");
        QTest::addColumn<QString>("message");
        QTest::newRow("memory") << QStringLiteral("tiny-paragraphs.docx") << QStringList{QStringLiteral("--max-memory"), QStringLiteral("256")}
                                << QStringLiteral("more memory than the engine's limit of 256 MB (--max-memory)");
        QTest::newRow("time") << QStringLiteral("deep-tables.fodt") << QStringList{QStringLiteral("--max-time"), QStringLiteral("3")}
                              << QStringLiteral("longer than its time limit of 3 seconds (--max-time)");
    }

    void documentsPastTheLimitsAreStopped()
    {
        QFETCH(QString, document);
        QFETCH(QStringList, limit);
        QFETCH(QString, message);
        QTemporaryDir root;
        const QString path = root.filePath(document);
        // The extension chooses the builder: the .docx row gets TinyParagraphs and any other row
        // gets DeepTables.
        if (document.endsWith(QStringLiteral(".docx")))
            TinyParagraphs(path);
        else
            DeepTables(path);
        const QString good = Place(QStringLiteral(FOLIVANE_FIXTURES_DIR "/documents/letter.docx"), root.filePath(QStringLiteral("letter.docx")));
        const QString report = root.filePath(QStringLiteral("report.jsonl"));

        // The stopped document comes first and letter.docx second, so a report of failed then ok
        // shows that the next document still converted. The run is given 300000 ms, five minutes.
        const CliResult run = RunCli(QStringList{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"),
                                                 root.filePath(QStringLiteral("out")), QStringLiteral("--report"), report}
                                         + limit + QStringList{path, good},
                                     300000);
        const QString &err = run.err;
        QVERIFY2(run.finished, "folivane-cli did not end within 5 minutes");
        // With one document stopped and the other converted, the run must end with exit status 1.
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(err.contains(message), qPrintable(err));

        // Collects each report line's status in order, skipping empty lines such as the one after
        // the final newline.
        QStringList statuses;
        for (const QByteArray &line : Bytes(report).split('\n'))
            if (!line.isEmpty())
                statuses << QJsonDocument::fromJson(line).object().value(QStringLiteral("status")).toString();
        QCOMPARE(statuses, (QStringList{QStringLiteral("failed"), QStringLiteral("ok")}));
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("out/letter_1.png"))));
        // After the run has ended, no process under its pid may remain, so nothing of the stopped
        // worker is still running.
        QVERIFY(Descendants(run.pid).isEmpty());
    }

    // A silence limit far beyond any deadline the clock can hold, as a user asking for none
    // writes it: the documents convert, none fails at once.
    void hugeSilenceLimitIsNoLimit()
    {
        QTemporaryDir root;
        const QString good = Place(QStringLiteral(FOLIVANE_FIXTURES_DIR "/documents/letter.docx"), root.filePath(QStringLiteral("letter.docx")));
        // The variable is set only around RunCli and cleared right after, so the tests that follow
        // in this process run without it.
        qputenv("FOLIVANE_ENGINE_TIMEOUT", "999999999");
        const CliResult run = RunCli({QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), root.filePath(QStringLiteral("out")), good}, 300000);
        qunsetenv("FOLIVANE_ENGINE_TIMEOUT");
        // A document failing at once under this setting would make run.ok() false.
        QVERIFY2(run.ok(), qPrintable(run.err));
        QVERIFY(QFileInfo::exists(root.filePath(QStringLiteral("out/letter_1.png"))));
    }
};

// Uses a QCoreApplication rather than a GUI application, so the tests need no display.
QTEST_GUILESS_MAIN(TestCliLimits)
#include "test_cli_limits.moc"
