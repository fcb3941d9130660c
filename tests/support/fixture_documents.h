#pragma once
// The tests' own documents, made by tests/fixtures/make-fixtures.sh and kept in the repository:
// documents/ (with their page counts in pages.tsv) and bad-inputs/.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

namespace folivane::testing {

inline QString FixtureDocument(const QString &name) { return QStringLiteral(FOLIVANE_FIXTURES_DIR "/documents/") + name; }

inline QString BadInput(const QString &name) { return QStringLiteral(FOLIVANE_FIXTURES_DIR "/bad-inputs/") + name; }

struct FixturePages {
    QString name;
    int pages = 0;           // as LibreOffice's PDF export prints the document
    int unindentedPages = 0; // the same once its negative paragraph indents are set to 0
};

// The rows of pages.tsv.
inline QList<FixturePages> FixturePageCounts()
{
    QList<FixturePages> out;
    QFile f(QStringLiteral(FOLIVANE_FIXTURES_DIR "/pages.tsv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    f.readLine(); // header
    while (!f.atEnd()) {
        const QStringList row = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
        if (row.size() == 3)
            out.push_back({row[0], row[1].toInt(), row[2].toInt()});
    }
    return out;
}

// The printed page count of one document; 0 when pages.tsv does not list it.
inline int FixturePageCount(const QString &name)
{
    for (const FixturePages &row : FixturePageCounts())
        if (row.name == name)
            return row.pages;
    return 0;
}

} // namespace folivane::testing
