// The worker's in-process UNO side: see uno_bridge.h.

#include "engine/uno_bridge.h"

#include "engine/load_errors.h"
#include "engine/office_symbol.h"
#include "engine/uno_detect.h"
#include "engine/uno_links.h"
#include "engine/uno_locale.h"
#include "engine/uno_paragraphs.h"
#include "engine/uno_pdf.h"
#include "engine/uno_print.h"
#include "engine/uno_source.h"
#include "engine/office_message.h"
#include "engine/uno_text.h"
#include "engine/uno_view.h"

#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/text/XPageCursor.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <com/sun/star/view/XViewSettingsSupplier.hpp>

#include <memory>
#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {
namespace {

// UNO_QUERY_THROW makes a text that lacks ParagraphList's interface throw a UNO exception, which
// each caller turns into a sentence for the user.
ParagraphList::Text MainText(const Reference<css::text::XTextDocument> &document)
{
    return ParagraphList::Text(document->getText(), UNO_QUERY_THROW);
}

// Holds one text document at a time, with its controller, view settings and cursors, which every
// member but detectType needs. attach and openHidden fill them through bind, and detach empties
// them. m_changed, m_printCopy and m_source decide which document exportPdf and printedPageCount
// print from.
class Bridge final : public UnoBridge {
public:
    explicit Bridge(Reference<css::uno::XComponentContext> context) : m_context(std::move(context)) {}

    DetectedType detectType(const std::string &fileUrl) override { return DetectType(m_context, fileUrl); }

    void attach() override
    {
        // Drops any previous binding, hidden document and print copy first. m_source is not reset
        // here, so a print after attach is made from a copy of the bytes the last openHidden was
        // given.
        detach();
        m_linkRules = {};
        Reference<css::text::XTextDocument> found;
        try {
            Reference<css::frame::XDesktop2> desktop = css::frame::Desktop::create(m_context);
            Reference<css::container::XEnumerationAccess> components(desktop->getComponents(), UNO_QUERY_THROW);
            Reference<css::container::XEnumeration> e = components->createEnumeration();
            // Every desktop component is looked at; a later text document replaces an earlier one,
            // and components that are not text documents are skipped.
            while (e->hasMoreElements()) {
                Reference<css::text::XTextDocument> doc(e->nextElement(), UNO_QUERY);
                if (doc.is())
                    found = doc; // the worker holds one document at a time
            }
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error(Explained("LibreOffice could not prepare the document", Utf8(e.Message)));
        }
        if (!found.is())
            throw std::runtime_error("LibreOffice did not open the file as a text document.");
        // true: LibreOfficeKit paints this view, so its settings are switched to what printing
        // shows.
        bind(found, true);
    }

    bool openHidden(const std::string &fileUrl, const std::string &bytes) override
    {
        detach();
        m_source = {};
        m_linkRules = {};
        m_readWarning.clear();
        try {
            // If DocumentSource throws, m_source stays empty; if only HiddenDocument throws,
            // m_source keeps the bytes for later print copies.
            m_source = DocumentSource(fileUrl, bytes);
            m_hidden = std::make_unique<HiddenDocument>(m_context, fileUrl, m_source.arguments(m_context));
            m_readWarning = m_hidden->readWarning();
            // The hidden document is still as loaded, so printed() can print it directly.
            m_changed = false;
            bind(m_hidden->document(), false);
        } catch (const LoadRefused &) {
            // Unbinding before rethrowing leaves no document bound, so later calls fail in
            // requireDocument instead of using a half-bound one.
            detach();
            throw; // no other route may make pages of what LibreOffice could not read
        } catch (const std::runtime_error &) {
            detach();
            // Any other runtime error means the bytes did not open this way, and the caller may
            // fall back to LibreOfficeKit's load.
            return false;
        }
        return true;
    }

    std::string readWarning() override { return m_readWarning; }

    void detach() override
    {
        m_paragraphs.clear();
        m_pageCursor.clear();
        m_viewCursor.clear();
        m_viewSettings.clear();
        m_controller.clear();
        m_document.clear();
        // Resetting these unique_ptrs closes the print copy and the hidden document, which is how
        // detach closes what openHidden loaded.
        m_printCopy.reset();
        m_hidden.reset();
    }

    int repaginate() override
    {
        requireDocument();
        // Laying out the view marks the document changed, so from now on printed() prints from a
        // fresh copy and not from this layout.
        m_changed = true;
        try {
            // Jumping to the last page forces the layout that far, and its page number is the
            // count; the cursor is then put back at the start of page 1.
            m_pageCursor->jumpToLastPage();
            const int pages = m_pageCursor->getPage();
            m_pageCursor->jumpToFirstPage();
            m_pageCursor->jumpToStartOfPage();
            return pages;
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error(Explained("LibreOffice could not lay out the document", Utf8(e.Message)));
        }
    }

    std::vector<std::pair<double, double>> paragraphs() override
    {
        requireDocument();
        return m_paragraphs.indents(text());
    }

    void setIndent(int paragraph, bool right, double points) override
    {
        requireDocument();
        m_paragraphs.setIndent(text(), paragraph, right, points);
        m_changed = true;
        // Dropping the copy makes the next print load a new one and apply this change with the
        // others.
        m_printCopy.reset();
    }

    int pageFit() override
    {
        requireDocument();
        return ReadPageFit(m_viewSettings);
    }

    void setPageFit(int value) override
    {
        requireDocument();
        // Page fit is a view setting and does not set m_changed, so the print keeps coming from
        // the same document.
        WritePageFit(m_viewSettings, value);
    }

    std::string pageText(int first, int last) override
    {
        requireDocument();
        m_changed = true; // the paragraphs are found on their pages, which lays the view out
        return m_paragraphs.pageText(text(), m_viewCursor, m_pageCursor, first, last);
    }

    // printed() makes or reuses the copy and checks for a bound document itself.
    std::string exportPdf(const std::string &pageRange) override { return PrintedPdf(m_context, printed(), pageRange); }

    int printedPageCount() override { return PrintedPageCount(m_context, printed()); }

    std::vector<std::string> loadLinks(const std::string &documentPath, bool followLocal) override
    {
        requireDocument();
        // These rules are kept so that every later print copy loads the same links.
        m_linkRules = {documentPath, followLocal};
        return LoadAllowedLinks(m_context, m_document, documentPath, followLocal);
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
            // The page cursor is the view cursor queried for XPageCursor, so both move together.
            m_pageCursor.set(m_viewCursor, UNO_QUERY_THROW);
        } catch (const css::uno::Exception &e) {
            // Unbinding on failure keeps the members from pointing into a document that was only
            // partly bound.
            detach();
            throw std::runtime_error(Explained("LibreOffice could not prepare the document", Utf8(e.Message)));
        }
    }

    // The document the print is made from: our hidden document while it is as loaded, and the
    // same for every run of pages; after a change (or for a document that only LibreOfficeKit
    // could open) a new hidden copy of the same bytes with this document's indent changes made
    // again, since a layout that changed is not always the one a fresh layout makes.
    const Reference<css::text::XTextDocument> &printed()
    {
        // After openHidden with no change the hidden document itself is printed. After a setIndent
        // or repaginate, one copy is made and reused until the next setIndent or detach. After
        // attach, m_hidden is null, so a copy is always made from m_source.
        requireDocument();
        if (m_hidden && !m_changed)
            return m_document;
        if (m_printCopy)
            return m_printCopy->document();
        if (m_source.empty())
            throw std::runtime_error("The document engine holds no copy of the document to print.");
        auto copy = std::make_unique<HiddenDocument>(m_context, m_source.url(), m_source.arguments(m_context));
        // Links are loaded into the copy only if loadLinks was called since the last attach or
        // openHidden.
        if (!m_linkRules.documentPath.empty())
            LoadAllowedLinks(m_context, copy->document(), m_linkRules.documentPath, m_linkRules.followLocal);
        try {
            // If this throws, the local copy is destroyed and m_printCopy stays empty, so the next
            // print tries again.
            m_paragraphs.applyChanges(MainText(copy->document()));
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error(Explained("LibreOffice could not change the paragraph's indent to print it", Utf8(e.Message)));
        }
        m_printCopy = std::move(copy);
        return m_printCopy->document();
    }

    void requireDocument() const
    {
        if (!m_document.is())
            throw std::runtime_error("No document is open in the document engine.");
    }

    ParagraphList::Text text()
    {
        try {
            return MainText(m_document);
        } catch (const css::uno::Exception &e) {
            throw std::runtime_error(Explained("LibreOffice could not list the document's paragraphs", Utf8(e.Message)));
        }
    }

    Reference<css::uno::XComponentContext> m_context;
    Reference<css::text::XTextDocument> m_document;
    Reference<css::frame::XController> m_controller;
    Reference<css::beans::XPropertySet> m_viewSettings;
    Reference<css::text::XTextViewCursor> m_viewCursor;
    Reference<css::text::XPageCursor> m_pageCursor;
    ParagraphList m_paragraphs;
    std::unique_ptr<HiddenDocument> m_hidden; // the document, when we loaded it ourselves
    std::unique_ptr<HiddenDocument> m_printCopy; // printed from after a change, until the next
    DocumentSource m_source;                  // what every copy is loaded from
    // The arguments of the last loadLinks, replayed on each print copy.
    struct {
        std::string documentPath; // empty: no links loaded yet
        bool followLocal = false;
    } m_linkRules;
    bool m_changed = false;                   // the print must be made from a copy
    std::string m_readWarning;                // of the last openHidden
};

using GetContextFn = Reference<css::uno::XComponentContext> (*)();

} // namespace
} // namespace folivane::engine

// The caller gets a Bridge made with new, or nullptr; why may be null when the reason is not
// wanted.
extern "C" __attribute__((visibility("default"))) folivane::engine::UnoBridge *
folivane_create_uno_bridge(std::string *why)
{
    using namespace folivane::engine;
    // comphelper::getProcessComponentContext(), inside LibreOffice's merged library on Debian.
    static const char *const kSymbol = "_ZN10comphelper26getProcessComponentContextEv";
    // Without this function there is no way to reach the running LibreOffice's objects, so nothing
    // can be built.
    void *fn = OfficeSymbol(kSymbol, "libcomphelper.so");
    if (!fn) {
        if (why)
            *why = "LibreOffice's component context (comphelper::getProcessComponentContext) was not found in this LibreOffice installation.";
        return nullptr;
    }
    try {
        // The symbol is called as a plain function returning the process's component context.
        Reference<css::uno::XComponentContext> context = reinterpret_cast<GetContextFn>(fn)();
        if (!context.is()) {
            if (why)
                *why = "LibreOffice has no component context.";
            return nullptr;
        }
        // Before any document is made: a document's default paper is taken as it is created.
        FollowSystemLocale(context);
        return new Bridge(std::move(context));
    } catch (const css::uno::Exception &e) {
        if (why)
            *why = Explained("LibreOffice's component context could not be reached", Utf8(e.Message));
        return nullptr;
    } catch (const std::runtime_error &e) {
        if (why)
            *why = e.what();
        return nullptr;
    }
}
