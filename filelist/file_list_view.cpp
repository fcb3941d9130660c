#include "filelist/file_list_view.h"

#include "common/failure.h"

namespace folivane {

FileListView::FileListView(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("ListView1"));
    setRootIsDecorated(false);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setColumnCount(0);
    setHeaderHidden(false);
}

void FileListView::addEntry(const QString &path)
{
    auto *item = new QTreeWidgetItem(this);
    item->setText(0, path);
}

int FileListView::count() const { return topLevelItemCount(); }

bool FileListView::ListContainsText(const QString &text) const
{
    const int n = count();
    bool found = false;
    for (int i = 0; i < n; ++i)
        found = (topLevelItem(i)->text(0) == text) || found;
    return found;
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
    auto *item = itemAt(point);
    return item ? indexOfTopLevelItem(item) + 1 : 0;
}

} // namespace folivane
