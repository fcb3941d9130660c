#pragma once
// LibreOffice's own PDF export of the corpus, made on this machine by tests/reference.

#include <QFile>
#include <QHash>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace folivane::testing {

// The rows of pages.tsv: corpus file name, page count, first page's size in points ("WxH").
inline QList<QStringList> ReferenceRows()
{
    QList<QStringList> rows;
    QFile f(QStringLiteral(FOLIVANE_REFERENCE_DIR "/pages.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return rows;
    while (!f.atEnd()) {
        const QStringList row = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
        if (row.size() == 3)
            rows << row;
    }
    return rows;
}

// Page counts by corpus file name; empty when the reference was not made.
inline QHash<QString, int> ReferencePages()
{
    QHash<QString, int> pages;
    for (const QStringList &row : ReferenceRows())
        pages.insert(row[0], row[1].toInt());
    return pages;
}

// The first page's size in points by corpus file name, as LibreOffice's own PDF export has it.
inline QHash<QString, QSizeF> ReferenceFirstPageSizes()
{
    QHash<QString, QSizeF> sizes;
    for (const QStringList &row : ReferenceRows())
        sizes.insert(row[0], QSizeF(row[2].section(u'x', 0, 0).toDouble(), row[2].section(u'x', 1, 1).toDouble()));
    return sizes;
}

// LibreOffice's own PDF of a corpus document.
inline QString ReferencePdf(const QString &corpusName)
{
    return QStringLiteral(FOLIVANE_REFERENCE_DIR "/") + corpusName.left(corpusName.lastIndexOf(u'.')) + QStringLiteral(".pdf");
}

} // namespace folivane::testing
