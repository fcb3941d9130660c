// The printed PDF: see uno_pdf.h.

#include "engine/uno_pdf.h"

#include "engine/uno_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/XOutputStream.hpp>
#include <cppuhelper/implbase1.hxx>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {
namespace {

// Where LibreOffice writes the PDF: our memory, never a file.
class PdfSink : public cppu::WeakImplHelper1<css::io::XOutputStream> {
public:
    void SAL_CALL writeBytes(const Sequence<sal_Int8> &data) override
    {
        m_bytes.append(reinterpret_cast<const char *>(data.getConstArray()), static_cast<std::size_t>(data.getLength()));
    }
    void SAL_CALL flush() override {}
    void SAL_CALL closeOutput() override {}
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

css::beans::PropertyValue Property(const char *name, Any value)
{
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = std::move(value);
    return p;
}

} // namespace

std::string PrintedPdf(const Reference<css::text::XTextDocument> &document)
{
    auto *sink = new PdfSink;
    const Reference<css::io::XOutputStream> output(sink); // owns the sink
    try {
        Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
        // No FilterData: given any, the export takes its built-in defaults for everything not in
        // it instead of the stored settings (comments, for one, would be printed), so the
        // picture settings are stored in the engine's profile.
        Sequence<css::beans::PropertyValue> arguments(2);
        arguments.getArray()[0] = Property("FilterName", Any(rtl::OUString("writer_pdf_Export")));
        arguments.getArray()[1] = Property("OutputStream", Any(output));
        storable->storeToURL("private:stream", arguments);
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error("LibreOffice could not print the document to PDF (" + Utf8(e.Message) + ").");
    }
    std::string pdf = sink->take();
    if (pdf.empty())
        throw std::runtime_error("LibreOffice printed the document to an empty PDF.");
    return pdf;
}

} // namespace folivane::engine
