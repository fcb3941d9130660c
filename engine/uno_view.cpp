// View settings of a document: see uno_view.h.

#include "engine/uno_view.h"

#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/view/DocumentZoomType.hpp>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;

namespace folivane::engine {
namespace {

// What printing does not show, turned off in the view (names of Writer's view settings).
constexpr const char *kNonPrintingViewSettings[] = {
    "ShowTextBoundaries", "ShowTableBoundaries", "ShowTextFieldBackground", "ShowIndexMarkBackground",
    "ShowFootnoteBackground", "ShowParaBreaks", "ShowSoftHyphens", "ShowSpaces", "ShowProtectedSpaces",
    "ShowTabstops", "ShowBreaks", "ShowFieldCommands", "ShowAnnotations", "ShowChangesInMargin",
    "ShowOnlineLayout", "IsRasterVisible",
};

} // namespace

// Names the property set does not report are skipped rather than set, so a LibreOffice that lacks
// one of these settings raises no UnknownPropertyException.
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

int ReadPageFit(const Reference<css::beans::XPropertySet> &viewSettings)
{
    try {
        // The type starts as BY_VALUE, so a ZoomType that does not extract as sal_Int16 reads as
        // 0.
        sal_Int16 type = css::view::DocumentZoomType::BY_VALUE;
        viewSettings->getPropertyValue("ZoomType") >>= type;
        switch (type) {
        case css::view::DocumentZoomType::ENTIRE_PAGE: return 1; // full page
        // Each of the three zooms that follow the window's width reads as best fit.
        case css::view::DocumentZoomType::OPTIMAL:
        case css::view::DocumentZoomType::PAGE_WIDTH:
        case css::view::DocumentZoomType::PAGE_WIDTH_EXACT: return 2; // best fit
        default: return 0; // none
        }
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not read the view's zoom", Utf8(e.Message)));
    }
}

// Any value other than 0, 1 or 2 throws before the view is touched. Best fit is always written as
// PAGE_WIDTH, so a view read as 2 from OPTIMAL comes back as PAGE_WIDTH after a round trip, and 0
// writes BY_VALUE.
void WritePageFit(const Reference<css::beans::XPropertySet> &viewSettings, int value)
{
    sal_Int16 type = css::view::DocumentZoomType::BY_VALUE;
    if (value == 1)
        type = css::view::DocumentZoomType::ENTIRE_PAGE;
    else if (value == 2)
        type = css::view::DocumentZoomType::PAGE_WIDTH;
    else if (value != 0)
        throw std::runtime_error("The page fit " + std::to_string(value) + " is not a known value.");
    try {
        // Errors that LibreOffice raises while setting the zoom become a sentence for the user, as
        // in ReadPageFit.
        viewSettings->setPropertyValue("ZoomType", Any(type));
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice could not change the view's zoom", Utf8(e.Message)));
    }
}

} // namespace folivane::engine
