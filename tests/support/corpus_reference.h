#pragma once
// LibreOffice's own PDF export of the corpus, made on this machine by tests/reference.

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace folivane::testing {

// Page counts by corpus file name; empty when the reference was not made.
inline QHash<QString, int> ReferencePages()
{
    QHash<QString, int> pages;
    QFile f(QStringLiteral(FOLIVANE_REFERENCE_DIR "/pages.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return pages;
    while (!f.atEnd()) {
        const QStringList row = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
        if (row.size() == 2)
            pages.insert(row[0], row[1].toInt());
    }
    return pages;
}

} // namespace folivane::testing
