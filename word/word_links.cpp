// The document's linked pictures that the engine left out, as the page export asks for them.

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

} // namespace folivane::word
