// The window on small, scaled screens and with wide fonts: laid out, resizable, on its screen,
// no caption cut, and buttons that answer the keyboard.
#include "filelist/file_list_view.h"
#include "form_fixture.h"
#include "support/visible_text.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace folivane;
using folivane::testing::FormFixture;

namespace {

// The control that has the keyboard, by name; a spin box's own line edit counts as the box.
QString FocusName()
{
    QWidget *w = QApplication::focusWidget();
    if (!w)
        return {};
    if (auto *box = qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
        return box->objectName();
    return w->objectName();
}

} // namespace

class TestWindowLayout : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // With a font much wider than the design's, every caption still fits its control, and the
    // controls keep the design's order from top to bottom.
    void widerFontsCutNoCaption()
    {
        FormFixture f;
        f.create();
        QFont wide(QStringLiteral("DejaVu Sans"));
        wide.setPointSizeF(14);
        wide.setBold(true);
        for (QWidget *w : f.form->findChildren<QWidget *>())
            w->setFont(wide);
        f.form->Form_Load();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        for (QAbstractButton *b : f.form->findChildren<QAbstractButton *>()) {
            if (b->objectName().isEmpty() || !b->isVisible())
                continue;
            QVERIFY2(b->width() >= b->sizeHint().width(),
                     qPrintable(QStringLiteral("%1: %2 < %3").arg(b->objectName()).arg(b->width()).arg(b->sizeHint().width())));
        }
        const QStringList order{"ListView1", "PushButton1", "PushButton3", "Frame1", "PushButton2", "ProgressBar1"};
        int lastTop = -1;
        for (const QString &name : order) {
            auto *w = f.form->findChild<QWidget *>(name);
            const int top = w->mapTo(f.form.get(), QPoint(0, 0)).y();
            QVERIFY2(top > lastTop, qPrintable(name));
            lastTop = top;
        }
        QCOMPARE(f.child<QWidget>("PushButton4")->y(), f.child<QWidget>("PushButton1")->y());
        QVERIFY(f.child<QWidget>("PushButton4")->x() > f.child<QWidget>("PushButton1")->x());
    }

    // The window can be resized, its controls follow, and it is never smaller than its content.
    void resizable()
    {
        FormFixture f;
        f.load();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        QVERIFY(f.form->minimumSize() != f.form->maximumSize());
        const int listHeight = f.child<QWidget>("ListView1")->height();
        f.form->resize(f.form->width() + 200, f.form->height() + 150);
        QTRY_COMPARE(f.child<QWidget>("PushButton2")->width(), f.child<QWidget>("ListView1")->width());
        QVERIFY(f.child<QWidget>("ListView1")->height() > listHeight);
        QVERIFY(f.child<QWidget>("Text1")->width() > f.child<QWidget>("PushButton6")->width() * 5);
    }

    // The list's one column fills the list at any window width, so long names show as much as
    // the window allows.
    void listColumnFollowsTheListsWidth_data()
    {
        QTest::addColumn<int>("extraWidth");
        QTest::newRow("design size") << 0;
        QTest::newRow("wide window") << 600;
    }
    void listColumnFollowsTheListsWidth()
    {
        QFETCH(int, extraWidth);
        FormFixture f;
        f.load();
        auto *list = f.child<FileListView>("ListView1");
        list->addEntry(QStringLiteral("/home/tester/") + QString(60, u'x') + QStringLiteral(".docx"));
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->resize(f.form->width() + extraWidth, f.form->height());
        QTRY_COMPARE(list->header()->sectionSize(0), list->viewport()->width());
    }

    // At the window's smallest size the list still shows a few whole rows.
    void smallestWindowShowsAFewRows()
    {
        FormFixture f;
        f.load();
        auto *list = f.child<FileListView>("ListView1");
        for (int i = 1; i <= 10; ++i)
            list->addEntry(QStringLiteral("/home/tester/document %1.docx").arg(i));
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        f.form->resize(1, 1); // as small as the window lets itself be
        QTRY_COMPARE(f.form->size(), f.form->minimumSize());
        int whole = 0;
        for (int position = 1; position <= list->count(); ++position)
            if (list->viewport()->rect().contains(list->visualItemRect(list->topLevelItem(position - 1))))
                ++whole;
        QVERIFY2(whole >= 3, qPrintable(QStringLiteral("%1 whole rows, list %2 px high").arg(whole).arg(list->height())));
    }

    // On a screen smaller than the design (1024x700 at scale 2 leaves 512x350), the whole window,
    // its frame and Start included, stays on the screen it opens on.
    void fitsASmallScreen_data()
    {
        QTest::addColumn<QMargins>("frame");
        QTest::newRow("no frame") << QMargins();
        QTest::newRow("title bar and border") << QMargins(4, 30, 4, 4);
    }
    void fitsASmallScreen()
    {
        QFETCH(QMargins, frame);
        FormFixture f;
        f.load();
        QScreen *screen = f.form->screen();
        const QRect small(screen->availableGeometry().topLeft(), QSize(512, 350));
        QVERIFY2(f.form->minimumSizeHint().height() <= small.height() - 40,
                 qPrintable(QString::number(f.form->minimumSizeHint().height())));
        f.form->placeOnScreen(small, frame);
        const QRect framed(f.form->pos(), f.form->size().grownBy(frame));
        QVERIFY2(small.contains(framed), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(framed.x()).arg(framed.y()).arg(framed.width()).arg(framed.height())));
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        auto *start = f.child<QWidget>("PushButton2");
        QVERIFY(small.contains(QRect(start->mapToGlobal(QPoint(0, 0)), start->size())));
    }

    // Tab goes through the controls as the window reads, top to bottom and left to right, and
    // Shift+Tab goes back the same way. Of the two options Tab stops at the chosen one (the arrow
    // keys choose the other, as for any pair of options).
    void tabFollowsTheLayout_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QStringList>("order");
        QTest::newRow("this folder") << "Option1"
                                     << QStringList{"ListView1", "PushButton1", "PushButton4", "PushButton3",
                                                    "PushButton5", "Option1", "Text1", "PushButton6", "Resolution",
                                                    "PushButton2"};
        // The folder box and its button are off with the second option.
        QTest::newRow("folder of original file") << "Option2"
                                                 << QStringList{"ListView1", "PushButton1", "PushButton4", "PushButton3",
                                                                "PushButton5", "Option2", "Resolution", "PushButton2"};
    }
    void tabFollowsTheLayout()
    {
        QFETCH(QString, chosen);
        QFETCH(QStringList, order);
        FormFixture f;
        f.load();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QTest::mouseClick(f.form->findChild<QAbstractButton *>(chosen), Qt::LeftButton, Qt::NoModifier, QPoint(4, 4));
        f.child<QWidget>("ListView1")->setFocus();
        QStringList forward{FocusName()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            forward << FocusName();
        }
        QCOMPARE(forward, order);
        QStringList back{FocusName()};
        for (int i = 1; i < order.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            back.prepend(FocusName());
        }
        QCOMPARE(back, order);
    }

    // Every button and option has its own Alt key, marked in its caption, which otherwise reads
    // as before; Alt+R goes to the resolution.
    void altKeysReachTheControls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<char>("key");
        QTest::newRow("PushButton1") << "PushButton1" << "Add Word File(s)" << 'A';
        QTest::newRow("PushButton4") << "PushButton4" << "Add All Word Files In Folder" << 'F';
        QTest::newRow("PushButton3") << "PushButton3" << "Clear List" << 'C';
        QTest::newRow("PushButton5") << "PushButton5" << "Load Sample/Example Files" << 'L';
        QTest::newRow("Option1") << "Option1" << "Save results to this folder:" << 'T';
        QTest::newRow("Option2") << "Option2" << "Save results in folder of original file" << 'O';
        QTest::newRow("PushButton2") << "PushButton2" << "Start Saving As PNG" << 'S';
        QTest::newRow("Resolution") << "ResolutionLabel" << "Resolution:" << 'R';
    }
    void altKeysReachTheControls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(char, key);
        FormFixture f;
        f.load();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        auto *control = f.form->findChild<QWidget *>(name);
        QVERIFY2(control, qPrintable(name));
        const QString text = control->property("text").toString();
        QCOMPARE(testing::VisibleText(text), caption);
        QCOMPARE(QKeySequence::mnemonic(text), QKeySequence(Qt::ALT | Qt::Key(key)));
        auto *button = qobject_cast<QAbstractButton *>(control);
        std::unique_ptr<QSignalSpy> clicks;
        if (button)
            clicks = std::make_unique<QSignalSpy>(button, &QAbstractButton::clicked);
        f.child<QWidget>("ListView1")->setFocus();
        QTest::keyClick(f.form.get(), Qt::Key(key), Qt::AltModifier);
        if (button)
            QTRY_COMPARE(clicks->count(), 1);
        else
            QCOMPARE(FocusName(), QStringLiteral("Resolution"));
    }

    // Enter on a focused button presses it, as Space does.
    void enterPressesTheFocusedButton_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Enter") << int(Qt::Key_Enter);
    }
    void enterPressesTheFocusedButton()
    {
        QFETCH(int, key);
        FormFixture f;
        f.load();
        f.form->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
        auto *addFiles = f.child<QPushButton>("PushButton1");
        addFiles->setFocus();
        QTest::keyClick(addFiles, Qt::Key(key));
        QTRY_COMPARE(f.prompt.asked.size(), 1);
        QCOMPARE(f.prompt.asked[0].kind, QStringLiteral("openFiles"));
    }
};

QTEST_MAIN(TestWindowLayout)
#include "test_window_layout.moc"
