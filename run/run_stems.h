#pragma once

#include <QHash>
#include <QString>

namespace folivane {

// The output stems that the documents of one run have written images under, so that a later
// document of the same run cannot replace or mix with an earlier one's pages.
class RunStems {
public:
    // The other document of this run that wrote images under this stem, or the empty text.
    QString earlierDocument(const QString &stem, const QString &documentPath) const;
    void recordWritten(const QString &stem, const QString &documentPath);

private:
    QHash<QString, QString> m_documentByStem; // both absolute and cleaned
};

} // namespace folivane
