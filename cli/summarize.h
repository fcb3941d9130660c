#pragma once

// One summary of the reports of several runs (--summarize): how many documents, pages and
// failures, the failures grouped by cause, and the slowest documents.

#include "cli/report.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace folivane {

class ReportSummary {
public:
    // One line of a report; false when it is not a report line. A document listed again (a run
    // resumed into its own report) counts by its latest line.
    bool add(const QByteArray &line);
    // Reads a whole report; false, with the reason in *why (naming the file), when it cannot be
    // read or its first line is not a report's. A line cut off by a killed run is skipped; other
    // lines that are not report lines are counted.
    bool addFile(const QString &file, QString *why);
    // The summary as it is printed, with the `slowest` slowest documents.
    QString text(int slowest = 10) const;

    qint64 badLines() const { return m_badLines; }

    // A failure's cause: its description with the document's name and the numbers taken out,
    // and its place, so that the same fault in different documents counts once.
    static QString CauseOf(const QString &failure, const QString &documentPath);
    // Every number as N, a hex code as 0xN.
    static QString MaskNumbers(const QString &text);

private:
    struct Document {
        bool ok = false;
        int pages = 0;
        qsizetype files = 0;
        double seconds = 0;
        QStringList causes;
        qint64 order = 0;
    };
    QHash<QString, Document> m_documents;
    qint64 m_lines = 0;
    qint64 m_files = 0;
    qint64 m_badLines = 0;
    qint64 m_cutOff = 0;
};

// folivane-cli --summarize REPORT...: prints the summary on standard output; 0, or 1 when a
// line was not a report line, 2 when a report cannot be read or is no report.
int RunSummarize(const QStringList &reports);

} // namespace folivane
