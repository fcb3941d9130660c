/*
 * Tells whether a loaded document's body kept anything. It looks first for a character of the main
 * text other than ASCII white space or a no-break space, then for any text table, then for any
 * shape on the draw page, and returns true at the first one found. A component that is not a text
 * document, or one that throws a UNO exception while being looked at, counts as empty.
 */
#include "engine/uno_content.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>

#include <rtl/character.hxx>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace folivane::engine {

bool BodyHoldsContent(const Reference<css::lang::XComponent> &component)
{
    try {
        const Reference<css::text::XTextDocument> document(component, UNO_QUERY);
        if (!document.is())
            return false;
        const rtl::OUString text = document->getText()->getString();
        for (sal_Int32 i = 0; i < text.getLength(); ++i)
            if (!rtl::isAsciiWhiteSpace(text[i]) && text[i] != 0xA0)
                return true;
        const Reference<css::text::XTextTablesSupplier> tables(document, UNO_QUERY);
        if (tables.is() && tables->getTextTables()->hasElements())
            return true;
        // Frames, pictures and drawings all stand on the draw page.
        const Reference<css::drawing::XDrawPageSupplier> drawing(document, UNO_QUERY);
        return drawing.is() && drawing->getDrawPage()->hasElements();
    } catch (const css::uno::Exception &) {
        return false; // what cannot be looked at is not counted as kept
    }
}

} // namespace folivane::engine
