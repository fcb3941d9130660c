#include "app/is_installed.h"
#include "support/run_without_guard.h"
#include "filelist/file_list_view.h"
#include "form_fixture.h"
#include "support/fixture_documents.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

using namespace folivane;
using folivane::testing::FixtureDocument;
using folivane::testing::FixturePageCount;
using folivane::testing::FormFixture;
using folivane::testing::RunWithoutGuard;

class TestStartButton : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void convertsTheListFromTheWindow()
    {
        if (!WordCanBeDriven())
            QSKIP("The document engine cannot be started in this build.");
        FormFixture f;
        f.makeBatchRun = [](RunHost &host) { return std::make_unique<RunWithoutGuard>(host); };
        f.load();
        QVERIFY(f.ends.isEmpty());
        QTemporaryDir out;
        f.child<QLineEdit>("Text1")->setText(out.path() + u'/');
        auto *list = f.form->listView();
        list->addEntry(FixtureDocument(QStringLiteral("letter.docx")));
        list->addEntry(FixtureDocument(QStringLiteral("mixed-page-sizes.odt")));
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));

        auto *start = f.child<QPushButton>("PushButton2");
        auto *bar = f.child<QProgressBar>("ProgressBar1");
        QStringList captionsSeen;
        int secondPresses = 0;
        // A press while the run works finds it running and does nothing.
        QTimer::singleShot(0, this, [&] {
            ++secondPresses;
            start->click();
            captionsSeen << bar->text();
        });
        QTest::mouseClick(start, Qt::LeftButton);
        QCOMPARE(secondPresses, 1);

        QStringList dones;
        for (const auto &box : f.prompt.asked)
            dones << box.text;
        QCOMPARE(dones.size(), 1);
        QVERIFY2(dones.first().startsWith(QStringLiteral("Done.\r\n\r\n")), qPrintable(dones.first()));
        QStringList expected{QStringLiteral("letter_1.png")};
        for (int page = 1; page <= FixturePageCount(QStringLiteral("mixed-page-sizes.odt")); ++page)
            expected << QStringLiteral("mixed-page-sizes_%1.png").arg(page);
        QVERIFY(expected.size() > 2);
        QCOMPARE(QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name), expected);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(bar->text(), QStringLiteral("Progress Bar"));
        QCOMPARE(f.form->pointer(), PointerCode::Default);
        QVERIFY(!f.form->batchRun().RunInProgress());
    }

    // "Load Sample/Example Files", then "Start Saving As PNG": every sample gives its pages.
    void convertsTheSamples()
    {
        if (!WordCanBeDriven())
            QSKIP("The document engine cannot be started in this build.");
        QMap<QString, int> expected; // stem -> pages
        QFile tsv(QStringLiteral(FOLIVANE_SAMPLES_SOURCE_DIR "/pages.tsv"));
        QVERIFY(tsv.open(QIODevice::ReadOnly | QIODevice::Text));
        for (const QString &line : QString::fromUtf8(tsv.readAll()).split(u'\n', Qt::SkipEmptyParts).mid(1))
            expected[line.section(u'\t', 0, 0).section(u'.', 0, -2)] = line.section(u'\t', 1, 1).toInt();

        FormFixture f;
        f.programFolder = QStringLiteral(FOLIVANE_BIN_DIR);
        f.makeBatchRun = [](RunHost &host) { return std::make_unique<RunWithoutGuard>(host); };
        f.load();
        QTemporaryDir out;
        f.child<QLineEdit>("Text1")->setText(out.path() + u'/');
        f.child<QPushButton>("PushButton5")->click();
        QCOMPARE(f.form->listView()->count(), expected.size());
        f.child<QPushButton>("PushButton2")->click();
        QVERIFY2(f.prompt.errorReports().isEmpty(), qPrintable(f.prompt.errorReports().join(u'\n')));
        QVERIFY2(f.prompt.asked.last().text.startsWith(QStringLiteral("Done.")), qPrintable(f.prompt.asked.last().text));

        QMap<QString, int> pages;
        for (const QString &png : QDir(out.path()).entryList({QStringLiteral("*.png")}, QDir::Files))
            ++pages[png.section(u'_', 0, -2)];
        QCOMPARE(pages, expected);
    }
};

QTEST_MAIN(TestStartButton)
#include "test_start_button.moc"
