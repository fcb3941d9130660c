/*
 * Checks Form1 as built by its constructor and as prepared by Form_Load, with FormFixture
 * supplying settings, program folder, prompts, desktop, random draw and the program's end. Tests
 * that call only create() check the design itself; tests that call load() check what start-up
 * reads from and writes back to the settings and program folder, and what it asks or opens. A
 * failing start-up step does not stop the rest: it shows up as one error report that carries
 * kLoadTag and the step number, which tests match exactly.
 */
#include "app/application_title.h"
#include "app/caption_progress_bar.h"
#include "app/sample_files.h"
#include "common/app_title.h"
#include "filelist/file_list_view.h"
#include "form_fixture.h"
#include "support/visible_text.h"

#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStandardPaths>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace folivane;
using folivane::testing::FormFixture;

namespace {

// Every Form_Load error report carries this text just before "at line N", so a test appends the
// step number to pin one failing step.
const QString kLoadTag = QStringLiteral("in Folivane2021/08/31.Form1.Form_Load ");

// Reads the caption as each widget kind shows it, with button text passed through VisibleText; any
// other kind, such as the list view, gives an empty string, which the data rows expect.
QString CaptionOf(QWidget *w)
{
    if (auto *b = qobject_cast<QAbstractButton *>(w))
        return folivane::testing::VisibleText(b->text());
    if (auto *g = qobject_cast<QGroupBox *>(w))
        return g->title();
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *p = qobject_cast<CaptionProgressBar *>(w))
        return p->text();
    return {};
}

// Sends a mouse move at (3, 3) straight to the widget with no button held; sendEvent delivers it
// at once, so hover handling runs without a real pointer or an event loop.
void MoveOver(QWidget *w)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), w->mapToGlobal(QPointF(3, 3)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // A failed QVERIFY here marks the test failed but returns only from this helper, so the caller
    // keeps running.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestForm1Startup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<qreal>("points");
        // points is the expected size: 9 for the list, frames, options, text box and bar, 11.25
        // for each push button.
        QTest::newRow("ListView1") << "ListView1" << "" << 9.0;
        QTest::newRow("PushButton1") << "PushButton1" << "Add Word File(s)" << 11.25;
        QTest::newRow("PushButton4") << "PushButton4" << "Add All Word Files In Folder" << 11.25;
        QTest::newRow("PushButton3") << "PushButton3" << "Clear List" << 11.25;
        QTest::newRow("PushButton5") << "PushButton5" << "Load Sample/Example Files" << 11.25;
        QTest::newRow("Frame1") << "Frame1" << "Save Option" << 9.0;
        QTest::newRow("Option1") << "Option1" << "Save results to this folder:" << 9.0;
        QTest::newRow("Frame3") << "Frame3" << "" << 9.0;
        QTest::newRow("Text1") << "Text1" << "" << 9.0;
        QTest::newRow("PushButton6") << "PushButton6" << "..." << 11.25;
        QTest::newRow("Option2") << "Option2" << "Save results in folder of original file" << 9.0;
        QTest::newRow("PushButton2") << "PushButton2" << "Start Saving As PNG" << 11.25;
        QTest::newRow("ProgressBar1") << "ProgressBar1" << "Progress Bar" << 9.0;
    }
    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(qreal, points);
        FormFixture f;
        f.create();
        auto *w = f.form->findChild<QWidget *>(name);
        QVERIFY2(w, qPrintable(name));
        QCOMPARE(CaptionOf(w), caption);
        // Each listed control must be bold in the given family at exactly the given point size.
        QCOMPARE(w->font().family(), QStringLiteral("Arial"));
        QVERIFY(w->font().bold());
        QCOMPARE(w->font().pointSizeF(), points);
    }

    void window()
    {
        FormFixture f;
        Form1 &form = f.create();
        QCOMPARE(form.objectName(), QStringLiteral("Form1"));
        // The design's size unless the fonts need more; resizable (arrangement: test_window_layout).
        QVERIFY(form.width() >= 536 && form.height() >= 446 && form.minimumSize() != form.maximumSize());
        QVERIFY(form.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(form.windowFlags() & Qt::WindowMaximizeButtonHint);
        QCOMPARE(form.palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(f.child<QPushButton>("PushButton2")->palette().color(QPalette::Button), QColor(Qt::white));
        QVERIFY(f.child<QRadioButton>("Option1")->isChecked());
        QVERIFY(!f.child<QRadioButton>("Option2")->isChecked());
        QCOMPARE(f.child<QProgressBar>("ProgressBar1")->value(), 0);
        QCOMPARE(f.child<QProgressBar>("ProgressBar1")->maximum(), 100);
        // Creator exists on the form but starts hidden.
        QVERIFY(f.child<QWidget>("Creator")->isHidden());
        QCOMPARE(f.child<QWidget>("ListView1")->toolTip(),
                 QStringLiteral("Drag and drop files here. Double-click item to remove it. Move | line to right and out of "
                                "window to reveal full names."));

        // As the window reads (Tab itself: test_window_layout).
        const QStringList expected{"ListView1", "PushButton1", "PushButton4", "PushButton3", "PushButton5",
                                   "Option1",   "Text1",       "PushButton6", "Option2",     "PushButton2"};
        QStringList order;
        QWidget *w = f.child<QWidget>("ListView1");
        // Walks the whole focus chain once, from ListView1 back round to it, keeping each expected
        // name the first time it appears; unlisted widgets are skipped, so only their relative
        // order is checked.
        do {
            if (expected.contains(w->objectName()) && !order.contains(w->objectName()))
                order << w->objectName();
            w = w->nextInFocusChain();
        } while (w != f.child<QWidget>("ListView1"));
        QCOMPARE(order, expected);
    }

    void firstStart()
    {
        FormFixture f;
        f.load();
        // A first start asks nothing; on failure the first prompt's text is printed.
        QVERIFY2(f.prompt.asked.isEmpty(), qPrintable(f.prompt.asked.value(0).text));
        QCOMPARE(f.form->windowTitle(), QStringLiteral("Folivane"));
        QCOMPARE(ApplicationTitle(), QStringLiteral("Folivane"));
        const QList<QSize> sizes = f.form->windowIcon().availableSizes();
        for (int size : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(size, size)), qPrintable(QString::number(size)));
        auto *list = f.child<FileListView>("ListView1");
        QCOMPARE(list->columnCount(), 1);
        QCOMPARE(list->headerItem()->text(0), QStringLiteral(" Word File(s)"));
        // One column 467 pixels wide, with a leading blank in its header text.
        QCOMPARE(list->columnWidth(0), 467);

        // The fixture's desktop plus a trailing slash becomes the default folder and is stored at
        // once.
        QCOMPARE(f.child<QLineEdit>("Text1")->text(), QStringLiteral("/home/tester/Desktop/"));
        QVERIFY(f.child<QRadioButton>("Option1")->isChecked());
        QVERIFY(!f.child<QRadioButton>("Option2")->isChecked());
        QVERIFY(f.child<QGroupBox>("Frame3")->isEnabled());
        QCOMPARE(f.stored("Text1"), QStringLiteral("/home/tester/Desktop/"));
        // Option1 was selected already, so nothing was clicked and no choice is stored yet.
        QCOMPARE(f.stored("Option1"), std::nullopt);
        QCOMPARE(f.stored("Option2"), std::nullopt);
        // The word engine is probed exactly once per start-up.
        QCOMPARE(f.probes, 1);
        QVERIFY(f.ends.isEmpty());
        QCOMPARE(f.form->pointer(), PointerCode::Default);
    }

    void storedChoices_data()
    {
        QTest::addColumn<QString>("option1"); // "-": absent
        QTest::addColumn<QString>("option2");
        QTest::addColumn<bool>("selected1");
        QTest::addColumn<bool>("selected2");
        // The step number expected in the single error report, or 0 when start-up reports nothing.
        QTest::addColumn<int>("failingStep"); // 0: none
        QTest::addColumn<QString>("storedAfter"); // both keys after start-up
        QTest::newRow("False/True") << "False" << "True" << false << true << 0 << "False/True";
        QTest::newRow("False/False") << "False" << "False" << false << false << 0 << "False/False";
        // Two true values end with Option2 selected and Option1's stored value rewritten to False,
        // which storedAfter shows.
        QTest::newRow("True/True: the second wins") << "True" << "True" << false << true << 0 << "False/True";
        // 1 and 0 count as true and false and case is ignored, yet the stored text is kept as
        // written.
        QTest::newRow("1/0") << "1" << "0" << true << false << 0 << "1/0";
        QTest::newRow("any case") << "tRUE" << "FALSE" << true << false << 0 << "tRUE/FALSE";
        // A value that is not a boolean fails its step (138 for Option1, 140 for Option2) and
        // leaves the selection as it then stands; with Option1 already False, neither button ends
        // up selected.
        QTest::newRow("word for Option1 keeps the design state") << "Maybe" << "-" << true << false << 138 << "Maybe/-";
        QTest::newRow("word for Option2 after False/..") << "False" << "yes" << false << false << 140 << "False/yes";
    }
    void storedChoices()
    {
        QFETCH(QString, option1);
        QFETCH(QString, option2);
        QFETCH(bool, selected1);
        QFETCH(bool, selected2);
        QFETCH(int, failingStep);
        QFETCH(QString, storedAfter);
        FormFixture f;
        if (option1 != u"-")
            f.store("Option1", option1);
        if (option2 != u"-")
            f.store("Option2", option2);
        f.load();
        QCOMPARE(f.child<QRadioButton>("Option1")->isChecked(), selected1);
        QCOMPARE(f.child<QRadioButton>("Option2")->isChecked(), selected2);
        // Frame3 is enabled exactly when Option1 is selected.
        QCOMPARE(f.child<QGroupBox>("Frame3")->isEnabled(), selected1);
        // Joins both stored values with a slash, writing - for a key that is absent, e.g.
        // "Maybe/-".
        QCOMPARE(f.stored("Option1").value_or(QStringLiteral("-")) + u'/' + f.stored("Option2").value_or(QStringLiteral("-")),
                 storedAfter);
        const QStringList reports = f.prompt.errorReports();
        if (failingStep == 0) {
            QVERIFY2(reports.isEmpty(), qPrintable(reports.join(u'\n')));
        } else {
            QCOMPARE(reports.size(), 1);
            QVERIFY2(reports[0].contains(QStringLiteral("\r\n") + kLoadTag + QStringLiteral("at line %1\r\r").arg(failingStep)),
                     qPrintable(reports[0]));
        }
        QVERIFY(f.ends.isEmpty());
    }

    void storedFolderText_data()
    {
        QTest::addColumn<QString>("stored");
        // A stored empty folder is kept as it is and not replaced by the desktop default.
        QTest::newRow("empty stays empty") << "";
        QTest::newRow("folder with blanks") << "/home/tester/My Pictures/out put/";
    }
    void storedFolderText()
    {
        QFETCH(QString, stored);
        FormFixture f;
        f.store("Text1", stored);
        f.load();
        QCOMPARE(f.child<QLineEdit>("Text1")->text(), stored);
        QCOMPARE(f.stored("Text1"), stored);
    }

    void noDesktopFolder()
    {
        FormFixture f;
        // With no desktop folder the default cannot be made; that step is reported and start-up
        // goes on.
        f.desktop.clear();
        f.store("Text1", QStringLiteral("/srv/out/")); // worked out before the read, so the step fails anyway
        f.load();
        QCOMPARE(f.prompt.errorReports().size(), 1);
        QVERIFY(f.prompt.errorReports()[0].contains(kLoadTag + QStringLiteral("at line 136")));
        // The failed step leaves the box empty and does not overwrite the stored folder.
        QCOMPARE(f.child<QLineEdit>("Text1")->text(), QString());
        QCOMPARE(f.stored("Text1"), QStringLiteral("/srv/out/"));
        QVERIFY(f.child<QRadioButton>("Option1")->isChecked()); // later steps still ran
        QCOMPARE(f.probes, 1);
    }

    void homePage_data()
    {
        QTest::addColumn<double>("draw");
        QTest::addColumn<bool>("opens");
        // draw is what random returns; only draws from 0.06 up to but not including 0.07 open the
        // home page, so 0.0599 and 0.07 do not while 0.06 and 0.0699 do.
        QTest::newRow("first") << 0.0 << false;
        QTest::newRow("just below seven") << 0.0599 << false;
        QTest::newRow("seven") << 0.06 << true;
        QTest::newRow("top of seven") << 0.0699 << true;
        QTest::newRow("eight") << 0.07 << false;
        QTest::newRow("last") << 0.9999 << false;
    }
    void homePage()
    {
        QFETCH(double, draw);
        QFETCH(bool, opens);
        FormFixture f;
        f.randomDraw = draw;
        f.load();
        QCOMPARE(f.prompt.opened.size(), opens ? 1 : 0);
        if (opens)
            QCOMPARE(f.prompt.opened[0].scheme(), QStringLiteral("https"));
        QVERIFY(f.prompt.errorReports().isEmpty());
    }

    void handPointer()
    {
        FormFixture f;
        // Form_Load looks for the cursor file in the program folder, so one is copied there from
        // the build folder.
        QVERIFY(QFile::copy(QStringLiteral(FOLIVANE_BIN_DIR "/HAND-M.CUR"), f.programFolder + QStringLiteral("/HAND-M.CUR")));
        f.load();
        QVERIFY(f.prompt.errorReports().isEmpty());
        Form1 &form = *f.form;

        MoveOver(f.child<QWidget>("PushButton2"));
        // The push button turns the pointer to the loaded 32 by 32 bitmap cursor with its hot spot
        // at (11, 1).
        QCOMPARE(form.pointer(), PointerCode::Custom);
        QCOMPARE(form.cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(form.cursor().hotSpot(), QPoint(11, 1));
        QCOMPARE(form.cursor().pixmap().size(), QSize(32, 32));

        // Over a radio button, the text box or the bar the pointer stays as it was.
        for (const char *name : {"Option1", "Text1", "ProgressBar1"}) {
            MoveOver(f.child<QWidget>(name));
            QCOMPARE(form.pointer(), PointerCode::Custom);
        }
        // Frames and the bare form put the arrow back, while push buttons bring the hand again.
        MoveOver(f.child<QWidget>("Frame1"));
        QCOMPARE(form.pointer(), PointerCode::Default);
        QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
        MoveOver(f.child<QWidget>("PushButton6"));
        QCOMPARE(form.pointer(), PointerCode::Custom);
        MoveOver(f.child<QWidget>("Frame3"));
        QCOMPARE(form.pointer(), PointerCode::Default);
        MoveOver(f.child<QWidget>("PushButton1"));
        MoveOver(&form);
        QCOMPARE(form.pointer(), PointerCode::Default);

        // Busy: neither hover changes the hourglass.
        form.setPointer(PointerCode::Hourglass);
        // Setting Hourglass makes the form busy, and while busy it keeps the wait cursor and still
        // reports Hourglass.
        QVERIFY(form.isBusy());
        for (const char *name : {"PushButton5", "Frame1", "Frame3"}) {
            MoveOver(f.child<QWidget>(name));
            QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        }
        MoveOver(&form);
        QCOMPARE(form.pointer(), PointerCode::Hourglass);
    }

    void handPointerMissingOrBroken_data()
    {
        QTest::addColumn<QByteArray>("file"); // empty: no file
        QTest::addColumn<bool>("reported");
        // A missing cursor file is not reported; an unreadable one is reported as step 106.
        QTest::newRow("missing") << QByteArray() << false;
        QTest::newRow("not a cursor") << QByteArray("this is not a cursor file at all") << true;
    }
    void handPointerMissingOrBroken()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, reported);
        FormFixture f;
        if (!file.isEmpty())
            WriteFile(f.programFolder + QStringLiteral("/HAND-M.CUR"), file);
        f.load();
        QCOMPARE(f.prompt.errorReports().size(), reported ? 1 : 0);
        if (reported)
            QVERIFY(f.prompt.errorReports()[0].contains(kLoadTag + QStringLiteral("at line 106")));
        MoveOver(f.child<QWidget>("PushButton2"));
        // Without a usable file the form still records Custom, but the shape shown is the plain
        // arrow.
        QCOMPARE(f.form->pointer(), PointerCode::Custom);
        QCOMPARE(f.form->cursor().shape(), Qt::ArrowCursor);
    }

    void skin()
    {
        FormFixture plain;
        plain.load();
        QCOMPARE(plain.form->palette().color(QPalette::Window), QColor(Qt::white));
        QCOMPARE(plain.child<QWidget>("Option2")->palette().color(QPalette::Window), QColor(Qt::white));
        // Without a skin file the form keeps white backgrounds and has no style sheet.
        QVERIFY(plain.form->styleSheet().isEmpty());

        FormFixture skinned;
        // With x/o.cjs in the program folder, its text becomes the form's style sheet, and the
        // form, both frames and both options take the application's button colour as background
        // instead of white.
        QVERIFY(QDir().mkpath(skinned.programFolder + QStringLiteral("/x")));
        const QByteArray sheet = "QPushButton { color: rgb(10, 40, 90); }";
        WriteFile(skinned.programFolder + QStringLiteral("/x/o.cjs"), sheet);
        skinned.load();
        QVERIFY(skinned.prompt.errorReports().isEmpty());
        const QColor face = QApplication::palette().color(QPalette::Button);
        for (const char *name : {"Form1", "Frame1", "Frame3", "Option1", "Option2"}) {
            QWidget *w = qstrcmp(name, "Form1") == 0 ? skinned.form.get() : skinned.child<QWidget>(name);
            QCOMPARE(w->palette().color(QPalette::Window), face);
        }
        QCOMPARE(skinned.form->styleSheet(), QString::fromUtf8(sheet));
    }

    void noWordProcessor()
    {
        FormFixture f;
        f.wordAvailable = false;
        f.load();
        QCOMPARE(f.prompt.asked.size(), 1);
        const auto &box = f.prompt.asked[0];
        QCOMPARE(box.kind, QStringLiteral("message"));
        QCOMPARE(box.title, QStringLiteral("Folivane"));
        // A plain message box with the fixture's title and no icon.
        QCOMPARE(box.icon, Prompt::Icon::None);
        QVERIFY(box.text.startsWith(QStringLiteral("Error 842001. A normal instance of LibreOffice Writer could not be created.")));
        // The probe's reason ends the text, after two CR LF pairs.
        QVERIFY(box.text.endsWith(QStringLiteral("\r\n\r\nReason: ") + f.engineReason));
        // The end is requested with code 1 and the window is never shown; the fixture records the
        // code instead of exiting.
        QCOMPARE(f.ends, QList<int>{1});
        QVERIFY(!f.form->isVisible());
        // What earlier steps wrote stays written.
        QCOMPARE(f.stored("Text1"), QStringLiteral("/home/tester/Desktop/"));
    }

    void closingEndsTheProgram()
    {
        FormFixture f;
        f.load();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->close();
        // Closing the shown window requests an end with code 0.
        QCOMPARE(f.ends, QList<int>{0});
    }

    void sampleRecordAtStartup()
    {
        FormFixture f;
        const QString samples = f.programFolder + QStringLiteral("/Samples");
        QVERIFY(QDir().mkpath(samples));
        f.load();
        QCOMPARE(f.stored("Snapshot"), QString()); // nothing to record: written empty, so the next start tries again

        WriteFile(samples + QStringLiteral("/letter.docx"), "x");
        // A second fixture sharing the program folder but with its own settings, given the empty
        // Snapshot the first start left.
        FormFixture again;
        again.programFolder = f.programFolder;
        again.store("Snapshot", QString());
        again.load();
        // The stored record is the sample path scrambled with a key; unscrambling it gives the
        // single sample's full path.
        QCOMPARE(UnscrambleText(again.stored("Snapshot").value_or(QString()), QStringLiteral("marigold")),
                 samples + QStringLiteral("/letter.docx"));

        // A record once made is kept even when the folder changes.
        WriteFile(samples + QStringLiteral("/later.docx"), "x");
        const QString record = again.stored("Snapshot").value();
        again.load();
        QCOMPARE(again.stored("Snapshot"), record);
    }

    // A record made by another copy of the program is made again for this copy, once.
    void samplesOfAnotherCopyAreRecordedAgain()
    {
        FormFixture f;
        const QString samples = f.programFolder + QStringLiteral("/Samples");
        QVERIFY(QDir().mkpath(samples));
        WriteFile(samples + QStringLiteral("/letter.docx"), "x");
        // The stored record names a path outside this copy's sample folder, so start-up writes a
        // new record, without any error report.
        f.store("Snapshot", ScrambleText(QStringLiteral("/home/ada/folivane/build/bin/Samples/letter.docx"),
                                         QStringLiteral("marigold")));
        f.load();
        const QString record = f.stored("Snapshot").value_or(QString());
        QCOMPARE(UnscrambleText(record, QStringLiteral("marigold")), samples + QStringLiteral("/letter.docx"));
        QVERIFY(f.prompt.errorReports().isEmpty());

        WriteFile(samples + QStringLiteral("/later.docx"), "x");
        f.load();
        QCOMPARE(f.stored("Snapshot"), record); // this copy's record stays
    }

    // Files and folders named on the command line are added as a drop adds them: a file as
    // it is, a folder as the documents of its tree (not its photos); a relative name from the
    // current folder.
    void commandLineFiles()
    {
        FormFixture f;
        f.load();
        const QString base = f.dir.filePath(QStringLiteral("documents"));
        QVERIFY(QDir().mkpath(base + QStringLiteral("/folder/sub")));
        // Two top-level documents and a folder tree whose picture file must not be added.
        for (const char *name : {"a.docx", "b c.odt", "folder/one.doc", "folder/photo.jpg", "folder/sub/two.rtf"})
            WriteFile(base + u'/' + QString::fromLatin1(name), "x");
        const QString before = QDir::currentPath();
        // Relative names resolve from the current folder, so it is set to base for the call and
        // set back right after.
        QVERIFY(QDir::setCurrent(base));
        f.form->AddCommandLineFiles({QStringLiteral("a.docx"), base + QStringLiteral("/b c.odt"), QStringLiteral("folder")});
        QDir::setCurrent(before);
        QStringList entries;
        for (int i = 1; i <= f.form->listView()->count(); ++i)
            entries << f.form->listView()->entryText(i);
        // The folder adds the documents of its whole tree, including the subfolder, after the two
        // named files.
        QCOMPARE(entries, (QStringList{base + "/a.docx", base + "/b c.odt", base + "/folder/one.doc",
                                       base + "/folder/sub/two.rtf"}));
        QVERIFY(f.prompt.asked.isEmpty());
    }

    void titleFromProductName_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("title");
        QTest::newRow("one word") << "Folivane" << "Folivane";
        // In both rows with more than three words, the title is the first three words of the
        // product name.
        QTest::newRow("four words") << "Tarvel Word To PNG" << "Tarvel Word To";
        QTest::newRow("too long") << "Tarvel Extraordinarily Comprehensive Document Page Image Exporter"
                                  << "Tarvel Extraordinarily Comprehensive";
    }
    void titleFromProductName()
    {
        QFETCH(QString, product);
        QFETCH(QString, title);
        QCOMPARE(TitleFromProductName(product), title);
    }
};

// QTEST_MAIN makes a main that creates the application object and runs each private slot as a
// test.
QTEST_MAIN(TestForm1Startup)
#include "test_form1_startup.moc"
