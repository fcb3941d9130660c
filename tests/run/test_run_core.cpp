// The run's core, a batch run and its page export, against an in-process stand-in for the word
// processor: no engine process is started.
#include "word/word_testing.h"
#include "support/fake_run_host.h"
#include "support/fake_word_engine.h"
#include "support/run_without_guard.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace folivane;
using folivane::testing::FakeDocument;
using folivane::testing::FakeEngines;
using folivane::testing::FakePageColour;
using folivane::testing::FakeRunHost;
using folivane::testing::RunWithoutGuard;

namespace {

const QSizeF kA4(8.27, 11.69);
const QSizeF kLetterWide(11, 8.5);

} // namespace

class TestRunCore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_out;

    QString document(const char *name)
    {
        const QString path = m_dir.filePath(QString::fromLatin1(name));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        return path;
    }
    QString image(const QString &name) const { return m_out + u'/' + name; }

private slots:
    void init()
    {
        m_out = m_dir.filePath(QStringLiteral("out-%1").arg(QTest::currentTestFunction()));
        QVERIFY(QDir().mkpath(m_out));
    }

    // Every page of every readable document is written, in its place and colour; a document
    // that cannot be opened is reported and costs the others nothing; the next document is
    // announced ahead while the current one converts.
    void convertsTheListThroughTheInterface()
    {
        const QString two = document("two.docx");
        const QString bad = document("bad.doc");
        const QString wide = document("wide.odt");
        auto engines = std::make_shared<FakeEngines>();
        engines->documents[two] = FakeDocument{{kA4, kA4}, {{-10, 0}, {0, 0}}, {}};
        engines->documents[bad] = FakeDocument{{}, {}, QStringLiteral("The file is damaged.")};
        engines->documents[wide] = FakeDocument{{kLetterWide}, {}, {}};
        FakeRunHost host;
        host.folder = m_out;
        host.entries = {two, bad, wide};
        host.enginePool = engines;
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        QCOMPARE(engines->opened, (QStringList{two, wide}));
        QCOMPARE(engines->started, 3);
        QCOMPARE(engines->released, 3);
        QCOMPARE(engines->expected, (QStringList{bad, wide, QString(), QString()}));
        QCOMPARE(word::testing::LiveEngineCount(), 0);
        for (int page = 1; page <= 2; ++page) {
            const QImage png(image(QStringLiteral("two_%1.png").arg(page)));
            QCOMPARE(png.size(), QSize(794, 1122)); // 96 dpi
            QCOMPARE(png.pixel(5, 5), FakePageColour(page));
        }
        QVERIFY(!QFile::exists(image(QStringLiteral("two_3.png"))));
        QCOMPARE(QImage(image(QStringLiteral("wide_1.png"))).size(), QSize(1056, 816));
        QVERIFY(QDir(m_out).entryList({QStringLiteral("bad*")}).isEmpty());
        const QStringList reports = host.scripted.errorReports();
        QCOMPARE(reports.size(), 1);
        QVERIFY2(reports[0].contains(QStringLiteral("The file is damaged.")), qPrintable(reports[0]));
        QCOMPARE(host.captions.constLast(), QStringLiteral("Progress Bar"));
        QVERIFY(host.scripted.messages().constLast().text.startsWith(QStringLiteral("Finished with errors: 2 documents converted, 1 failed")));
    }

    // The run's options reach the page export and the engine: only the pages asked for, each
    // fitted in the box at the resolution the box needs.
    void optionsReachTheEngine()
    {
        const QString three = document("three.docx");
        auto engines = std::make_shared<FakeEngines>();
        engines->documents[three] = FakeDocument{{kA4, kLetterWide, kA4}, {}, {}};
        FakeRunHost host;
        host.folder = m_out;
        host.entries = {three};
        host.enginePool = engines;
        host.options.pages = *PageRange::Parse(QStringLiteral("2-3"));
        host.options.width = 100;
        RunWithoutGuard run(host);
        run.PushButton2_Click();

        QVERIFY2(host.scripted.errorReports().isEmpty(), qPrintable(host.scripted.errorReports().join(u'\n')));
        QVERIFY(!QFile::exists(image(QStringLiteral("three_1.png"))));
        QCOMPARE(QImage(image(QStringLiteral("three_2.png"))).size(), QSize(100, 77));
        QCOMPARE(QImage(image(QStringLiteral("three_3.png"))).size(), QSize(100, 141));
        QCOMPARE(engines->drawnAt, (QList<int>{96, 10, 10, 13})); // 100 / 11 = 9.1, at least 10; 100 / 8.27 = 12.1
    }
};

QTEST_GUILESS_MAIN(TestRunCore)
#include "test_run_core.moc"
