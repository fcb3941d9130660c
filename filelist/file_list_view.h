#pragma once

#include <QString>
#include <QTreeWidget>

namespace folivane {

// ListView1: the one list of documents to convert. Entries hold only their full path;
// positions are 1-based; unsorted; duplicates allowed.
class FileListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit FileListView(QWidget *parent = nullptr);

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
    int entryAt(const QPoint &point) const; // 0 when none
};

} // namespace folivane
