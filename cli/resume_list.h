#pragma once

#include "common/path_digest.h"

#include <QString>

#include <unordered_set>
#include <utility>

namespace folivane {

struct DocumentRecord;

// What this run would write for a document: a record counts as done only when it wrote the same.
struct ResumeExpectation {
    bool checked = false; // false: any record of a converted document with its images counts
    bool beside = false;
    QString outputFolder; // absolute
    QString range;        // the pages asked for, as a report's "range"
    int dpi = 0;
    QString box;          // as a report's "box"
    QString render = QStringLiteral("auto"); // as a report's "render"
    bool followLinks = false;
};

// The documents an earlier report lists as converted whose page images are all still there: a
// batch that was stopped goes on with the rest. A document's latest line for this run's output
// place, pages and resolution decides, and counts only when the document has not changed since.
class ResumeList {
public:
    explicit ResumeList(ResumeExpectation expected = {}) : m_expected(std::move(expected)) {}
    // False, with the reason in *why, when the file cannot be read or a line is not a report line.
    // A line that a stopped run or a full disk cut short is skipped and counted.
    bool read(const QString &file, QString *why);
    bool done(const QString &key) const;
    std::size_t size() const { return m_done.size(); }
    int cutLines() const { return m_cutLines; }

private:
    bool sameWork(const DocumentRecord &record) const;

    ResumeExpectation m_expected;
    std::unordered_set<PathDigest, PathDigest::Hash> m_done; // of the cleaned absolute paths
    int m_cutLines = 0;
};

} // namespace folivane
