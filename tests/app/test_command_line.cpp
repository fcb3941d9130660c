// The window program's command line: --help and --version answered as Qt programs answer them,
// and documents named on it that do not exist.
#include "filelist/file_list_view.h"
#include "form_fixture.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

using namespace folivane;
using folivane::testing::FormFixture;

namespace {

// Outcome of one run: exitCode stays -1 when the program did not end in time and becomes -2 when
// it crashed.
struct Ran {
    int exitCode = -1;
    QString out;
    QString err;
};

// The program itself, without a display unless asked for; a program that opens its window
// instead fails here.
Ran Run(const QStringList &arguments, bool display = false)
{
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Every display variable is removed, so a program that tried to open its window would fail
    // here instead of passing.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // The offscreen platform gives Qt a display that shows nothing, for rows that need one.
    if (display)
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // FOLIVANE_BIN_DIR is joined to the string literal, so the program's path is fixed when the
    // test is compiled.
    program.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane"), arguments);
    Ran ran;
    // After 30000 ms the child is killed and waited for, so no process outlives the test; err then
    // holds the timeout text and exitCode stays -1.
    if (!program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        ran.err = QStringLiteral("did not end within 30 s");
        return ran;
    }
    // A crash gives CrashExit, whose exit code means nothing, so -2 marks it apart from any real
    // code.
    ran.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -2;
    ran.out = QString::fromUtf8(program.readAllStandardOutput());
    ran.err += QString::fromUtf8(program.readAllStandardError());
    return ran;
}

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at test locations, so the started program does not touch the
    // user's own files.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void helpAndVersion_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("expected"); // parts of standard output
        QTest::newRow("--help") << QStringList{"--help"}
                                << QStringList{"Usage: ", "folivane [options] [DOCUMENT|FOLDER...]", "--version",
                                               "-h, --help"};
        QTest::newRow("-h") << QStringList{"-h"} << QStringList{"Usage: "};
        QTest::newRow("--version") << QStringList{"--version"} << QStringList{"Folivane 1."};
        // Qt's own -platform option and its value come first, and --version after them must still
        // be answered.
        QTest::newRow("Qt's own option, then --version") << QStringList{"-platform", "offscreen", "--version"}
                                                         << QStringList{"Folivane 1."};
    }
    void helpAndVersion()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, expected);
        const Ran ran = Run(arguments);
        // Empty standard error shows the answer came without warnings and without needing a
        // display.
        QCOMPARE(ran.err, QString());
        QCOMPARE(ran.exitCode, 0);
        for (const QString &part : expected)
            QVERIFY2(ran.out.contains(part), qPrintable(ran.out));
    }

    // Answered before a display is needed: without one the program used to abort (core dump).
    void unknownOptionIsBadUsage_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("display");
        QTest::newRow("with a display") << QStringList{"--no-such-option"} << true;
        QTest::newRow("without a display") << QStringList{"--no-such-option"} << false;
        // -style and its value are Qt's own, so only the unknown option may be reported.
        QTest::newRow("beside Qt's own option") << QStringList{"-style", "fusion", "--no-such-option"} << false;
    }
    void unknownOptionIsBadUsage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, display);
        const Ran ran = Run(arguments, display);
        QCOMPARE(ran.exitCode, 1);
        // Bad usage means exit code 1, the unknown option named on standard error and nothing on
        // standard output.
        QVERIFY2(ran.err.contains(QStringLiteral("Unknown option 'no-such-option'")), qPrintable(ran.err));
        QCOMPARE(ran.out, QString());
    }

    // Paths that do not exist are named in one message and not put in the list.
    void missingPathsAreReportedOnce()
    {
        FormFixture f;
        f.load();
        QTemporaryDir docs;
        const QString present = docs.filePath(QStringLiteral("present.docx"));
        // Opening for writing creates an empty file, so exactly one of the three paths exists.
        QFile(present).open(QIODevice::WriteOnly);
        const QString gone = docs.filePath(QStringLiteral("gone.docx"));
        const QString alsoGone = docs.filePath(QStringLiteral("also-gone"));
        f.form->AddCommandLineFiles({gone, present, alsoGone});
        // Only the existing file is added; list entries are counted from 1.
        QCOMPARE(f.form->listView()->count(), 1);
        QCOMPARE(f.form->listView()->entryText(1), present);
        const auto messages = f.prompt.messages();
        QCOMPARE(messages.size(), 1);
        // One message lists both missing paths in the order given, after two \r and separated by
        // one \r.
        QCOMPARE(messages[0].text, QStringLiteral("These files or folders do not exist and were not added:\r\r") + gone
                                       + QStringLiteral("\r") + alsoGone);
    }
};

// QTEST_MAIN makes a main that creates the application object and runs each private slot as a
// test.
QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
