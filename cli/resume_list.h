#pragma once

#include "cli/path_digest.h"

#include <QString>

#include <unordered_set>

namespace folivane {

// The documents an earlier report lists as converted whose page images are all still there: a
// batch that was stopped goes on with the rest. A document's latest line in the report decides.
class ResumeList {
public:
    // False, with the reason in *why, when the file cannot be read or a line is not a report line.
    // A last line without its newline is ignored: the run that wrote it was stopped mid-line.
    bool read(const QString &file, QString *why);
    bool done(const QString &key) const;
    std::size_t size() const { return m_done.size(); }

private:
    std::unordered_set<PathDigest, PathDigest::Hash> m_done; // of the cleaned absolute paths
};

} // namespace folivane
