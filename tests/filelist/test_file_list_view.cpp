/*
 * Drives a shown FileListView with synthetic keys, mouse events sent straight to its viewport, and
 * mouse events entered at the window level with timestamps. It checks entry editing, removal by
 * Delete and by double-click, keyboard scrolling, drag reordering by swapping, the clear-list
 * handler and the window pointer. Each test builds a Fixture that sets up the column, attaches a
 * fake window pointer, adds entries and waits until the window is exposed. Its helpers turn
 * 1-based entry positions into viewport points. Setting the fake pointer to Hourglass is how a
 * test makes the view act as busy.
 */
#include "common/failure.h"
#include "filelist/clear_list.h"
#include "filelist/file_list_view.h"

#include "fixtures.h"
#include "support/scripted_prompt.h"

#include <QHeaderView>
#include <QWindow>
#include <QScrollBar>
#include <QTest>
#include <QToolTip>

using namespace folivane;
using folivane::testing::FakeWindowPointer;
using folivane::testing::ScriptedPrompt;

class TestFileListView : public QObject {
    Q_OBJECT

    struct Fixture {
        // Declared before the view, so it is destroyed after it and outlives the view that holds
        // its address; tests set its current code to simulate a busy run and read it back after
        // hovers.
        FakeWindowPointer pointer;
        FileListView view;
        // Shows the view and waits for exposure before any test runs, because the point helpers
        // and entryAt rely on real item rectangles and viewport sizes.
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
        // Reads entries through the view's own 1-based entryText, so comparisons see the list in
        // the order the view reports it.
        QStringList texts() const
        {
            QStringList out;
            for (int i = 1; i <= view.count(); ++i)
                out.append(view.entryText(i));
            return out;
        }
        // Position 1 is top-level item 0; the result is in viewport coordinates, the same frame
        // that mouse() sends events in.
        QPoint centreOf(int position) const { return view.visualItemRect(view.topLevelItem(position - 1)).center(); }
        // 10 px from the left and 2 px above the viewport bottom; with three entries in a 170 px
        // view this is empty space, where entryAt returns 0.
        QPoint belowEntries() const { return {10, view.viewport()->height() - 2}; }
        // Right of the column: beside the entries even when they fill the list.
        QPoint besideEntries() const { return {view.viewport()->width() - 4, view.viewport()->height() / 2}; }
        // Sends the event straight to the viewport and skips the window system, so no double-click
        // is ever synthesised here; clicks() exists for that.
        void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held)
        {
            QWidget *target = view.viewport();
            QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
            QCoreApplication::sendEvent(target, &event);
        }
        // Press and move report the given button as held; release reports no buttons held.
        void press(QPoint at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonPress, at, button, button); }
        // The held buttons default to the left button, so a plain move looks like a drag unless a
        // test passes NoButton.
        void move(QPoint at, Qt::MouseButtons held = Qt::LeftButton) { mouse(QEvent::MouseMove, at, Qt::NoButton, held); }
        void release(QPoint at, Qt::MouseButton button = Qt::LeftButton) { mouse(QEvent::MouseButtonRelease, at, button, {}); }
        void key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(&view, Qt::Key(key), modifiers); }

        // Presses and releases as the window system delivers them, at the given times in ms:
        // two presses close enough in time make the second one a double-click.
        void clicks(QPoint at, const QList<int> &pressTimes)
        {
            // Events go in at the QWindow level, where Qt compares press timestamps to decide on a
            // double-click.
            QWindow *window = view.window()->windowHandle();
            const QPointF local = view.viewport()->mapTo(view.window(), at);
            const QPointF global = view.viewport()->mapToGlobal(at);
            // Static, so timestamps keep rising across calls. With {0, 150} and start 1000000,
            // presses arrive at 1000000 and 1000150 and releases 30 ms after each. The clock ends
            // at 1010150, so the next call's first press is 10 s after this call's last one and
            // never pairs with it.
            static int clock = 1000000;
            const int start = clock;
            for (const int t : pressTimes) {
                qt_handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                                    Qt::NoModifier, start + t);
                qt_handleMouseEvent(window, local, global, {}, Qt::LeftButton, QEvent::MouseButtonRelease, Qt::NoModifier,
                                    start + t + 30);
                clock = start + t + 10000;
            }
            // Delivers the queued window-system events before the caller checks the list.
            QCoreApplication::processEvents();
        }
        // A row counts as shown when its centre lies in the viewport, so a row clipped at an edge
        // can still count.
        bool shown(int position) const
        {
            const QRect row = view.visualItemRect(view.topLevelItem(position - 1));
            return view.viewport()->rect().contains(row.center());
        }
    };

    // Builds "/docs/1.doc" through "/docs/n.doc"; 40 of them overflow the 170 px view, so a scroll
    // bar appears.
    static QStringList numbered(int n)
    {
        QStringList entries;
        for (int i = 1; i <= n; ++i)
            entries.append(QStringLiteral("/docs/%1.doc").arg(i));
        return entries;
    }

private slots:
    // Positions are 1-based and valid only from 1 to count; duplicates are kept, and text lookup
    // is case-sensitive.
    void operationsAndColumn()
    {
        Fixture f({"/d/a.doc", "/d/b.doc", "/d/a.doc"});
        QCOMPARE(f.view.objectName(), QStringLiteral("ListView1"));
        QCOMPARE(f.view.columnCount(), 1);
        QCOMPARE(f.view.headerItem()->text(0), QStringLiteral(" Word File(s)"));
        // The column fills the list (not the design's 467 px), so long names use all of its width.
        QCOMPARE(f.view.columnWidth(0), f.view.viewport()->width());

        QCOMPARE(f.view.count(), 3);
        QVERIFY(f.view.ListContainsText(QStringLiteral("/d/b.doc")));
        QVERIFY(!f.view.ListContainsText(QStringLiteral("/D/B.DOC")));
        f.view.setEntryText(2, QStringLiteral("/d/c.doc"));
        QCOMPARE(f.texts(), (QStringList{"/d/a.doc", "/d/c.doc", "/d/a.doc"}));
        QCOMPARE(f.view.entryAt(f.centreOf(2)), 2);
        // Empty space maps to 0, meaning no entry.
        QCOMPARE(f.view.entryAt(f.belowEntries()), 0);
        // With three entries, position 4 and position 0 both throw Failure.
        QVERIFY_THROWS_EXCEPTION(Failure, f.view.entryText(4));
        QVERIFY_THROWS_EXCEPTION(Failure, f.view.removeEntry(0));

        // Removing one of two equal entries leaves the other.
        f.view.removeEntry(1);
        QCOMPARE(f.texts(), (QStringList{"/d/c.doc", "/d/a.doc"}));
    }

    // selected is the 1-based entry selected before the action, and 0 means the selection is
    // cleared; after is the list the test expects afterwards.
    void removeSelected_data()
    {
        // Keys, or two clicks (press, release, press, release as the window system delivers them,
        // the second press 150 ms after the first: a double-click; 2 s after: two clicks).
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("after");
        const QStringList all{"A", "B", "C"};
        QTest::newRow("delete") << "delete" << false << 2 << QStringList{"A", "C"};
        // Modifiers do not stop Delete: Shift and Ctrl+Alt still remove the selected entry.
        QTest::newRow("shift delete") << "shift delete" << false << 3 << QStringList{"A", "B"};
        QTest::newRow("ctrl alt delete") << "ctrl alt delete" << false << 1 << QStringList{"B", "C"};
        QTest::newRow("other key") << "backspace" << false << 2 << all;
        // Busy rows have the fake pointer on Hourglass and expect nothing removed.
        QTest::newRow("delete while busy") << "delete" << true << 2 << all;
        QTest::newRow("nothing selected") << "delete" << false << 0 << all;
        QTest::newRow("double-click on an entry removes that entry") << "double-click entry 3" << false << 1
                                                                     << QStringList{"A", "B"};
        // Only the entry under the pointer: a double-click on empty space removes nothing.
        QTest::newRow("double-click below the entries removes nothing") << "double-click below" << false << 2 << all;
        QTest::newRow("double-click below the entries, nothing selected") << "double-click below" << false << 0 << all;
        // Presses 2 s apart are two single clicks, which remove nothing.
        QTest::newRow("two clicks too far apart in time") << "slow clicks entry 3" << false << 1 << all;
        QTest::newRow("double-click while busy") << "double-click entry 3" << true << 1 << all;
    }
    void removeSelected()
    {
        QFETCH(QString, how);
        QFETCH(bool, busy);
        QFETCH(int, selected);
        QFETCH(QStringList, after);
        Fixture f({"A", "B", "C"});
        f.view.selectEntry(selected);
        // clearSelection makes the 0 case an empty selection whatever selectEntry(0) did.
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
        else {
            // The last character of the row's action picks the entry, e.g. "double-click entry 3"
            // gives 3; the "below" rows use empty space instead.
            const QPoint at = how.endsWith(u"below") ? f.belowEntries() : f.centreOf(how.back().digitValue());
            f.clicks(at, {0, how.startsWith(u"slow") ? 2000 : 150});
        }
        QCOMPARE(f.texts(), after);
        // A double-click starts with presses that can begin a drag, so the test checks that none
        // is left running.
        QVERIFY(!f.view.dragActive());
    }

    // An empty list must take Delete and a double-click on empty space without throwing, and stay
    // empty.
    void removeOnEmptyListDoesNothing()
    {
        Fixture f({});
        f.key(Qt::Key_Delete, Qt::NoModifier);
        f.clicks(f.belowEntries(), {0, 100});
        QCOMPARE(f.view.count(), 0);
    }

    void keyboardKeepsTheCurrentEntryInView_data()
    {
        QTest::addColumn<QList<int>>("keys");
        // Page Down results depend on how many rows fit, so that row checks only that the
        // selection moved and stays in view.
        QTest::addColumn<int>("current"); // 0: wherever the keys lead
        // From entry 1, twenty Downs reach 21; End reaches 40 and five Ups then reach 35.
        QTest::newRow("Down x20") << QList<int>(20, Qt::Key_Down) << 21;
        QTest::newRow("End") << QList<int>{Qt::Key_End} << 40;
        QTest::newRow("End, then Up x5") << QList<int>{Qt::Key_End, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up}
                                         << 35;
        QTest::newRow("End, then Home") << QList<int>{Qt::Key_End, Qt::Key_Home} << 1;
        QTest::newRow("Page Down x3") << QList<int>(3, Qt::Key_PageDown) << 0;
    }
    void keyboardKeepsTheCurrentEntryInView()
    {
        QFETCH(QList<int>, keys);
        QFETCH(int, current);
        Fixture f(numbered(40));
        f.view.setFocus();
        f.view.selectEntry(1);
        for (const int key : keys)
            f.key(key);
        const int position = f.view.selectedPosition();
        if (current)
            QCOMPARE(position, current);
        QVERIFY(position > 1 || current == 1);
        // Whatever the keys did, the selected entry must be inside the viewport.
        QVERIFY(f.shown(position));
        // Delete removes the entry the user sees selected.
        const QString text = f.view.entryText(position);
        f.key(Qt::Key_Delete);
        QCOMPARE(f.view.count(), 39);
        QVERIFY(!f.view.ListContainsText(text));
    }

    void anUnseenEntryIsShownBeforeItIsRemoved_data()
    {
        QTest::addColumn<QString>("how");
        // A double-click removes only a shown entry under the pointer, so only the key is left here.
        QTest::newRow("Delete") << "delete";
    }
    // Entry 1 is selected and then scrolled out of view. The first Delete only brings it into view
    // (the count stays 40), and only the second one removes it.
    void anUnseenEntryIsShownBeforeItIsRemoved()
    {
        QFETCH(QString, how);
        Fixture f(numbered(40));
        f.view.selectEntry(1);
        f.view.verticalScrollBar()->setValue(f.view.verticalScrollBar()->maximum());
        QVERIFY(!f.shown(1));
        // Only the "delete" row exists, so each call presses Delete.
        const auto act = [&] { how == u"delete" ? f.key(Qt::Key_Delete) : f.clicks(f.besideEntries(), {0, 100}); };
        act();
        QCOMPARE(f.view.count(), 40);
        QVERIFY(f.shown(1));
        act();
        QCOMPARE(f.view.count(), 39);
        QVERIFY(!f.view.ListContainsText(QStringLiteral("/docs/1.doc")));
    }

    void clearList_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<int>("countAfter");
        QTest::newRow("idle") << false << 0;
        QTest::newRow("busy") << true << 2;
    }
    // Idle clears both entries; busy keeps them and is refused with the locked tooltip, not a
    // prompt.
    void clearList()
    {
        QFETCH(bool, busy);
        QFETCH(int, countAfter);
        Fixture f({"A", "B"});
        f.pointer.current = busy ? PointerCode::Hourglass : PointerCode::Default;
        ScriptedPrompt prompt;
        // Clearing must keep the header text and the column at full viewport width.
        PushButton3_Click(prompt, f.pointer, f.view);
        QCOMPARE(f.view.count(), countAfter);
        QCOMPARE(f.view.headerItem()->text(0), QStringLiteral(" Word File(s)"));
        QCOMPARE(f.view.columnWidth(0), f.view.viewport()->width());
        // Refused during a run with a word, but not a box.
        QVERIFY(prompt.asked.isEmpty());
        // The tooltip shows kLockedText exactly in the busy case.
        QCOMPARE(QToolTip::text() == FileListView::kLockedText, busy);
    }

    // Dragging A from 1 over 3 swaps A and C and leaves B in place (C, B, A); the selection and
    // drag item follow A to 3. Over 2, A then swaps with B, giving C, A, B.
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
        // Release ends the drag and restores the arrow cursor.
        QVERIFY(!f.view.dragActive());
        QCOMPARE(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
        // Moves without a button held reorder nothing.
        f.move(f.centreOf(1));
        QCOMPARE(f.texts(), (QStringList{"C", "A", "B"}));
        // The last dragged path stays the drag item: a press beside the entries moves it again.
        f.press(f.belowEntries());
        // A is the drag item at position 2, so moving over 1 swaps it with C.
        f.move(f.centreOf(1));
        QCOMPARE(f.texts(), (QStringList{"A", "C", "B"}));
    }

    // The click on A makes it the drag item, so a later press on empty space can drag it without
    // picking another entry.
    void onlyTheLeftButtonReorders_data()
    {
        // After a click on A: the button pressed beside the entries and the buttons held
        // while the pointer moves over C.
        QTest::addColumn<int>("pressed");
        QTest::addColumn<int>("held");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("left held") << int(Qt::LeftButton) << int(Qt::LeftButton) << QStringList{"C", "B", "A"};
        QTest::newRow("right held") << int(Qt::RightButton) << int(Qt::RightButton) << QStringList{"A", "B", "C"};
        QTest::newRow("middle held") << int(Qt::MiddleButton) << int(Qt::MiddleButton) << QStringList{"A", "B", "C"};
        QTest::newRow("release lost, nothing held") << int(Qt::LeftButton) << int(Qt::NoButton)
                                                    << QStringList{"A", "B", "C"};
    }
    void onlyTheLeftButtonReorders()
    {
        QFETCH(int, pressed);
        QFETCH(int, held);
        QFETCH(QStringList, after);
        Fixture f({"A", "B", "C"});
        f.press(f.centreOf(1));
        f.release(f.centreOf(1));
        QCOMPARE(f.view.dragItemPosition(), 1);
        f.press(f.belowEntries(), Qt::MouseButton(pressed));
        // With the left button held, A moves 1 to 3 (C, B, A), then 3 to 2 (C, A, B), then back to
        // 3 (C, B, A); every other row must leave A, B, C untouched.
        f.move(f.centreOf(3), Qt::MouseButtons(held));
        f.move(f.centreOf(2), Qt::MouseButtons(held));
        f.move(f.centreOf(3), Qt::MouseButtons(held));
        QCOMPARE(f.texts(), after);
    }

    // A move reporting no held button ends the drag at once and restores the arrow cursor, so
    // later hovers over other entries swap nothing.
    void aLostReleaseEndsTheDrag()
    {
        // A box opened mid-press takes the release; hovering afterwards must not reorder.
        Fixture f({"A", "B", "C"});
        f.press(f.centreOf(1));
        f.move(f.centreOf(3), Qt::NoButton);
        QVERIFY(!f.view.dragActive());
        QCOMPARE(f.view.viewport()->cursor().shape(), Qt::ArrowCursor);
        f.move(f.centreOf(2), Qt::NoButton);
        f.move(f.centreOf(3), Qt::NoButton);
        QCOMPARE(f.texts(), (QStringList{"A", "B", "C"}));
    }

    void draggingPastTheEdgesSwapsOnlyWithShownEntries_data()
    {
        QTest::addColumn<int>("pastEdge"); // pixels above (negative) or below the visible entries
        QTest::newRow("below the list") << 60;
        QTest::newRow("above the list") << -30;
    }
    void draggingPastTheEdgesSwapsOnlyWithShownEntries()
    {
        QFETCH(int, pastEdge);
        Fixture f(numbered(40));
        QScrollBar *bar = f.view.verticalScrollBar();
        // Scrolling to mid-range leaves hidden entries both above and below the viewport; first is
        // the topmost shown entry.
        bar->setValue(bar->maximum() / 2);
        const int first = f.view.entryAt({10, 2});
        QVERIFY(first > 2);
        const QStringList before = f.texts();
        // Dragging the second shown entry 30 px above or 60 px below the viewport must not swap it
        // with a hidden entry, and the drag item stays where it was.
        f.press(f.centreOf(first + 1));
        const int y = pastEdge < 0 ? pastEdge : f.view.viewport()->height() + pastEdge;
        f.move({10, y});
        QCOMPARE(f.texts(), before);
        QCOMPARE(f.view.dragItemPosition(), first + 1);
        f.release({10, y});
    }

    // Moving A over the other A changes nothing, and the drag item stays at 1, so no swap took
    // place.
    void dragOverEqualTextChangesNothing()
    {
        Fixture f({"A", "B", "A"});
        f.press(f.centreOf(1));
        f.move(f.centreOf(3));
        QCOMPARE(f.texts(), (QStringList{"A", "B", "A"}));
        QCOMPARE(f.view.dragItemPosition(), 1);
    }

    // Removing the drag item's entry, or clearing the list, leaves no drag item (position 0). A
    // press on empty space followed by a move then reorders nothing.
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

    // A move over the list resets a Custom pointer to Default but leaves Hourglass, so hovering
    // never hides a busy state.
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
        Fixture f(numbered(40));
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
        // Swapping onto the first shown row scrolls up so that position firstShown - 1 (item
        // firstShown - 2) comes into view; firstShown >= 2 ensures it exists.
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
        // Copying the edge entry's text into the entry above makes the drag meet equal text, so no
        // swap happens and the scroll value must not change.
        f.view.setEntryText(f.view.entryAt(edge) - 1, f.view.entryText(f.view.entryAt(edge)));
        f.press(f.centreOf(f.view.entryAt(edge) - 1));
        f.move(edge);
        QCOMPARE(bar->value(), valueNow);
    }
};

QTEST_MAIN(TestFileListView)
#include "test_file_list_view.moc"
