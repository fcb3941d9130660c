#include "engine/source_links.h"

#include "engine/file_url.h"

#include <cctype>
#include <regex>

namespace folivane::engine {
namespace {

std::string Unescaped(const std::string &value)
{
    static const std::pair<const char *, const char *> entities[] = {
        {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string out;
    for (std::size_t i = 0; i < value.size();) {
        bool replaced = false;
        for (const auto &[entity, text] : entities)
            if (value.compare(i, std::char_traits<char>::length(entity), entity) == 0) {
                out += text;
                i += std::char_traits<char>::length(entity);
                replaced = true;
                break;
            }
        if (!replaced)
            out += value[i++];
    }
    return out;
}

bool HasScheme(const std::string &reference)
{
    static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*:)");
    // A single letter before the colon is a Windows drive, not a scheme.
    std::smatch m;
    return std::regex_search(reference, m, scheme) && m.length(0) > 2;
}

} // namespace

std::vector<std::string> OdfLoadedReferences(std::string_view xml)
{
    // Whatever namespace prefix the document chose: the element's local name decides.
    static const std::regex element(
        R"re(<(?:[\w.-]+:)?(?:background-image|fill-image|list-level-style-image)\b[^>]*?\b(?:[\w.-]+:)?href\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    std::vector<std::string> found;
    for (std::cregex_iterator it(xml.data(), xml.data() + xml.size(), element), end; it != end; ++it) {
        const std::string value = Unescaped((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
        if (!value.empty())
            found.push_back(value);
    }
    return found;
}

std::vector<std::string> RtfIncludedPictures(std::string_view rtf)
{
    // INCLUDEPICTURE "path" or INCLUDEPICTURE path, switches (\d, \* MERGEFORMAT) around it; a
    // backslash in the path is written twice.
    static const std::regex field(R"re(INCLUDEPICTURE\s+(?:\\\\?[*A-Za-z]+\s+)*(?:"([^"]*)"|([^\s"\\}]+)))re");
    std::vector<std::string> found;
    for (std::cregex_iterator it(rtf.data(), rtf.data() + rtf.size(), field), end; it != end; ++it) {
        std::string value = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
        value = std::regex_replace(value, std::regex(R"(\\\\)"), "\\");
        if (!value.empty())
            found.push_back(value);
    }
    return found;
}

std::string AbsoluteReference(const std::string &reference, const std::string &baseFolder)
{
    if (HasScheme(reference))
        return reference;
    if (!reference.empty() && reference.front() == '/')
        return FileUrl(reference);
    // Written as a URL path: its escapes stay as they are, the folder's own bytes are encoded.
    return FileUrl(baseFolder) + (baseFolder.empty() || baseFolder.back() != '/' ? "/" : "") + reference;
}

} // namespace folivane::engine
