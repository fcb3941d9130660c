// Links in the document's own text: see uno_source_links.h.

#include "engine/uno_source_links.h"

#include "engine/file_url.h"
#include "engine/link_rules.h"
#include "engine/source_links.h"
#include "engine/uno_text.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

namespace folivane::engine {
namespace {

// The text read for links: enough for any document's styles and body but a bomb's.
constexpr std::size_t kMostRead = 64u * 1024 * 1024;

// The file's first n bytes, or all of a smaller one: only what is there is ever allocated.
std::string Head(const std::string &path, std::size_t n)
{
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    std::string text(ec ? 0 : std::min<std::size_t>(n, size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

std::string Member(const Reference<css::container::XNameAccess> &package, const char *name)
{
    std::string text;
    try {
        if (!package->hasByName(rtl::OUString::createFromAscii(name)))
            return text;
        Reference<css::io::XInputStream> in(package->getByName(rtl::OUString::createFromAscii(name)), UNO_QUERY);
        Sequence<sal_Int8> chunk;
        while (in.is() && text.size() < kMostRead && in->readBytes(chunk, 1 << 20) > 0)
            text.append(reinterpret_cast<const char *>(chunk.getConstArray()), static_cast<std::size_t>(chunk.getLength()));
    } catch (const css::uno::Exception &) {
        // A part that cannot be read was not loaded either.
    }
    return text;
}

// content.xml and styles.xml of a zipped ODF document; nothing for another package (.docx).
std::string PackageText(const Reference<css::uno::XComponentContext> &context, const std::string &path)
{
    Reference<css::container::XNameAccess> package;
    try {
        Sequence<Any> arguments(1);
        arguments.getArray()[0] <<= U(FileUrl(path));
        package.set(context->getServiceManager()->createInstanceWithArgumentsAndContext("com.sun.star.packages.zip.ZipFileAccess",
                                                                                         arguments, context),
                    UNO_QUERY);
    } catch (const css::uno::Exception &) {
        return {};
    }
    return package.is() ? Member(package, "content.xml") + Member(package, "styles.xml") : std::string();
}

} // namespace

std::vector<std::string> SourceLinksLeftOut(const Reference<css::uno::XComponentContext> &context, const std::string &documentPath,
                                            bool followLocal)
{
    // The kind is told by the first bytes; only a document that is text is read as a whole.
    const std::string magic = Head(documentPath, 5);
    std::vector<std::string> references;
    // A zipped ODF document's relative links start from the package, as from a folder.
    std::string base = std::filesystem::path(documentPath).parent_path().string();
    if (magic.rfind("PK\x03\x04", 0) == 0) {
        references = OdfLoadedReferences(PackageText(context, documentPath));
        base = documentPath;
    } else if (magic == "{\\rtf") {
        references = RtfIncludedPictures(Head(documentPath, kMostRead));
    } else if (magic.rfind("<", 0) == 0 || magic.rfind("\xEF\xBB\xBF", 0) == 0) {
        references = OdfLoadedReferences(Head(documentPath, kMostRead));
    }
    std::vector<std::string> leftOut;
    for (const std::string &reference : references) {
        const std::string url = AbsoluteReference(reference, base);
        if (!JudgeLink(url, documentPath, followLocal).load && std::find(leftOut.begin(), leftOut.end(), url) == leftOut.end())
            leftOut.push_back(url);
    }
    return leftOut;
}

} // namespace folivane::engine
