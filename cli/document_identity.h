#pragma once

#include <QString>

namespace folivane {

// What tells one version of a document from another, for the report and for resuming.
struct DocumentIdentity {
    qint64 size = -1;  // -1: the file cannot be read
    QString modified;  // UTC, ISO 8601 with milliseconds
    QString sha256;    // hex; empty unless asked for
};

DocumentIdentity IdentifyDocument(const QString &path, bool withDigest);

// Whether the file at path is still the version recorded: same size and modification time, or
// the same size and contents when only the time moved (a copy, a checkout).
bool SameDocument(const QString &path, const DocumentIdentity &recorded);

} // namespace folivane
