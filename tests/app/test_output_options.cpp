/*
 * Exercises the output-options part of the main form through a fixture. The fixture loads the
 * form, finds its children by object name, and records both settings and any dialogs asked for.
 * Each test builds a fresh fixture and may seed settings with store() before load(). It then acts
 * through clicks, typing or action triggers, and reads back both the widgets and stored(), which
 * yields an empty optional for a key never written. Tests that click or type show the form and
 * wait for it to be exposed, so that input events reach the widgets. Folder choices are scripted
 * by queueing answers before the browse button is pressed.
 */
#include "form_fixture.h"


#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>
#include <QToolTip>

using namespace folivane;
using folivane::testing::FormFixture;

class TestOutputOptions : public QObject {
    Q_OBJECT
private slots:
    // Test mode points QStandardPaths at separate test locations, so nothing here reads or writes
    // the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void radioButtons()
    {
        FormFixture f;
        f.load();
        auto *option1 = f.child<QRadioButton>("Option1");
        auto *option2 = f.child<QRadioButton>("Option2");
        auto *text1 = f.child<QLineEdit>("Text1");
        auto *browse = f.child<QPushButton>("PushButton6");
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));

        // Choosing Option2 writes both radio states as the strings "True" and "False" and disables
        // the folder box and its browse button, but leaves the folder text as it was.
        QTest::mouseClick(option2, Qt::LeftButton);
        QVERIFY(option2->isChecked() && !option1->isChecked());
        QCOMPARE(f.stored("Option1"), QStringLiteral("False"));
        QCOMPARE(f.stored("Option2"), QStringLiteral("True"));
        QVERIFY(!text1->isEnabled());
        QVERIFY(!browse->isEnabled());
        QCOMPARE(text1->text(), QStringLiteral("/home/tester/Desktop/"));

        // Going back to Option1 enables both again; no dialog is asked for in either direction.
        QTest::mouseClick(option1, Qt::LeftButton);
        QVERIFY(option1->isChecked() && !option2->isChecked());
        QCOMPARE(f.stored("Option1"), QStringLiteral("True"));
        QCOMPARE(f.stored("Option2"), QStringLiteral("False"));
        QVERIFY(text1->isEnabled());
        QVERIFY(browse->isEnabled());
        QCOMPARE(text1->text(), QStringLiteral("/home/tester/Desktop/"));
        QVERIFY(f.prompt.asked.isEmpty());
    }

    // Linked pictures from anywhere: off until chosen, remembered, and part of the run's options.
    void followLinksSetting()
    {
        // Both starting states run in one test, each with a fresh fixture, so the toggle is
        // checked from off to on and from on to off.
        for (const bool stored : {false, true}) {
            FormFixture f;
            if (stored)
                f.store("FollowLinks", QStringLiteral("True"));
            f.load();
            auto *action = f.child<QAction>("FollowLinks");
            QVERIFY(action->isCheckable());
            QVERIFY(f.form->actions().contains(action)); // in the window's context menu
            QCOMPARE(action->isChecked(), stored);
            QCOMPARE(f.form->conversionOptions().followLinks, stored);
            // Triggering a checkable action flips its state; the new state is stored at once and
            // seen by the next conversionOptions() call.
            action->trigger();
            QCOMPARE(f.stored("FollowLinks"), stored ? QStringLiteral("False") : QStringLiteral("True"));
            QCOMPARE(f.form->conversionOptions().followLinks, !stored);
        }
    }

    // The time one document may take: ten minutes until chosen, one of a few limits or none in the
    // context menu, remembered, and part of the run's options; a value set by hand is kept.
    void timeLimitSetting_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("seconds");
        // A null QString means nothing is stored, so the form falls back to 600 seconds; the
        // stored "-4" of the last row falls back to 600 as well rather than being kept.
        QTest::newRow("default") << QString() << 600;
        QTest::newRow("an hour") << QStringLiteral("3600") << 3600;
        QTest::newRow("none") << QStringLiteral("0") << 0;
        QTest::newRow("by hand") << QStringLiteral("90") << 90;
        QTest::newRow("out of range") << QStringLiteral("-4") << 600;
    }
    void timeLimitSetting()
    {
        QFETCH(QString, stored);
        QFETCH(int, seconds);
        FormFixture f;
        if (!stored.isNull())
            f.store("MaxTimeSeconds", stored);
        f.load();
        QVERIFY(f.form->actions().contains(f.child<QAction>("TimeLimit")));
        // Each limit has an action named TimeLimit plus its seconds, e.g. TimeLimit3600, and the
        // one matching the loaded value must be checked, so the "by hand" row needs a TimeLimit90
        // action too. The QByteArray from toLatin1() lives until the end of the full expression,
        // so its constData() pointer stays valid during the lookup.
        QVERIFY(f.child<QAction>(QStringLiteral("TimeLimit%1").arg(seconds).toLatin1().constData())->isChecked());
        QCOMPARE(f.form->conversionOptions().maxTimeSeconds, seconds);
        // Picking another limit from the menu stores it as decimal text and replaces the value in
        // the run's options.
        f.child<QAction>("TimeLimit1800")->trigger();
        QCOMPARE(f.stored("MaxTimeSeconds"), QStringLiteral("1800"));
        QCOMPARE(f.form->conversionOptions().maxTimeSeconds, 1800);
    }

    void bothClearedUntilAClick()
    {
        FormFixture f;
        // Both stored as "False" gives a form with no radio chosen; the group box Frame3 stays
        // disabled until one is clicked.
        f.store("Option1", QStringLiteral("False"));
        f.store("Option2", QStringLiteral("False"));
        f.load();
        auto *option1 = f.child<QRadioButton>("Option1");
        QVERIFY(!option1->isChecked() && !f.child<QRadioButton>("Option2")->isChecked());
        QVERIFY(!f.child<QGroupBox>("Frame3")->isEnabled());
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QTest::mouseClick(option1, Qt::LeftButton);
        QVERIFY(option1->isChecked());
        QVERIFY(f.child<QGroupBox>("Frame3")->isEnabled());
        QCOMPARE(f.stored("Option1"), QStringLiteral("True"));
    }

    // The resolution is remembered: a change is stored at once, and the next window starts
    // with it and converts at it. A stored value that is no number reads as the default.
    void resolutionIsRemembered()
    {
        {
            FormFixture f;
            f.load();
            auto *resolution = f.child<QSpinBox>("Resolution");
            QVERIFY(resolution);
            // With nothing stored, the box and the conversion both use 96 dpi.
            QCOMPARE(resolution->value(), 96);
            QCOMPARE(f.form->conversionOptions().dpi, 96);
            QVERIFY(!f.stored("Resolution")); // reading it wrote nothing
            f.form->show();
            QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
            resolution->setFocus();
            // selectAll makes the typed digits replace the current value instead of being added to
            // it.
            resolution->selectAll();
            QTest::keyClicks(resolution, QStringLiteral("150"));
            // The stored value follows the typing, so after the last key it is "150"; no Return is
            // needed.
            QCOMPARE(f.stored("Resolution"), QStringLiteral("150"));
            QCOMPARE(f.form->conversionOptions().dpi, 150);

            // A second fixture seeded with what the first one stored starts at 150 and converts at
            // 150.
            FormFixture again;
            again.store("Resolution", QStringLiteral("150"));
            again.load();
            QCOMPARE(again.child<QSpinBox>("Resolution")->value(), 150);
            QCOMPARE(again.form->conversionOptions().dpi, 150);
        }
        // The inner block ends the first two fixtures before this one; a stored value that is no
        // number gives 96 and no dialog.
        FormFixture bad;
        bad.store("Resolution", QStringLiteral("sharp"));
        bad.load();
        QCOMPARE(bad.child<QSpinBox>("Resolution")->value(), 96);
        QVERIFY(bad.prompt.asked.isEmpty());
    }

    // Typing outside the range is not dropped without a word: the box says its range, and a
    // value too small becomes the least one in sight.
    void resolutionSaysItsRange_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("hint");
        // With a range of 24 to 600, 99 is the last accepted prefix of "9999": another 9 would
        // make 999, above 600, so the remaining digits are refused and the range hint appears.
        QTest::newRow("too large: the fourth digit is refused") << "9999" << 99 << true;
        // 5 is below 24 and is raised to 24 on Return, without showing the hint.
        QTest::newRow("too small: the least one") << "5" << 24 << false;
        QTest::newRow("in range") << "300" << 300 << false;
    }
    void resolutionSaysItsRange()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        QFETCH(bool, hint);
        FormFixture f;
        f.load();
        auto *resolution = f.child<QSpinBox>("Resolution");
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        // The box's own tooltip states the range before any typing.
        QVERIFY2(resolution->toolTip().contains(QStringLiteral("24 to 600 dpi")), qPrintable(resolution->toolTip()));
        // A known tooltip is shown first, so the check after typing tells whether it was replaced
        // by the range hint.
        QToolTip::showText(resolution->mapToGlobal(QPoint(1, 1)), QStringLiteral("before"), resolution);
        resolution->setFocus();
        resolution->selectAll();
        QTest::keyClicks(resolution, typed);
        // Return commits the text, which is when a value that is too small is raised to the least
        // one.
        QTest::keyClick(resolution, Qt::Key_Return);
        QCOMPARE(resolution->value(), value);
        QCOMPARE(QToolTip::text().contains(QStringLiteral("24 to 600 dpi")), hint);
    }

    void typingStoresEveryChange()
    {
        FormFixture f;
        f.load();
        auto *text1 = f.child<QLineEdit>("Text1");
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        text1->setFocus();
        text1->selectAll();
        // Deleting the selection stores an empty string, not a missing key.
        QTest::keyClick(text1, Qt::Key_Delete);
        QCOMPARE(f.stored("Text1"), QString()); // present and empty
        QStringList seen;
        for (QChar c : QStringLiteral("/Out")) {
            // One character goes in per keyClicks call and the stored value is read after each, so
            // every intermediate text must have been written; value_or marks any moment the key
            // was missing.
            QTest::keyClicks(text1, QString(c));
            seen << f.stored("Text1").value_or(QStringLiteral("<absent>"));
        }
        QCOMPARE(seen, (QStringList{"/", "/O", "/Ou", "/Out"}));
        QVERIFY(f.prompt.asked.isEmpty());
    }

    void browse_data()
    {
        QTest::addColumn<QString>("lastFolder"); // "-": absent
        QTest::addColumn<QString>("answer");     // "": cancelled
        QTest::addColumn<QString>("expectedText");
        // A cancelled dialog leaves the folder text and its stored copy at the default.
        QTest::newRow("cancel changes nothing") << "/srv/docs" << "" << "/home/tester/Desktop/";
        // A chosen folder gains a trailing slash, but "/" already ends in one and is not doubled.
        QTest::newRow("folder gets a slash") << "/srv/docs" << "/data/My Images" << "/data/My Images/";
        QTest::newRow("root stays one slash") << "-" << "/" << "/";
    }
    void browse()
    {
        QFETCH(QString, lastFolder);
        QFETCH(QString, answer);
        QFETCH(QString, expectedText);
        FormFixture f;
        if (lastFolder != u"-")
            f.store("LastFolder", lastFolder);
        f.load();
        // The scripted prompt answers the next folder question with this text, an empty one
        // meaning cancel.
        f.prompt.folderAnswers.push_back(answer);
        f.child<QPushButton>("PushButton6")->click();

        // Exactly one question of kind "browse" is asked; its title field carries the folder the
        // browser starts in, which is empty when no LastFolder is stored.
        QCOMPARE(f.prompt.asked.size(), 1);
        QCOMPARE(f.prompt.asked[0].kind, QStringLiteral("browse"));
        QCOMPARE(f.prompt.asked[0].text, QStringLiteral("Please select folder:"));
        // The output folder does not exist here: the browser starts where a folder was last added.
        QCOMPARE(f.prompt.asked[0].title, lastFolder == u"-" ? QString() : lastFolder);

        QCOMPARE(f.child<QLineEdit>("Text1")->text(), expectedText);
        QCOMPARE(f.stored("Text1"), expectedText);
        // LastFolderDot receives the raw answer only when a folder was chosen, while LastFolder is
        // not changed by browsing in any row.
        QCOMPARE(f.stored("LastFolderDot"), answer.isEmpty() ? std::nullopt : std::optional<QString>(answer));
        QCOMPARE(f.stored("LastFolder"), lastFolder == u"-" ? std::nullopt : std::optional<QString>(lastFolder));
    }

    // The browser opens at the output folder when the box names one ("~" for the home folder).
    void browseStartsAtTheOutputFolder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("initial");
        const QString home = QDir::homePath();
        // The home folder exists on any test machine, so the browser opens at the box's own text.
        QTest::newRow("an existing folder") << home + QStringLiteral("/") << home + QStringLiteral("/");
        QTest::newRow("the home folder written as ~/") << QStringLiteral("~/") << home + QStringLiteral("/");
        QTest::newRow("no such folder: where a folder was last added") << QStringLiteral("/no/such/folder/")
                                                                       << QStringLiteral("/srv/docs");
    }
    void browseStartsAtTheOutputFolder()
    {
        QFETCH(QString, text);
        QFETCH(QString, initial);
        FormFixture f;
        f.store("LastFolder", QStringLiteral("/srv/docs"));
        f.load();
        f.child<QLineEdit>("Text1")->setText(text);
        // The button is pressed with click(), so the form is not shown in this test.
        f.child<QPushButton>("PushButton6")->click();
        QCOMPARE(f.prompt.asked.size(), 1);
        QCOMPARE(f.prompt.asked[0].title, initial);
    }

    // "~/" in the folder box means the home folder when a run reads it.
    void runReadsTildeAsTheHomeFolder()
    {
        FormFixture f;
        f.load();
        // outputFolderText() expands only a leading "~/"; a tilde elsewhere in the path is kept as
        // written.
        f.child<QLineEdit>("Text1")->setText(QStringLiteral("~/Pages/"));
        QCOMPARE(f.form->outputFolderText(), QDir::homePath() + QStringLiteral("/Pages/"));
        f.child<QLineEdit>("Text1")->setText(QStringLiteral("/srv/~/x"));
        QCOMPARE(f.form->outputFolderText(), QStringLiteral("/srv/~/x"));
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need; the .moc include is required because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOutputOptions)
#include "test_output_options.moc"
