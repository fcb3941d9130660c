// What the engine said of the open document that is not a failure (linked pictures left out, a
// read warning), as the page export asks for it.

#include "word/word.h"
#include "word/word_session.h"

namespace folivane::word {

QStringList WordDocument::LinksLeftOut() const
{
    QStringList links;
    if (m_session)
        for (const std::string &link : m_session->linksLeftOut)
            links << QString::fromStdString(link);
    return links;
}

QString WordDocument::ReadWarning() const
{
    return m_session ? QString::fromStdString(m_session->readWarning) : QString();
}

} // namespace folivane::word
