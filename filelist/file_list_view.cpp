#include "filelist/file_list_view.h"

#include "common/failure.h"
#include "common/paths.h"
#include "filelist/file_drop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPixmap>
#include <QScopedValueRollback>
#include <QToolTip>

#include <algorithm>

namespace folivane {

namespace {
constexpr int kTwipsPerPixel = 15;
// An entry's place in the current batch run, 1-based; absent for entries the run did not take.
constexpr int kRunPlaceRole = Qt::UserRole + 1;
// What an entry carries of the run besides its text.
constexpr int kRunRoles[] = {kRunPlaceRole, Qt::DecorationRole, Qt::ToolTipRole, Qt::AccessibleDescriptionRole};
} // namespace

FileListView::FileListView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setColumnCount(0);
    setHeaderHidden(false);
    // The column fills the list, wider only when the user drags it wider; long paths are cut at
    // its edge.
    header()->setStretchLastSection(false);
    connect(header(), &QHeaderView::sectionResized, this, [this](int, int, int newSize) {
        if (!m_fitting)
            m_chosenWidth = newSize;
    });
    setToolTip(QStringLiteral("Drag and drop files here. Double-click item to remove it. "
                              "Move | line to right and out of window to reveal full names."));

    // Reordering is our own press-and-move handling, never the view's internal move, and the
    // view must not scroll by itself while the button is held.
    setDragEnabled(false);
    setDragDropMode(QAbstractItemView::DropOnly);
    setDropIndicatorShown(false);
    setAutoScroll(false);
    setAcceptDrops(true);
    setMouseTracking(true);
    viewport()->setMouseTracking(true);
    header()->setMouseTracking(true);
    header()->installEventFilter(this);
}

void FileListView::addColumn(const QString &header)
{
    const int column = columnCount();
    setColumnCount(column + 1);
    headerItem()->setText(column, header);
    updateGeometry(); // the header is part of the minimum size
}

void FileListView::setColumnWidthTwips(int column, int twips)
{
    {
        const QScopedValueRollback fitting(m_fitting, true);
        setColumnWidth(column, (twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
    }
    fitColumn();
}

void FileListView::fitColumn()
{
    // Hidden, the list has no width of its own yet: the design's width stands until it shows.
    if (columnCount() == 0 || !isVisible())
        return;
    const QScopedValueRollback fitting(m_fitting, true);
    setColumnWidth(0, std::max(viewport()->width(), m_chosenWidth));
}

bool FileListView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Resize)
        fitColumn();
    return QTreeWidget::viewportEvent(event);
}

void FileListView::showEvent(QShowEvent *event)
{
    QTreeWidget::showEvent(event);
    fitColumn();
}

QSize FileListView::minimumSizeHint() const
{
    // Every entry has an icon (see addEntry), so a row is as high as the first one or as an icon.
    const int row = count() > 0 ? sizeHintForRow(0) : std::max(fontMetrics().height(), iconSize().height()) + 2;
    const int height = 2 * frameWidth() + header()->sizeHint().height() + kLeastRows * row;
    return QTreeWidget::minimumSizeHint().expandedTo(QSize(0, height));
}

QIcon FileListView::blankIcon()
{
    QPixmap empty(16, 16);
    empty.fill(Qt::transparent);
    return QIcon(empty);
}

void FileListView::sayLocked(QWidget *near)
{
    QWidget *anchor = near ? near : this;
    QPoint at = anchor->mapToGlobal(anchor->rect().center());
    if (!near) {
        // Beside the entry in question when there is one in view.
        if (QTreeWidgetItem *item = currentItem(); item && isShown(indexOfTopLevelItem(item) + 1))
            at = viewport()->mapToGlobal(visualItemRect(item).bottomLeft());
    }
    QToolTip::showText(at, kLockedText, anchor, QRect(), 5000);
}

void FileListView::addEntry(const QString &path)
{
    auto *item = new QTreeWidgetItem;
    item->setText(0, path);
    item->setIcon(0, blankIcon());
    addTopLevelItem(item);
    if (count() == 1)
        updateGeometry(); // the minimum size now knows a real row
}

int FileListView::count() const { return topLevelItemCount(); }

bool FileListView::ListContainsText(const QString &text) const
{
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (topLevelItem(i)->text(0) == text)
            return true;
    return false;
}

QString FileListView::entryText(int position) const
{
    if (position < 1 || position > count())
        throw Failure(QStringLiteral("Index out of bounds: the list has no entry %1.").arg(position), 35600);
    return topLevelItem(position - 1)->text(0);
}

void FileListView::setEntryText(int position, const QString &text)
{
    if (position < 1 || position > count())
        throw Failure(QStringLiteral("Index out of bounds: the list has no entry %1.").arg(position), 35600);
    topLevelItem(position - 1)->setText(0, text);
}

void FileListView::removeEntry(int position)
{
    if (position < 1 || position > count())
        throw Failure(QStringLiteral("Index out of bounds: the list has no entry %1.").arg(position), 35600);
    delete takeTopLevelItem(position - 1);
}

void FileListView::clearEntries() { clear(); }

void FileListView::markRunPlaces(int count)
{
    const int n = this->count();
    for (int i = 0; i < n; ++i) {
        QTreeWidgetItem *item = topLevelItem(i);
        for (const int role : kRunRoles)
            item->setData(0, role, QVariant());
        item->setIcon(0, blankIcon());
        if (i < count)
            item->setData(0, kRunPlaceRole, i + 1);
    }
}

int FileListView::positionOfRunPlace(int place) const
{
    // Mostly still where it was.
    if (place >= 1 && place <= count() && topLevelItem(place - 1)->data(0, kRunPlaceRole).toInt() == place)
        return place;
    const int n = count();
    for (int i = 0; i < n; ++i)
        if (topLevelItem(i)->data(0, kRunPlaceRole).toInt() == place)
            return i + 1;
    return 0;
}

void FileListView::setEntryState(int position, const QIcon &icon, const QString &text)
{
    if (position < 1 || position > count())
        return;
    QTreeWidgetItem *item = topLevelItem(position - 1);
    item->setIcon(0, icon);
    item->setToolTip(0, text);
    item->setData(0, Qt::AccessibleDescriptionRole, text);
}

QString FileListView::entryState(int position) const
{
    if (position < 1 || position > count())
        return {};
    return topLevelItem(position - 1)->toolTip(0);
}

void FileListView::swapRunState(int a, int b)
{
    QTreeWidgetItem *first = topLevelItem(a - 1);
    QTreeWidgetItem *second = topLevelItem(b - 1);
    for (const int role : kRunRoles) {
        const QVariant kept = first->data(0, role);
        first->setData(0, role, second->data(0, role));
        second->setData(0, role, kept);
    }
}

int FileListView::selectedPosition() const
{
    const auto items = selectedItems();
    return items.isEmpty() ? 0 : indexOfTopLevelItem(items.front()) + 1;
}

void FileListView::selectEntry(int position)
{
    if (position >= 1 && position <= count())
        setCurrentItem(topLevelItem(position - 1));
}

void FileListView::ensureVisible(int position)
{
    if (position >= 1 && position <= count())
        scrollToItem(topLevelItem(position - 1));
}

int FileListView::entryAt(const QPoint &point) const
{
    // Outside the visible area the view would still name the entry scrolled there.
    if (!viewport()->rect().contains(point))
        return 0;
    auto *item = itemAt(point);
    return item ? indexOfTopLevelItem(item) + 1 : 0;
}

bool FileListView::isShown(int position) const
{
    if (position < 1 || position > count())
        return false;
    return viewport()->rect().contains(visualItemRect(topLevelItem(position - 1)).center());
}

void FileListView::removeSelected()
{
    if (count() == 0)
        return;
    if (isBusy()) {
        sayLocked();
        return;
    }
    const int position = selectedPosition();
    if (position == 0)
        return;
    // Never remove what the user cannot see: show it, and the next Delete removes it.
    if (!isShown(position)) {
        ensureVisible(position);
        return;
    }
    removeEntry(position);
}

int FileListView::dragItemPosition() const
{
    return m_dragItem.isValid() ? m_dragItem.row() + 1 : 0;
}

void FileListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete) {
        removeSelected();
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
    // The view does not scroll by itself (a drag scrolls on its own terms), so the keyboard
    // brings the entry it moved to into view.
    if (auto *item = currentItem())
        scrollToItem(item);
}

void FileListView::mousePressEvent(QMouseEvent *event)
{
    m_dragActive = true;
    // A press beside the entries keeps the selection, so that a double-click there removes
    // the selected entry, as one on an entry removes that entry.
    if (!itemAt(event->position().toPoint())) {
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        startDrag();
}

void FileListView::mouseMoveEvent(QMouseEvent *event)
{
    resetWindowPointer();
    if (!m_dragActive) {
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // No button held: the release went elsewhere (a box opened mid-press); the drag is over.
    if (event->buttons() == Qt::NoButton) {
        endDrag();
        QTreeWidget::mouseMoveEvent(event);
        return;
    }
    // While a button is held the moves belong to the reorder, which only the left button
    // drives; the view's own handling would drag the selection along.
    if (event->buttons() & Qt::LeftButton)
        dragStep(event->position().toPoint());
    event->accept();
}

void FileListView::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeWidget::mouseReleaseEvent(event);
    endDrag();
}

void FileListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the entry under the pointer: a double-click on empty space must not remove the
    // entry that happens to be selected.
    if (entryAt(event->position().toPoint()) != 0)
        removeSelected();
    event->accept();
}

bool FileListView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == header() && event->type() == QEvent::MouseMove)
        resetWindowPointer();
    return QTreeWidget::eventFilter(watched, event);
}

void FileListView::resetWindowPointer()
{
    // Leaving a button over the list takes its hand pointer away; the hourglass stays.
    if (m_pointer && !m_pointer->isBusy())
        m_pointer->setPointer(PointerCode::Default);
}

QCursor FileListView::dragCursor()
{
    if (!m_dragCursor) {
        QPixmap image;
        const QString file = ProgramFolder() + QStringLiteral("/drag.ico");
        if (QFile::exists(file) && image.load(file) && !image.isNull())
            m_dragCursor = QCursor(image);
        else
            m_dragCursor = QCursor(Qt::DragMoveCursor);
    }
    return *m_dragCursor;
}

void FileListView::endDrag()
{
    m_dragActive = false;
    viewport()->setCursor(Qt::ArrowCursor);
}

void FileListView::startDrag()
{
    viewport()->setCursor(dragCursor());
    auto *selected = currentItem();
    m_dragItem = selected ? QPersistentModelIndex(indexFromItem(selected)) : QPersistentModelIndex();
}

void FileListView::dragStep(const QPoint &point)
{
    const int hovered = entryAt(point);
    const int dragged = dragItemPosition();
    if (hovered == 0 || dragged == 0)
        return;
    const QString draggedText = entryText(dragged);
    const QString hoveredText = entryText(hovered);
    if (hoveredText == draggedText)
        return;
    // A swap, not a shift: the entries in between keep their places.
    setEntryText(dragged, hoveredText);
    setEntryText(hovered, draggedText);
    swapRunState(dragged, hovered);
    selectEntry(hovered);
    m_dragItem = QPersistentModelIndex(indexFromItem(topLevelItem(hovered - 1)));
    scrollAfterSwap(point, hovered);
}

void FileListView::scrollAfterSwap(const QPoint &point, int hovered)
{
    // One entry high bands at the top and bottom edges of the visible entries.
    const int band = visualItemRect(topLevelItem(hovered - 1)).height();
    if (point.y() < band && hovered >= 2)
        ensureVisible(hovered - 1);
    else if (point.y() >= viewport()->height() - band && hovered + 1 <= count())
        ensureVisible(hovered + 1);
}

bool FileListView::acceptsDrop(const QMimeData *data) const
{
    return m_prompt && data && data->hasUrls() && !ReadDroppedUrls(data->urls()).isEmpty();
}

void FileListView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsDrop(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FileListView::dropEvent(QDropEvent *event)
{
    if (!acceptsDrop(event->mimeData())) {
        event->ignore();
        return;
    }
    // The paths are taken now and walked once the drop has returned, so the program the items
    // came from is not kept waiting for a walk over a large tree.
    const DroppedItems items = ReadDroppedUrls(event->mimeData()->urls());
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        this,
        [this, items] {
            if (m_prompt)
                DropPaths(items, *m_prompt, [this](const QString &path) { addEntry(path); });
        },
        Qt::QueuedConnection);
}

} // namespace folivane
