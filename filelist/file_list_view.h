#pragma once

#include "common/prompt.h"
#include "common/window_pointer.h"

#include <QCursor>
#include <QIcon>
#include <QPersistentModelIndex>
#include <QString>
#include <QTreeWidget>

#include <optional>

namespace folivane {

// ListView1: the one list of documents to convert. Entries hold only their full path;
// positions are 1-based; unsorted; duplicates allowed.
//
// The user removes the selected entry with Delete or a double-click, reorders entries by
// pressing on one and moving over the others with the left button held (each move swaps the
// dragged path with the shown entry under the pointer), and drops files or folders from a file
// manager onto it. The view scrolls by itself only for the keyboard and at the edges of a drag.
// Removal and the window pointer follow the window's busy state, given through setWindowPointer.
class FileListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit FileListView(QWidget *parent = nullptr);

    // Window state the list reads and writes; without it the window never counts as busy.
    void setWindowPointer(WindowPointer *pointer) { m_pointer = pointer; }
    // Where dropped folders report walk failures; without it drops are refused.
    void setPrompt(Prompt *prompt) { m_prompt = prompt; }

    // Start-up: the one column and its width (15 twips to a pixel). The column never gets
    // narrower than the list: a wider window shows more of long names.
    void addColumn(const QString &header);
    void setColumnWidthTwips(int column, int twips);

    // Why the list refuses to change during a run, said in a tooltip near `near` (the list when
    // null); nothing that needs an answer.
    static inline const QString kLockedText =
        QStringLiteral("The list cannot be changed while documents are being converted.");
    void sayLocked(QWidget *near = nullptr);

    // Room for an icon before every path, so that entries with and without a state line up.
    static QIcon blankIcon();
    // Room for at least this many rows, however small the window.
    static constexpr int kLeastRows = 3;
    QSize minimumSizeHint() const override;

    void addEntry(const QString &path);
    int count() const;
    bool ListContainsText(const QString &text) const;
    // Throws Failure for a position outside 1..count.
    QString entryText(int position) const;
    void setEntryText(int position, const QString &text);
    void removeEntry(int position);
    void clearEntries();
    int selectedPosition() const; // 0 when none
    void selectEntry(int position);
    void ensureVisible(int position);
    int entryAt(const QPoint &point) const; // 0 when none, and outside the visible area
    // Whether the entry's row is in view (at least half of it).
    bool isShown(int position) const;

    // Delete key and double-click: removes the selected entry unless empty; an entry scrolled
    // out of view is brought into view instead. When busy it only says why it does not.
    void removeSelected();

    // A batch run's documents: entries 1..count are marked with their place in the run (their
    // position now) and every entry's state is cleared. The mark and the state move with the
    // entry's text when a drag swaps texts; entries added later have none (a blank icon).
    void markRunPlaces(int count);
    // The entry holding the run's document at `place`; 0 when it has been removed.
    int positionOfRunPlace(int place) const;
    // The document's state in the run: an icon before the path and a text as the entry's tooltip.
    void setEntryState(int position, const QIcon &icon, const QString &text);
    QString entryState(int position) const; // "" when none

    bool dragActive() const { return m_dragActive; }
    // The entry holding the path being moved; 0 when none or when it has been removed.
    int dragItemPosition() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void fitColumn();
    bool isBusy() const { return m_pointer && m_pointer->isBusy(); }
    void resetWindowPointer();
    void startDrag();
    void endDrag();
    void swapRunState(int a, int b);
    void dragStep(const QPoint &point);
    void scrollAfterSwap(const QPoint &point, int hovered);
    bool acceptsDrop(const QMimeData *data) const;
    QCursor dragCursor();

    WindowPointer *m_pointer = nullptr;
    Prompt *m_prompt = nullptr;
    bool m_dragActive = false;
    QPersistentModelIndex m_dragItem;
    std::optional<QCursor> m_dragCursor;
    int m_chosenWidth = 0; // what the user dragged the column to; 0 before any drag
    bool m_fitting = false;
};

} // namespace folivane
