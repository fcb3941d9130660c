// A document's bytes, read once: see uno_source.h.

#include "engine/uno_source.h"

#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/io/SequenceInputStream.hpp>
#include <com/sun/star/io/XInputStream.hpp>

#include <algorithm>
#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;

namespace folivane::engine {

DocumentSource::DocumentSource(std::string fileUrl, const std::string &bytes)
    : m_url(std::move(fileUrl)), m_bytes(reinterpret_cast<const sal_Int8 *>(bytes.data()), static_cast<sal_Int32>(bytes.size()))
{
    // A Sequence's length is a sal_Int32, so a document larger than SAL_MAX_INT32 bytes is refused
    // with a sentence for the user.
    if (bytes.size() > static_cast<std::size_t>(SAL_MAX_INT32))
        throw std::runtime_error("The document is too large to be read.");
}

// Each call wraps the same bytes in a new input stream, so every load reads the document from its
// first byte.
Sequence<css::beans::PropertyValue> DocumentSource::arguments(const Reference<css::uno::XComponentContext> &context) const
{
    Sequence<css::beans::PropertyValue> args(1);
    args.getArray()[0].Name = "InputStream";
    try {
        args.getArray()[0].Value <<= css::io::SequenceInputStream::createStreamFromSequence(context, m_bytes);
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not read the document from memory", Utf8(e.Message)));
    }
    return args;
}

Sequence<css::beans::PropertyValue> Joined(const Sequence<css::beans::PropertyValue> &a, const Sequence<css::beans::PropertyValue> &b)
{
    Sequence<css::beans::PropertyValue> all(a.getLength() + b.getLength());
    // The inner copy writes a and returns where it ended, and the outer copy writes b from there.
    // With a of length 1 and b of length 2, a takes slot 0 and b takes slots 1 and 2.
    std::copy(b.begin(), b.end(), std::copy(a.begin(), a.end(), all.getArray()));
    return all;
}

} // namespace folivane::engine
