// The worker's in-process UNO side: see uno_bridge.h.

#include "engine/uno_bridge.h"

#include "engine/load_errors.h"
#include "engine/office_symbol.h"
#include "engine/uno_print.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XMultiPropertySet.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextRange.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/view/DocumentZoomType.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>


#include <cmath>
#include <map>
#include <memory>
#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {
namespace {

constexpr double kHundredthMmPerPoint = 2540.0 / 72.0;

rtl::OUString IndentProperty(bool right) { return right ? rtl::OUString("ParaRightMargin") : rtl::OUString("ParaLeftMargin"); }

// What printing does not show, turned off in the view (names of Writer's view settings).
constexpr const char *kNonPrintingViewSettings[] = {
    "ShowTextBoundaries", "ShowTableBoundaries", "ShowTextFieldBackground", "ShowIndexMarkBackground",
    "ShowFootnoteBackground", "ShowParaBreaks", "ShowSoftHyphens", "ShowSpaces", "ShowProtectedSpaces",
    "ShowTabstops", "ShowBreaks", "ShowFieldCommands", "ShowAnnotations", "ShowChangesInMargin",
    "ShowOnlineLayout", "IsRasterVisible",
};

void HideNonPrinting(const Reference<css::beans::XPropertySet> &viewSettings)
{
    Reference<css::beans::XPropertySetInfo> info = viewSettings->getPropertySetInfo();
    for (const char *name : kNonPrintingViewSettings) {
        const rtl::OUString n = rtl::OUString::createFromAscii(name);
        if (info->hasPropertyByName(n)) {
            try {
                viewSettings->setPropertyValue(n, Any(false));
            } catch (const css::uno::Exception &) {
                // A setting this version does not allow changing: what it shows stays.
            }
        }
    }
}

struct Paragraph {
    Reference<css::beans::XPropertySet> props;
    Reference<css::text::XTextRange> range;
    int firstPage = 0; // 0: not known yet
    int lastPage = 0;
};

// Paragraphs of a text in order; a table contributes the paragraphs of its cells, row by row.
void Collect(const Reference<css::text::XText> &text, std::vector<Paragraph> &into)
{
    Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY_THROW);
    Reference<css::container::XEnumeration> e = access->createEnumeration();
    while (e->hasMoreElements()) {
        Any element = e->nextElement();
        Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
        if (!info.is())
            continue;
        if (info->supportsService("com.sun.star.text.Paragraph")) {
            Paragraph p;
            p.props.set(element, UNO_QUERY_THROW);
            p.range.set(element, UNO_QUERY_THROW);
            into.push_back(std::move(p));
        } else if (info->supportsService("com.sun.star.text.TextTable")) {
            Reference<css::text::XTextTable> table(element, UNO_QUERY_THROW);
            for (const auto &name : table->getCellNames()) {
                Reference<css::text::XText> cell(table->getCellByName(name), UNO_QUERY);
                if (cell.is())
                    Collect(cell, into);
            }
        }
    }
}

class Bridge final : public UnoBridge {
public:
    explicit Bridge(Reference<css::uno::XComponentContext> context) : m_context(std::move(context)) {}

    DetectedType detectType(const std::string &fileUrl) override
    {
        DetectedType result;
        try {
            auto factory = m_context->getServiceManager();
            Reference<css::document::XTypeDetection> detection(
                factory->createInstanceWithContext("com.sun.star.document.TypeDetection", m_context), UNO_QUERY_THROW);
            Sequence<css::beans::PropertyValue> descriptor(1);
            descriptor.getArray()[0].Name = "URL";
            descriptor.getArray()[0].Value <<= U(fileUrl);
            const rtl::OUString type = detection->queryTypeByDescriptor(descriptor, true);
            if (type.isEmpty())
                return result;
            result.recognized = true;
            result.typeName = Utf8(type);
            Reference<css::container::XNameAccess> types(detection, UNO_QUERY_THROW);
            rtl::OUString filter;
            Sequence<css::beans::PropertyValue> typeProps;
            if (types->getByName(type) >>= typeProps) {
                for (const auto &p : typeProps) {
                    rtl::OUString v;
                    if (p.Name == "PreferredFilter" && (p.Value >>= v))
                        filter = v;
                    else if (p.Name == "UIName" && (p.Value >>= v))
                        result.uiName = Utf8(v);
                }
            }
            // The descriptor may name the filter that deep detection settled on.
            for (const auto &p : std::as_const(descriptor)) {
                rtl::OUString v;
                if (p.Name == "FilterName" && (p.Value >>= v) && !v.isEmpty())
                    filter = v;
            }
            if (!filter.isEmpty()) {
                Reference<css::container::XNameAccess> filters(
                    factory->createInstanceWithContext("com.sun.star.document.FilterFactory", m_context), UNO_QUERY_THROW);
                Sequence<css::beans::PropertyValue> filterProps;
                if (filters->hasByName(filter) && (filters->getByName(filter) >>= filterProps)) {
                    for (const auto &p : filterProps) {
                        rtl::OUString v;
                        if (p.Name == "DocumentService" && (p.Value >>= v))
                            result.documentService = Utf8(v);
                    }
                }
            }
            result.plainText = type == "generic_Text" || type == "writer_Text" || type.startsWith("writer_Text_encoded");
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not examine the file (" + Utf8(e.Message) + ").");
        }
        return result;
    }

    void attach() override
    {
        detach();
        Reference<css::text::XTextDocument> found;
        try {
            Reference<css::frame::XDesktop2> desktop = css::frame::Desktop::create(m_context);
            Reference<css::container::XEnumerationAccess> components(desktop->getComponents(), UNO_QUERY_THROW);
            Reference<css::container::XEnumeration> e = components->createEnumeration();
            while (e->hasMoreElements()) {
                Reference<css::text::XTextDocument> doc(e->nextElement(), UNO_QUERY);
                if (doc.is())
                    found = doc; // the worker holds one document at a time
            }
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not prepare the document (" + Utf8(e.Message) + ").");
        }
        if (!found.is())
            throw std::runtime_error("LibreOffice did not open the file as a text document.");
        bind(found, true);
    }

    bool openHidden(const std::string &fileUrl) override
    {
        detach();
        try {
            m_hidden = std::make_unique<HiddenDocument>(m_context, fileUrl);
            m_hiddenLaidOut = false;
            bind(m_hidden->document(), false);
        } catch (const LoadRefused &) {
            detach();
            throw; // no other route may make pages of what LibreOffice could not read
        } catch (const std::runtime_error &) {
            detach();
            return false;
        }
        return true;
    }

    void detach() override
    {
        m_paragraphs.clear();
        m_indents.clear();
        m_indentsKnown = false;
        m_pagesKnown = false;
        m_indentChanges.clear();
        m_pageCursor.clear();
        m_viewCursor.clear();
        m_viewSettings.clear();
        m_controller.clear();
        m_document.clear();
        m_hidden.reset();
    }

    int repaginate() override
    {
        requireDocument();
        m_hiddenLaidOut = true;
        try {
            m_pageCursor->jumpToLastPage();
            const int pages = m_pageCursor->getPage();
            m_pageCursor->jumpToFirstPage();
            m_pageCursor->jumpToStartOfPage();
            return pages;
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not lay out the document (" + Utf8(e.Message) + ").");
        }
    }

    std::vector<std::pair<double, double>> paragraphs() override
    {
        requireDocument();
        // Indents change only through setIndent, which keeps this list current: the page export
        // walks every paragraph on every page, and reading them all again each time is costly.
        if (m_indentsKnown)
            return m_indents;
        try {
            if (m_paragraphs.empty())
                Collect(m_document->getText(), m_paragraphs);
            m_indents.reserve(m_paragraphs.size());
            Sequence<rtl::OUString> names(2);
            names.getArray()[0] = IndentProperty(false);
            names.getArray()[1] = IndentProperty(true);
            for (const auto &p : m_paragraphs) {
                sal_Int32 left = 0, right = 0;
                // Both in one call: a paragraph's property lookup costs more than the values.
                Reference<css::beans::XMultiPropertySet> both(p.props, UNO_QUERY);
                if (both.is()) {
                    const Sequence<Any> values = both->getPropertyValues(names);
                    values[0] >>= left;
                    values[1] >>= right;
                } else {
                    p.props->getPropertyValue(IndentProperty(false)) >>= left;
                    p.props->getPropertyValue(IndentProperty(true)) >>= right;
                }
                m_indents.emplace_back(left / kHundredthMmPerPoint, right / kHundredthMmPerPoint);
            }
            m_indentsKnown = true;
        } catch (const css::uno::Exception &e) {
            m_indents.clear();
            throw std::runtime_error("LibreOffice could not list the document's paragraphs (" + Utf8(e.Message) + ").");
        }
        return m_indents;
    }

    void setIndent(int paragraph, bool right, double points) override
    {
        requireDocument();
        if (m_paragraphs.empty())
            paragraphs();
        if (paragraph < 0 || paragraph >= static_cast<int>(m_paragraphs.size()))
            throw std::runtime_error("The document has no paragraph number " + std::to_string(paragraph + 1) + ".");
        try {
            const sal_Int32 value = static_cast<sal_Int32>(std::lround(points * kHundredthMmPerPoint));
            auto &props = m_paragraphs[paragraph].props;
            props->setPropertyValue(IndentProperty(right), Any(value));
            m_indentChanges[{paragraph, right}] = value;
            if (m_indentsKnown) {
                sal_Int32 stored = value; // what the document keeps, after its own rounding
                props->getPropertyValue(IndentProperty(right)) >>= stored;
                auto &cached = m_indents[static_cast<std::size_t>(paragraph)];
                (right ? cached.second : cached.first) = stored / kHundredthMmPerPoint;
            }
            m_pagesKnown = false; // the layout moves
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not change the paragraph's indent (" + Utf8(e.Message) + ").");
        }
    }

    int pageFit() override
    {
        requireDocument();
        try {
            sal_Int16 type = css::view::DocumentZoomType::BY_VALUE;
            m_viewSettings->getPropertyValue("ZoomType") >>= type;
            switch (type) {
            case css::view::DocumentZoomType::ENTIRE_PAGE: return 1; // full page
            case css::view::DocumentZoomType::OPTIMAL:
            case css::view::DocumentZoomType::PAGE_WIDTH:
            case css::view::DocumentZoomType::PAGE_WIDTH_EXACT: return 2; // best fit
            default: return 0; // none
            }
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not read the view's zoom (" + Utf8(e.Message) + ").");
        }
    }

    void setPageFit(int value) override
    {
        requireDocument();
        sal_Int16 type = css::view::DocumentZoomType::BY_VALUE;
        if (value == 1)
            type = css::view::DocumentZoomType::ENTIRE_PAGE;
        else if (value == 2)
            type = css::view::DocumentZoomType::PAGE_WIDTH;
        else if (value != 0)
            throw std::runtime_error("The page fit " + std::to_string(value) + " is not a known value.");
        try {
            m_viewSettings->setPropertyValue("ZoomType", Any(type));
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not change the view's zoom (" + Utf8(e.Message) + ").");
        }
    }

    std::string pageText(int first, int last) override
    {
        requireDocument();
        try {
            if (m_paragraphs.empty())
                Collect(m_document->getText(), m_paragraphs);
            if (!m_pagesKnown) {
                m_hiddenLaidOut = true;
                locateParagraphs();
            }
            std::string text;
            for (const auto &p : m_paragraphs) {
                if (p.lastPage < first || p.firstPage > last)
                    continue;
                text += Utf8(p.range->getString());
                text += '\r';
            }
            return text;
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not read the text of the page (" + Utf8(e.Message) + ").");
        }
    }

    void exportPdf(const std::string &fileUrl) override
    {
        requireDocument();
        // Printed from our hidden document the first time it is laid out; after that (or for a
        // document that only LibreOfficeKit could open) from a new hidden copy with this
        // document's indent changes made again, since a layout that changed is not always the
        // one a fresh layout makes.
        if (m_hidden && !m_hiddenLaidOut) {
            m_hiddenLaidOut = true;
            StorePrintedPdf(m_document, fileUrl);
            return;
        }
        std::unique_ptr<HiddenDocument> copy;
        try {
            const rtl::OUString url = Reference<css::frame::XModel>(m_document, UNO_QUERY_THROW)->getURL();
            copy = std::make_unique<HiddenDocument>(m_context, Utf8(url));
        } catch (const std::exception &) {
            StorePrintedPdf(m_document, fileUrl); // the layout we have beats no pages at all
            return;
        } catch (const css::uno::Exception &) {
            StorePrintedPdf(m_document, fileUrl);
            return;
        }
        try {
            if (!m_indentChanges.empty()) {
                std::vector<Paragraph> paragraphs;
                Collect(copy->document()->getText(), paragraphs);
                for (const auto &[at, value] : m_indentChanges) {
                    if (at.first >= static_cast<int>(paragraphs.size()))
                        throw std::runtime_error("The document has fewer paragraphs when opened again to print it.");
                    paragraphs[static_cast<std::size_t>(at.first)].props->setPropertyValue(IndentProperty(at.second), Any(value));
                }
            }
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error("LibreOffice could not change the paragraph's indent to print it (" + Utf8(e.Message) + ").");
        }
        StorePrintedPdf(copy->document(), fileUrl);
    }

private:
    // Takes the document; a view that is painted (LibreOfficeKit's) is switched to what printing
    // shows. The print of a hidden document does not look at its view.
    void bind(const Reference<css::text::XTextDocument> &document, bool painted)
    {
        m_document = document;
        try {
            Reference<css::frame::XModel> model(m_document, UNO_QUERY_THROW);
            m_controller = model->getCurrentController();
            if (!m_controller.is())
                throw std::runtime_error("LibreOffice opened the document without a view.");
            Reference<css::view::XViewSettingsSupplier> vs(m_controller, UNO_QUERY_THROW);
            m_viewSettings = vs->getViewSettings();
            if (painted)
                HideNonPrinting(m_viewSettings);
            Reference<css::text::XTextViewCursorSupplier> cs(m_controller, UNO_QUERY_THROW);
            m_viewCursor = cs->getViewCursor();
            m_pageCursor.set(m_viewCursor, UNO_QUERY_THROW);
        } catch (const css::uno::Exception &e) {
            detach();
            throw std::runtime_error("LibreOffice could not prepare the document (" + Utf8(e.Message) + ").");
        }
    }

    void requireDocument() const
    {
        if (!m_document.is())
            throw std::runtime_error("No document is open in the document engine.");
    }

    // The pages on which each paragraph starts and ends, in the current layout.
    void locateParagraphs()
    {
        for (auto &p : m_paragraphs) {
            try {
                m_viewCursor->gotoRange(p.range->getStart(), false);
                p.firstPage = m_pageCursor->getPage();
                m_viewCursor->gotoRange(p.range->getEnd(), false);
                p.lastPage = m_pageCursor->getPage();
            } catch (const css::uno::RuntimeException &) {
                // A paragraph the view cursor cannot reach (hidden text) is on no page.
                p.firstPage = p.lastPage = 0;
            }
        }
        m_pageCursor->jumpToFirstPage();
        m_pageCursor->jumpToStartOfPage();
        m_pagesKnown = true;
    }

    Reference<css::uno::XComponentContext> m_context;
    Reference<css::text::XTextDocument> m_document;
    Reference<css::frame::XController> m_controller;
    Reference<css::beans::XPropertySet> m_viewSettings;
    Reference<css::text::XTextViewCursor> m_viewCursor;
    Reference<css::text::XPageCursor> m_pageCursor;
    std::vector<Paragraph> m_paragraphs;
    std::vector<std::pair<double, double>> m_indents; // points, per paragraph, as last read or set
    bool m_indentsKnown = false;
    bool m_pagesKnown = false;
    std::map<std::pair<int, bool>, sal_Int32> m_indentChanges; // (paragraph, right side): 1/100 mm
    std::unique_ptr<HiddenDocument> m_hidden; // the document, when we loaded it ourselves
    bool m_hiddenLaidOut = false;
};

using GetContextFn = Reference<css::uno::XComponentContext> (*)();

} // namespace
} // namespace folivane::engine

extern "C" __attribute__((visibility("default"))) folivane::engine::UnoBridge *
folivane_create_uno_bridge(std::string *why)
{
    using namespace folivane::engine;
    // comphelper::getProcessComponentContext(), inside LibreOffice's merged library on Debian.
    static const char *const kSymbol = "_ZN10comphelper26getProcessComponentContextEv";
    void *fn = OfficeSymbol(kSymbol, "libcomphelper.so");
    if (!fn) {
        if (why)
            *why = "LibreOffice's component context (comphelper::getProcessComponentContext) was not found in this LibreOffice installation.";
        return nullptr;
    }
    try {
        Reference<css::uno::XComponentContext> context = reinterpret_cast<GetContextFn>(fn)();
        if (!context.is()) {
            if (why)
                *why = "LibreOffice has no component context.";
            return nullptr;
        }
        return new Bridge(std::move(context));
    } catch (const css::uno::Exception &e) {
        if (why)
            *why = "LibreOffice's component context could not be reached (" + Utf8(e.Message) + ").";
        return nullptr;
    }
}
