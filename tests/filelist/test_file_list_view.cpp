#include "common/failure.h"
#include "filelist/clear_list.h"
#include "filelist/file_list_view.h"

#include "fixtures.h"
#include "support/scripted_prompt.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTest>

using namespace folivane;
using folivane::testing::FakeWindowPointer;
using folivane::testing::ScriptedPrompt;

class TestFileListView : public QObject {
    Q_OBJECT

    struct Fixture {
        FakeWindowPointer pointer;
        FileListView view;
        explicit Fixture(const QStringList &entries)
        {
            view.addColumn(QStringLiteral(" Word File(s)"));
            view.setColumnWidthTwips(0, 7000);
            view.setWindowPointer(&pointer);
            for (const QString &e : entries)
                view.addEntry(e);
            view.resize(520, 170);
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
        }
        QStringList texts() const
        {
            QStringList out;
            for (int i = 1; i <= view.count(); ++i)
                out.append(view.entryText(i));
            return out;
        }
        QPoint centreOf(int position) const { return view.visualItemRect(view.topLevelItem(position - 1)).center(); }
        QPoint belowEntries() const { return {10, view.viewport()->height() - 2}; }
        void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
        {
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
            QWidget *target = view.viewport();
            QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
        void press(QPoint at) { mouse(QEvent::MouseButtonPress, at); }
        void move(QPoint at) { mouse(QEvent::MouseMove, at, Qt::NoButton); }
        void release(QPoint at) { mouse(QEvent::MouseButtonRelease, at); }
        void key(int key, Qt::KeyboardModifiers modifiers) { QTest::keyClick(&view, Qt::Key(key), modifiers); }
    };

private slots:
    void operationsAndColumn()
    {
        Fixture f({"/d/a.doc", "/d/b.doc", "/d/a.doc"});
        QCOMPARE(f.view.objectName(), QStringLiteral("ListView1"));
        QCOMPARE(f.view.columnCount(), 1);
        QCOMPARE(f.view.headerItem()->text(0), QStringLiteral(" Word File(s)"));
        QCOMPARE(f.view.columnWidth(0), 467);

        QCOMPARE(f.view.count(), 3);
        QVERIFY(f.view.ListContainsText(QStringLiteral("/d/b.doc")));
        QVERIFY(!f.view.ListContainsText(QStringLiteral("/D/B.DOC")));
        f.view.setEntryText(2, QStringLiteral("/d/c.doc"));
        QCOMPARE(f.texts(), (QStringList{"/d/a.doc", "/d/c.doc", "/d/a.doc"}));
        QCOMPARE(f.view.entryAt(f.centreOf(2)), 2);
        QCOMPARE(f.view.entryAt(f.belowEntries()), 0);
        QVERIFY_THROWS_EXCEPTION(Failure, f.view.entryText(4));
        QVERIFY_THROWS_EXCEPTION(Failure, f.view.removeEntry(0));

        // Removing one of two equal entries leaves the other.
        f.view.removeEntry(1);
        QCOMPARE(f.texts(), (QStringList{"/d/c.doc", "/d/a.doc"}));
    }

    void removeSelected_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("after");
        const QStringList all{"A", "B", "C"};
        QTest::newRow("delete") << "delete" << false << 2 << QStringList{"A", "C"};
        QTest::newRow("shift delete") << "shift delete" << false << 3 << QStringList{"A", "B"};
        QTest::newRow("ctrl alt delete") << "ctrl alt delete" << false << 1 << QStringList{"B", "C"};
        QTest::newRow("double-click anywhere") << "double-click" << false << 2 << QStringList{"A", "C"};
        QTest::newRow("other key") << "backspace" << false << 2 << all;
        QTest::newRow("delete while busy") << "delete" << true << 2 << all;
        QTest::newRow("double-click while busy") << "double-click" << true << 2 << all;
        QTest::newRow("nothing selected") << "delete" << false << 0 << all;
    }
    void removeSelected()
    {
        QFETCH(QString, how);
        QFETCH(bool, busy);
        QFETCH(int, selected);
        QFETCH(QStringList, after);
        Fixture f({"A", "B", "C"});
        f.view.selectEntry(selected);
        if (selected == 0)
            f.view.clearSelection();
        if (busy)
            f.pointer.current = PointerCode::Hourglass;
        if (how == u"delete")
            f.key(Qt::Key_Delete, Qt::NoModifier);
        else if (how == u"shift delete")
            f.key(Qt::Key_Delete, Qt::ShiftModifier);
        else if (how == u"ctrl alt delete")
            f.key(Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier);
        else if (how == u"backspace")
            f.key(Qt::Key_Backspace, Qt::NoModifier);
        else
            f.mouse(QEvent::MouseButtonDblClick, f.belowEntries());
        QCOMPARE(f.texts(), after);
    }

    void removeOnEmptyListDoesNothing()
    {
        Fixture f({});
        f.key(Qt::Key_Delete, Qt::NoModifier);
        f.mouse(QEvent::MouseButtonDblClick, f.belowEntries());
        QCOMPARE(f.view.count(), 0);
    }

    void clearList_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("idle") << false << 0;
        QTest::newRow("busy") << true << 2;
    }
    void clearList()
    {
        QFETCH(bool, busy);
        QFETCH(int, countAfter);
        Fixture f({"A", "B"});
        f.pointer.current = busy ? PointerCode::Hourglass : PointerCode::Default;
        ScriptedPrompt prompt;
        PushButton3_Click(prompt, f.pointer, f.view);
        QCOMPARE(f.view.count(), countAfter);
        QCOMPARE(f.view.headerItem()->text(0), QStringLiteral(" Word File(s)"));
        QCOMPARE(f.view.columnWidth(0), 467);
        QVERIFY(prompt.asked.isEmpty());
    }

    void dragSwapsRatherThanShifts()
    {
        Fixture f({"A", "B", "C"});
        f.press(f.centreOf(1));
        QVERIFY(f.view.dragActive());
        QCOMPARE(f.view.dragItemPosition(), 1);
        QCOMPARE(f.view.viewport()->cursor().shape(), Qt::BitmapCursor); // drag.ico beside the program
        f.move(f.centreOf(3));
        QCOMPARE(f.texts(), (QStringList{"C", "B", "A"}));
        QCOMPARE(f.view.selectedPosition(), 3);
        QCOMPARE(f.view.dragItemPosition(), 3);
        f.move(f.centreOf(2));
        QCOMPARE(f.texts(), (QStringList{"C", "A", "B"}));
        f.release(f.centreOf(2));
        QVERIFY(!f.view.dragActive());
        QCOMPARE(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
        // Moves without a button held reorder nothing.
        f.move(f.centreOf(1));
        QCOMPARE(f.texts(), (QStringList{"C", "A", "B"}));
        // The last dragged path stays the drag item: a press beside the entries moves it again.
        f.press(f.belowEntries());
        f.move(f.centreOf(1));
        QCOMPARE(f.texts(), (QStringList{"A", "C", "B"}));
    }

    void dragOverEqualTextChangesNothing()
    {
        Fixture f({"A", "B", "A"});
        f.press(f.centreOf(1));
        f.move(f.centreOf(3));
        QCOMPARE(f.texts(), (QStringList{"A", "B", "A"}));
        QCOMPARE(f.view.dragItemPosition(), 1);
    }

    void removedDragItemCountsAsNone()
    {
        Fixture f({"A", "B", "C"});
        f.press(f.centreOf(1));
        f.release(f.centreOf(1));
        f.view.removeEntry(1);
        QCOMPARE(f.view.dragItemPosition(), 0);
        f.press(f.belowEntries());
        f.move(f.centreOf(2));
        QCOMPARE(f.texts(), (QStringList{"B", "C"}));
        f.release(f.centreOf(2));
        f.press(f.centreOf(1));
        f.release(f.centreOf(1));
        f.view.clearEntries();
        QCOMPARE(f.view.dragItemPosition(), 0);
    }

    void hoverResetsWindowPointerUnlessBusy()
    {
        Fixture f({"A"});
        f.pointer.current = PointerCode::Custom;
        f.move(f.centreOf(1));
        QCOMPARE(f.pointer.current, PointerCode::Default);
        f.pointer.current = PointerCode::Hourglass;
        f.move(f.centreOf(1));
        QCOMPARE(f.pointer.current, PointerCode::Hourglass);
    }

    void scrollsOneEntryOnlyAtTheEdgesAfterASwap()
    {
        QStringList entries;
        for (int i = 1; i <= 40; ++i)
            entries.append(QStringLiteral("/docs/%1.doc").arg(i));
        Fixture f(entries);
        QScrollBar *bar = f.view.verticalScrollBar();
        QVERIFY(bar->maximum() > 0);

        // In the middle: a swap, no scroll.
        f.press(f.centreOf(2));
        f.move(f.centreOf(3));
        f.release(f.centreOf(3));
        QCOMPARE(f.view.entryText(3), QStringLiteral("/docs/2.doc"));
        QCOMPARE(bar->value(), 0);

        // The bottom edge: the entry below the hovered one comes into view.
        const QPoint bottom(10, f.view.viewport()->height() - 2);
        const int lastShown = f.view.entryAt(bottom);
        QVERIFY(lastShown > 1);
        f.press(f.centreOf(lastShown - 1));
        f.move(bottom);
        f.release(bottom);
        QVERIFY(bar->value() > 0);
        const QRect below = f.view.visualItemRect(f.view.topLevelItem(lastShown));
        QVERIFY(f.view.viewport()->rect().contains(below));

        // The top edge: the entry above the hovered one comes into view.
        const QPoint top(10, 2);
        const int firstShown = f.view.entryAt(top);
        QVERIFY(firstShown >= 2);
        const int valueBefore = bar->value();
        f.press(f.centreOf(firstShown + 1));
        f.move(top);
        f.release(top);
        QVERIFY(bar->value() < valueBefore);
        QVERIFY(f.view.viewport()->rect().contains(f.view.visualItemRect(f.view.topLevelItem(firstShown - 2))));

        // Over the same text: no swap and so no scroll.
        const int valueNow = bar->value();
        const QPoint edge(10, f.view.viewport()->height() - 2);
        f.view.setEntryText(f.view.entryAt(edge) - 1, f.view.entryText(f.view.entryAt(edge)));
        f.press(f.centreOf(f.view.entryAt(edge) - 1));
        f.move(edge);
        QCOMPARE(bar->value(), valueNow);
    }
};

QTEST_MAIN(TestFileListView)
#include "test_file_list_view.moc"
