// The printed PDF: see uno_pdf.h.

#include "engine/uno_pdf.h"

#include "engine/uno_configuration.h"
#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/XOutputStream.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/view/XRenderable.hpp>
#include <cppuhelper/implbase1.hxx>

#include <stdexcept>
#include <vector>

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
    // Each chunk LibreOffice writes is appended to m_bytes in call order.
    void SAL_CALL writeBytes(const Sequence<sal_Int8> &data) override
    {
        m_bytes.append(reinterpret_cast<const char *>(data.getConstArray()), static_cast<std::size_t>(data.getLength()));
    }
    // Everything is already in m_bytes, so flush and closeOutput have nothing to do.
    void SAL_CALL flush() override {}
    void SAL_CALL closeOutput() override {}
    // Moves the bytes out rather than copying them.
    std::string take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

// name goes through createFromAscii, so it must be ASCII.
css::beans::PropertyValue Property(const char *name, Any value)
{
    css::beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = std::move(value);
    return p;
}

// The export settings as stored in the profile, every one of them: given FilterData, the export
// takes its built-in defaults for whatever is not in it (comments, for one, would be printed).
std::vector<css::beans::PropertyValue> StoredExportSettings(const Reference<css::uno::XComponentContext> &context)
{
    // Each element's name and value are copied exactly as stored.
    Reference<css::container::XNameAccess> settings(ConfigurationNode(context, "/org.openoffice.Office.Common/Filter/PDF/Export", false),
                                                    UNO_QUERY_THROW);
    std::vector<css::beans::PropertyValue> all;
    for (const rtl::OUString &name : settings->getElementNames()) {
        css::beans::PropertyValue p;
        p.Name = name;
        p.Value = settings->getByName(name);
        all.push_back(std::move(p));
    }
    return all;
}

} // namespace

std::string PrintedPdf(const Reference<css::uno::XComponentContext> &context, const Reference<css::text::XTextDocument> &document,
                       const std::string &pageRange)
{
    // The raw pointer is kept so take() can be called after the export; output holds the reference
    // that keeps the sink alive until the function returns.
    auto *sink = new PdfSink;
    const Reference<css::io::XOutputStream> output(sink); // owns the sink
    try {
        Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
        std::vector<css::beans::PropertyValue> settings = StoredExportSettings(context);
        // pageRange goes through createFromAscii; the expected form, such as "1-3,7", is ASCII.
        settings.push_back(Property("PageRange", Any(rtl::OUString::createFromAscii(pageRange.c_str()))));
        Sequence<css::beans::PropertyValue> arguments(3);
        arguments.getArray()[0] = Property("FilterName", Any(rtl::OUString("writer_pdf_Export")));
        arguments.getArray()[1] = Property("OutputStream", Any(output));
        arguments.getArray()[2] = Property("FilterData", Any(Sequence<css::beans::PropertyValue>(settings.data(), static_cast<sal_Int32>(settings.size()))));
        // "private:stream" together with OutputStream sends the export into the sink instead of a
        // file.
        storable->storeToURL("private:stream", arguments);
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not print the document to PDF", Utf8(e.Message)));
    }
    std::string pdf = sink->take();
    // An export that raised no error but wrote no bytes still counts as a failure.
    if (pdf.empty())
        throw std::runtime_error("LibreOffice printed the document to an empty PDF.");
    return pdf;
}

int PrintedPageCount(const Reference<css::uno::XComponentContext> &context, const Reference<css::text::XTextDocument> &document)
{
    try {
        // The count the PDF export itself takes, with the same options: a walk of the view cursor
        // stops at the end of the body and misses the pages LibreOffice lays endnotes out on.
        Reference<css::view::XRenderable> renderable(document, UNO_QUERY_THROW);
        std::vector<css::beans::PropertyValue> options;
        // Of the stored settings, only these three are passed on; the rest are left out of the
        // count.
        for (css::beans::PropertyValue &setting : StoredExportSettings(context))
            if (setting.Name == "IsSkipEmptyPages" || setting.Name == "ExportPlaceholders" || setting.Name == "ExportNotesInMargin")
                options.push_back(std::move(setting));
        // These three are fixed here rather than taken from the profile.
        options.push_back(Property("ExportNotesPages", Any(false)));
        options.push_back(Property("IsFirstPage", Any(true)));
        options.push_back(Property("IsLastPage", Any(false)));
        const Reference<css::frame::XModel> model(document, UNO_QUERY_THROW);
        const sal_Int32 pages = renderable->getRendererCount(
            Any(model), Sequence<css::beans::PropertyValue>(options.data(), static_cast<sal_Int32>(options.size())));
        // A count of zero or below is reported as -1.
        return pages > 0 ? static_cast<int>(pages) : -1;
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not lay out the document", Utf8(e.Message)));
    }
}

} // namespace folivane::engine
