/*
 * Parses the typed extension answer into a list without repeats, and renders that list as stored
 * text, as a folder-search pattern and as a phrase for messages.
 */
#include "filelist/extension_answer.h"

#include <QRegularExpression>

namespace folivane {

QString ExtensionAnswer::text() const { return extensions.join(QStringLiteral(", ")); }

QString ExtensionAnswer::pattern() const
{
    QStringList patterns;
    for (const QString &extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(u';');
}

QString ExtensionAnswer::described() const
{
    if (extensions.size() < 2)
        return extensions.join(QString());
    // Three extensions "doc", "odt", "txt" give "doc, odt or txt"; an empty list gives an empty
    // string.
    return extensions.mid(0, extensions.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" or ")
        + extensions.last();
}

std::optional<ExtensionAnswer> ReadExtensionAnswer(const QString &answer)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    ExtensionAnswer read;
    // Each part loses one leading "*." and then any dots, so "*.docx", ".docx" and "docx" all
    // become "docx", while "*" stays "*".
    for (QString part : answer.split(separators, Qt::SkipEmptyParts)) {
        if (part.startsWith(QStringLiteral("*.")))
            part.remove(0, 2);
        while (part.startsWith(u'.'))
            part.remove(0, 1);
        if (part.isEmpty() || part.contains(u'/') || part.contains(QChar(0)))
            return std::nullopt;
        // Letters are matched without regard to case, so DOC and doc are one extension.
        bool known = false;
        for (const QString &earlier : std::as_const(read.extensions))
            known = known || earlier.compare(part, Qt::CaseInsensitive) == 0;
        // The first spelling wins: ".DOC, doc" keeps only "DOC".
        if (!known)
            read.extensions << part;
    }
    if (read.extensions.isEmpty())
        return std::nullopt;
    return read;
}

} // namespace folivane
