#pragma once

#include <QString>
#include <QStringList>

namespace folivane {

// The extensions of the documents the engine reads, the Word formats first.
inline constexpr const char *kDocumentExtensions[] = {"doc", "docx", "docm", "dot",  "dotx", "dotm", "odt",
                                                      "ott", "fodt", "rtf",  "sxw",  "wpd",  "wps"};

// Those extensions as a ListFolderFiles pattern: "*.doc;*.docx;...".
inline QString DocumentPattern()
{
    QStringList patterns;
    for (const char *extension : kDocumentExtensions)
        patterns << QStringLiteral("*.") + QString::fromLatin1(extension);
    return patterns.join(u';');
}

} // namespace folivane
