// The options value a command line builds from its flags.
#include "cli/cli_options.h"
#include "support/scripted_prompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

using folivane::ConversionOptions;
using folivane::OutputPlacement;
using folivane::PageRange;
using folivane::engine::RenderMode;
using folivane::testing::ScriptedPrompt;

// Registers the options type with Qt's meta-type system, which QTest needs before the type can be
// a data column and be read back with QFETCH.
Q_DECLARE_METATYPE(folivane::ConversionOptions)

namespace {

// Builds what a parse of "--out /tmp/out" plus a row's flags should give: default options with
// that folder and the default memory limit, then the row's change applied last, so a row can
// replace the memory limit, as "--jobs 3" does.
ConversionOptions Expected(const std::function<void(ConversionOptions &)> &change)
{
    ConversionOptions o;
    o.outputFolder = QStringLiteral("/tmp/out");
    // The memory limit follows the number of jobs; with no --jobs the expected count is the
    // machine's ideal thread count, never taken below one.
    o.maxMemoryMegabytes = folivane::DefaultMaxMemoryMegabytes(std::max(1, QThread::idealThreadCount())); // the default jobs'
    change(o);
    return o;
}

} // namespace

class TestCliOptions : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // An empty file created once in initTestCase and named as the document on every command line
    // these tests parse.
    QString m_document;

    // The command line with --out, the given flags and the test's document.
    std::optional<folivane::CliOptions> parse(const QStringList &flags, ScriptedPrompt &prompt, int &status) const
    {
        // The first entry stands where the program's name arrives in argv; flags go in as UTF-8
        // and the document's path in the file-name encoding, as a real command line would carry
        // them.
        QList<QByteArray> arguments{"folivane-cli", "--out", "/tmp/out"};
        for (const QString &flag : flags)
            arguments << flag.toUtf8();
        arguments << QFile::encodeName(m_document);
        // status is only checked in badValuesAreRefused, where a refused line must set it to 2.
        return folivane::ParseCommandLine(arguments, prompt, status);
    }

private slots:
    void initTestCase()
    {
        m_document = m_dir.filePath(QStringLiteral("a.docx"));
        QFile file(m_document);
        // Opening for writing creates the empty file; QFile closes it when it goes out of scope.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }

    void flagsMakeTheOptions_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::addColumn<ConversionOptions>("expected");
        QTest::newRow("defaults") << QStringList{} << Expected([](ConversionOptions &) {});
        QTest::newRow("dpi") << QStringList{"--dpi", "150"} << Expected([](ConversionOptions &o) { o.dpi = 150; });
        // The pages given out of order and split in two must compare equal to the single range
        // 1-3.
        QTest::newRow("pages") << QStringList{"--pages", "3,1-2"} << Expected([](ConversionOptions &o) { o.pages = *PageRange::Parse("1-3"); });
        QTest::newRow("render") << QStringList{"--render", "tiles"} << Expected([](ConversionOptions &o) { o.render = RenderMode::Tiles; });
        QTest::newRow("timeout") << QStringList{"--timeout", "30"} << Expected([](ConversionOptions &o) { o.timeoutSeconds = 30; });
        QTest::newRow("no time limit") << QStringList{"--max-time", "0"} << Expected([](ConversionOptions &o) { o.maxTimeSeconds = 0; });
        QTest::newRow("memory limit") << QStringList{"--max-memory", "1024"} << Expected([](ConversionOptions &o) { o.maxMemoryMegabytes = 1024; });
        QTest::newRow("memory shared by jobs") << QStringList{"--jobs", "3"}
                                               << Expected([](ConversionOptions &o) { o.maxMemoryMegabytes = folivane::DefaultMaxMemoryMegabytes(3); });
        QTest::newRow("width") << QStringList{"--width", "200"} << Expected([](ConversionOptions &o) { o.width = 200; });
        QTest::newRow("height") << QStringList{"--height", "120"} << Expected([](ConversionOptions &o) { o.height = 120; });
        // Mixes the "--height=48" spelling with separated values; the commas inside the lambda set
        // all three fields.
        QTest::newRow("box and dpi") << QStringList{"--width", "64", "--height=48", "--dpi", "300"}
                                     << Expected([](ConversionOptions &o) { o.width = 64, o.height = 48, o.dpi = 300; });
    }
    void flagsMakeTheOptions()
    {
        QFETCH(QStringList, flags);
        QFETCH(ConversionOptions, expected);
        ScriptedPrompt prompt;
        int status = -1;
        const auto options = parse(flags, prompt, status);
        QVERIFY(options);
        QVERIFY(options->conversion == expected);
    }

    // --beside stands in place of --out, so no output folder is given and only the placement is
    // checked.
    void besideHasNoFolder()
    {
        ScriptedPrompt prompt;
        int status = -1;
        const auto options = folivane::ParseCommandLine({"folivane-cli", "--beside", QFile::encodeName(m_document)}, prompt, status);
        QVERIFY(options);
        QCOMPARE(options->conversion.placement, OutputPlacement::BesideSource);
    }

    // Each row must make the parse fail with status 2. A zero --timeout is refused here while a
    // zero --max-time is accepted as no limit in flagsMakeTheOptions; 604801 is one second more
    // than a week.
    void badValuesAreRefused_data()
    {
        QTest::addColumn<QStringList>("flags");
        QTest::newRow("negative time") << QStringList{"--max-time", "-1"};
        QTest::newRow("a silence limit that would overflow the clock") << QStringList{"--timeout", "999999999"};
        QTest::newRow("no silence limit") << QStringList{"--timeout", "0"};
        QTest::newRow("time past a week") << QStringList{"--max-time", "604801"};
        QTest::newRow("memory too small") << QStringList{"--max-memory", "100"};
        QTest::newRow("memory not a number") << QStringList{"--max-memory", "lots"};
        QTest::newRow("zero width") << QStringList{"--width", "0"};
        QTest::newRow("negative height") << QStringList{"--height", "-5"};
        QTest::newRow("not a number") << QStringList{"--width", "wide"};
        QTest::newRow("too large") << QStringList{"--height", "10001"};
    }
    void badValuesAreRefused()
    {
        QFETCH(QStringList, flags);
        ScriptedPrompt prompt;
        int status = -1;
        QVERIFY(!parse(flags, prompt, status));
        QCOMPARE(status, 2);
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "test_cli_options.moc"
