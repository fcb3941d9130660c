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
    // Whatever namespace prefix the document chose: the element's local name decides. The
    // expression only reads the elements found by a plain search: a large document is read once.
    static const std::regex element(
        R"re(^<(?:[\w.-]+:)?(?:background-image|fill-image|list-level-style-image)\b[^>]*?\b(?:[\w.-]+:)?href\s*=\s*(?:"([^"]*)"|'([^']*)'))re");
    std::vector<std::string> found;
    for (const std::string_view name : {"background-image", "fill-image", "list-level-style-image"}) {
        for (std::size_t at = xml.find(name); at != std::string_view::npos; at = xml.find(name, at + 1)) {
            const std::size_t open = xml.rfind('<', at);
            const std::size_t close = xml.find('>', at);
            if (open == std::string_view::npos || close == std::string_view::npos || at - open > 256 || close - open > 65536)
                continue;
            const std::string tag(xml.substr(open, close - open + 1));
            std::smatch m;
            if (!std::regex_search(tag, m, element))
                continue;
            const std::string value = Unescaped(m[1].matched ? m[1].str() : m[2].str());
            if (!value.empty())
                found.push_back(value);
        }
    }
    return found;
}

std::vector<std::string> RtfIncludedPictures(std::string_view rtf)
{
    // INCLUDEPICTURE "path" or INCLUDEPICTURE path, switches (\d, \* MERGEFORMAT) around it. A
    // backslash of the path is doubled in the field's code, and each again in RTF's text.
    static const std::regex field(R"re(^INCLUDEPICTURE\s+(?:\\\\?[*A-Za-z]+\s+)*(?:"([^"]*)"|([^\s"\\}]+)))re");
    constexpr std::string_view keyword = "INCLUDEPICTURE";
    constexpr std::size_t kLongestField = 4096;
    std::vector<std::string> found;
    for (std::size_t at = rtf.find(keyword); at != std::string_view::npos; at = rtf.find(keyword, at + 1)) {
        const std::string instruction(rtf.substr(at, kLongestField));
        std::smatch m;
        if (!std::regex_search(instruction, m, field))
            continue;
        std::string value = m[1].matched ? m[1].str() : m[2].str();
        static const std::regex doubled(R"(\\\\)");
        value = std::regex_replace(std::regex_replace(value, doubled, "\\"), doubled, "\\");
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
