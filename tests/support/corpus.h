#pragma once

#include <QFile>
#include <QHash>
#include <QString>
#include <QStringList>

namespace folivane::testing {

inline QString CorpusFile(const QString &name) { return QStringLiteral(FOLIVANE_CORPUS_DIR "/") + name; }

struct CorpusEntry {
    QString file;
    int loPages = 0;  // LibreOffice's own page count; 0 where it could not load the file
    bool badInput = false;
};

// The rows of corpus.tsv.
inline QList<CorpusEntry> CorpusEntries()
{
    QList<CorpusEntry> out;
    QFile f(CorpusFile(QStringLiteral("corpus.tsv")));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList header = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
    const auto fileCol = header.indexOf(QStringLiteral("file"));
    const auto pagesCol = header.indexOf(QStringLiteral("lo_pages"));
    const auto notesCol = header.indexOf(QStringLiteral("notes"));
    while (!f.atEnd()) {
        const QStringList row = QString::fromUtf8(f.readLine()).chopped(1).split(u'\t');
        if (row.size() <= std::max({fileCol, pagesCol, notesCol}))
            continue;
        out.push_back({row[fileCol], row[pagesCol].toInt(), row[notesCol].startsWith(QStringLiteral("BAD INPUT"))});
    }
    return out;
}

} // namespace folivane::testing

namespace folivane::testing {

// Page counts of LibreOffice's own PDF export of the corpus, made on this machine (tests/reference).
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

inline QString ReferencePdf(const QString &corpusName)
{
    return QStringLiteral(FOLIVANE_REFERENCE_DIR "/") + corpusName.left(corpusName.lastIndexOf(u'.')) + QStringLiteral(".pdf");
}

} // namespace folivane::testing
