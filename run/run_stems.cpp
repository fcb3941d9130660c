#include "run/run_stems.h"

#include "common/paths.h"

#include <QDir>

namespace folivane {

namespace {

// One spelling per file: "out//a", "out/./a" and a relative "a" taken in "out" are the same.
QString Key(const QString &path) { return QDir::cleanPath(AbsolutePath(path)); }

} // namespace

QString RunStems::earlierDocument(const QString &stem, const QString &documentPath) const
{
    const QString earlier = m_documentByStem.value(Key(stem));
    return earlier == Key(documentPath) ? QString() : earlier; // a repeated entry may convert again
}

void RunStems::recordWritten(const QString &stem, const QString &documentPath)
{
    m_documentByStem.insert(Key(stem), Key(documentPath));
}

} // namespace folivane
