// The command line's progress on a terminal (a pseudo-terminal made by script(1)): a live line
// redrawn in place instead of a line per document; none with --quiet; a line per document when
// standard error is not a terminal.
#include "support/fixture_documents.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using folivane::testing::BadInput;
using folivane::testing::FixtureDocument;

namespace {

const QString kCli = QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli");

// Single-quoted for the shell that script(1) starts.
QString Quoted(const QString &word)
{
    QString quoted = word;
    return QLatin1Char('\'') + quoted.replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

// What a terminal would show of the command line's run: standard output and error, both on
// the pseudo-terminal, as script(1) copies them. Ends within 600 seconds.
QString OnTerminal(const QStringList &arguments, int *status)
{
    QStringList words{kCli};
    for (const QString &a : arguments)
        words << Quoted(a);
    QProcess p;
    p.start(QStringLiteral("timeout"), {QStringLiteral("600"), QStringLiteral("script"), QStringLiteral("--quiet"), QStringLiteral("--return"),
                                        QStringLiteral("--command"), words.join(QLatin1Char(' ')), QStringLiteral("/dev/null")});
    p.closeWriteChannel();
    if (!p.waitForFinished(660000))
        p.kill(), p.waitForFinished();
    *status = p.exitCode();
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

} // namespace

class TestCliTerminal : public QObject {
    Q_OBJECT

private slots:
    void progress_data()
    {
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<bool>("liveLine");
        QTest::addColumn<bool>("documentLines"); // "[1/3] ...: 1 page(s)" for converted documents
        QTest::newRow("terminal") << true << false << true << false;
        QTest::newRow("terminal, --quiet") << true << true << false << false;
        QTest::newRow("not a terminal") << false << false << false << true;
        QTest::newRow("not a terminal, --quiet") << false << true << false << false;
    }
    void progress()
    {
        QFETCH(bool, terminal);
        QFETCH(bool, quiet);
        QFETCH(bool, liveLine);
        QFETCH(bool, documentLines);
        QTemporaryDir out;
        const QString broken = BadInput(QStringLiteral("truncated.docx"));
        QStringList arguments{QStringLiteral("--jobs"), QStringLiteral("1"), QStringLiteral("--out"), out.path(),
                              FixtureDocument(QStringLiteral("letter.docx")), broken, FixtureDocument(QStringLiteral("report.odt"))};
        if (quiet)
            arguments << QStringLiteral("--quiet");
        int status = -1;
        QString shown;
        if (terminal) {
            shown = OnTerminal(arguments, &status);
        } else {
            QProcess p;
            p.start(kCli, arguments);
            p.closeWriteChannel();
            QVERIFY(p.waitForFinished(600000));
            status = p.exitCode();
            shown = QString::fromLocal8Bit(p.readAllStandardError());
        }
        QVERIFY2(status != 124, "the command line did not end within 600 seconds");
        QCOMPARE(status, 1); // the broken document
        static const QRegularExpression live(QStringLiteral("\r\\d/3 documents, \\d+ pages, [0-9.]+ pages/s, 0:\\d\\d elapsed"));
        QVERIFY2(live.match(shown).hasMatch() == liveLine, qPrintable(shown));
        // Redrawn in place: each drawing starts at the line's start and clears what is left.
        QCOMPARE(shown.contains(QLatin1String("\x1b[K")), liveLine);
        QCOMPARE(shown.contains(QStringLiteral("[1/3] %1: ").arg(FixtureDocument(QStringLiteral("letter.docx")))), documentLines);
        // A failure is always named, on a line of its own (after the live line is erased), and so is the summary.
        QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("(^|\n|\x1b\\[K)\\[2/3\\] %1: FAILED").arg(QRegularExpression::escape(broken)))),
                 qPrintable(shown));
        QVERIFY2(shown.contains(QRegularExpression(QStringLiteral("(^|\n|\x1b\\[K)Converted 2 of 3 document\\(s\\), 1 failed"))), qPrintable(shown));
    }
};

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "test_cli_terminal.moc"
