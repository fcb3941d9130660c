#include "engine/uno_print.h"

#include "engine/uno_source.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {

HiddenDocument::HiddenDocument(const Reference<css::uno::XComponentContext> &context, const std::string &fileUrl,
                               const Sequence<css::beans::PropertyValue> &source)
{
    try {
        Reference<css::frame::XComponentLoader> loader(css::frame::Desktop::create(context), UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> args(1);
        args.getArray()[0].Name = "Hidden";
        args.getArray()[0].Value <<= true;
        m_component = loader->loadComponentFromURL(U(fileUrl), "_blank", 0, Joined(args, source));
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error("LibreOffice could not open the document to print it (" + Utf8(e.Message) + ").");
    }
    m_document.set(m_component, UNO_QUERY);
    if (!m_document.is()) {
        close();
        throw std::runtime_error("LibreOffice did not open the file as a text document.");
    }
}

HiddenDocument::~HiddenDocument() { close(); }

void HiddenDocument::close()
{
    try {
        Reference<css::util::XCloseable> closeable(m_component, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (m_component.is())
            m_component->dispose();
    } catch (const css::uno::Exception &) {
        // Refused only while something still uses the document: it goes with the office.
    }
    m_document.clear();
    m_component.clear();
}

} // namespace folivane::engine
