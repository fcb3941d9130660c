#pragma once
// The optional test corpus: real documents beside corpus.tsv, which lists each file with
// LibreOffice's page count (lo_pages) and notes ("BAD INPUT ..." for deliberately broken files).
// scripts/lib/corpus.sh reads the same list for scripts. Tests that need the corpus use
// FOLIVANE_CORPUS_TEST_MAIN (with <QTest> included) in place of QTEST_GUILESS_MAIN, so that
// without the corpus CTest reports them as skipped.

#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>

namespace folivane::testing {

// $FOLIVANE_CORPUS_DIR when set, else the folder the build was configured with.
inline QString CorpusDir()
{
    return qEnvironmentVariable("FOLIVANE_CORPUS_DIR", QStringLiteral(FOLIVANE_CORPUS_DIR));
}

inline QString CorpusFile(const QString &name) { return CorpusDir() + u'/' + name; }

inline bool CorpusPresent(const QString &dir = CorpusDir()) { return QFile::exists(dir + QStringLiteral("/corpus.tsv")); }

struct CorpusEntry {
    QString file;
    int loPages = 0;  // LibreOffice's own page count; 0 where it could not load the file
    bool badInput = false;
    // A document LibreOffice can open that is not deliberately broken.
    bool convertible() const { return loPages > 0 && !badInput; }
};

// The rows of DIR/corpus.tsv; none when it cannot be read.
inline QList<CorpusEntry> CorpusEntries(const QString &dir = CorpusDir())
{
    QList<CorpusEntry> out;
    QFile f(dir + QStringLiteral("/corpus.tsv"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    const QStringList header = QString::fromUtf8(f.readLine()).trimmed().split(u'\t');
    const auto fileCol = header.indexOf(QStringLiteral("file"));
    const auto pagesCol = header.indexOf(QStringLiteral("lo_pages"));
    const auto notesCol = header.indexOf(QStringLiteral("notes"));
    if (fileCol < 0 || pagesCol < 0 || notesCol < 0)
        return out;
    while (!f.atEnd()) {
        QString line = QString::fromUtf8(f.readLine());
        if (line.endsWith(u'\n'))
            line.chop(1);
        const QStringList row = line.split(u'\t');
        if (row.size() <= std::max({fileCol, pagesCol, notesCol}))
            continue;
        out.push_back({row[fileCol], row[pagesCol].toInt(), row[notesCol].startsWith(QStringLiteral("BAD INPUT"))});
    }
    return out;
}

// The exit status CTest reports as "Skipped" (the tests' SKIP_RETURN_CODE).
constexpr int kSkippedExitCode = 77;

// Without the corpus, says which folder is missing and returns the skip status; otherwise -1.
inline int SkipWithoutCorpus()
{
    if (CorpusPresent())
        return -1;
    std::printf("SKIPPED: the corpus folder %s is missing (no corpus.tsv there); set FOLIVANE_CORPUS_DIR to run "
                "these tests.\n",
                qPrintable(CorpusDir()));
    return kSkippedExitCode;
}

} // namespace folivane::testing

#define FOLIVANE_CORPUS_TEST_MAIN(TestObject)                                                                  \
    QTEST_MAIN_WRAPPER(TestObject,                                                                             \
                       if (const int skipped = folivane::testing::SkipWithoutCorpus(); skipped >= 0) return skipped; \
                       QTEST_QAPP_SETUP(QCoreApplication))
