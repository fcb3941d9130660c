#include "engine/uno_print.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/style/XStyle.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/text/WritingMode.hpp>
#include <com/sun/star/text/WritingMode2.hpp>
#include <com/sun/star/text/XText.hpp>
#include <com/sun/star/text/XTextFramesSupplier.hpp>
#include <com/sun/star/text/XTextSectionsSupplier.hpp>
#include <com/sun/star/text/XTextTable.hpp>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {
namespace {

std::string Utf8(const rtl::OUString &s) { return std::string(rtl::OUStringToOString(s, RTL_TEXTENCODING_UTF8).getStr()); }

// Glyphs stand upright in a vertical line: the text that tile painting can lose.
bool IsVertical(sal_Int16 mode)
{
    return mode == css::text::WritingMode2::TB_RL || mode == css::text::WritingMode2::TB_LR;
}

// The writing mode property of an object (WritingMode2 values), or -1 where it has none.
sal_Int16 WritingModeOf(const Reference<css::beans::XPropertySet> &props, const char *name = "WritingMode")
{
    if (!props.is())
        return -1;
    const rtl::OUString property = rtl::OUString::createFromAscii(name);
    Reference<css::beans::XPropertySetInfo> info = props->getPropertySetInfo();
    if (!info.is() || !info->hasPropertyByName(property))
        return -1;
    const Any value = props->getPropertyValue(property);
    sal_Int16 mode = -1;
    css::text::WritingMode old;
    if (value >>= mode)
        return mode;
    if (value >>= old)
        return static_cast<sal_Int16>(old);
    return -1;
}

std::string Named(const char *what, const rtl::OUString &name) { return std::string(what) + " \"" + Utf8(name) + "\""; }

// Paragraphs and table cells of a text, tables included, frames' texts through the caller.
std::string VerticalIn(const Reference<css::text::XText> &text, const char *where)
{
    Reference<css::container::XEnumerationAccess> access(text, UNO_QUERY);
    if (!access.is())
        return {};
    Reference<css::container::XEnumeration> e = access->createEnumeration();
    while (e->hasMoreElements()) {
        const Any element = e->nextElement();
        Reference<css::lang::XServiceInfo> info(element, UNO_QUERY);
        if (!info.is())
            continue;
        if (info->supportsService("com.sun.star.text.Paragraph")) {
            if (IsVertical(WritingModeOf(Reference<css::beans::XPropertySet>(element, UNO_QUERY))))
                return std::string("a paragraph ") + where;
        } else if (info->supportsService("com.sun.star.text.TextTable")) {
            Reference<css::text::XTextTable> table(element, UNO_QUERY_THROW);
            for (const auto &cellName : table->getCellNames()) {
                Reference<css::text::XText> cell(table->getCellByName(cellName), UNO_QUERY);
                if (IsVertical(WritingModeOf(Reference<css::beans::XPropertySet>(cell, UNO_QUERY))))
                    return "table cell " + Utf8(cellName) + " " + where;
                const std::string inside = VerticalIn(cell, where);
                if (!inside.empty())
                    return inside;
            }
        }
    }
    return {};
}

std::string VerticalPageStyle(const Reference<css::text::XTextDocument> &document)
{
    Reference<css::style::XStyleFamiliesSupplier> supplier(document, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> pageStyles(supplier->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
    for (const auto &name : pageStyles->getElementNames()) {
        Reference<css::style::XStyle> style(pageStyles->getByName(name), UNO_QUERY);
        if (style.is() && style->isInUse() && IsVertical(WritingModeOf(Reference<css::beans::XPropertySet>(style, UNO_QUERY))))
            return Named("page style", name);
    }
    return {};
}

std::string VerticalSection(const Reference<css::text::XTextDocument> &document)
{
    Reference<css::text::XTextSectionsSupplier> supplier(document, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> sections = supplier->getTextSections();
    for (const auto &name : sections->getElementNames())
        if (IsVertical(WritingModeOf(Reference<css::beans::XPropertySet>(sections->getByName(name), UNO_QUERY))))
            return Named("section", name);
    return {};
}

std::string VerticalFrame(const Reference<css::text::XTextDocument> &document)
{
    Reference<css::text::XTextFramesSupplier> supplier(document, UNO_QUERY_THROW);
    Reference<css::container::XNameAccess> frames = supplier->getTextFrames();
    for (const auto &name : frames->getElementNames()) {
        const Any frame = frames->getByName(name);
        if (IsVertical(WritingModeOf(Reference<css::beans::XPropertySet>(frame, UNO_QUERY))))
            return Named("frame", name);
        const std::string inside = VerticalIn(Reference<css::text::XText>(frame, UNO_QUERY), "in a frame");
        if (!inside.empty())
            return inside;
    }
    return {};
}

// Everything drawn over the text: shapes, frames, pictures and embedded objects, in headers and
// footers too. Null when the document has no draw page.
Reference<css::container::XIndexAccess> DrawPage(const Reference<css::text::XTextDocument> &document)
{
    Reference<css::drawing::XDrawPageSupplier> supplier(document, UNO_QUERY);
    if (!supplier.is())
        return {};
// Writer offers its one draw page only through this interface, deprecated for other documents.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    return Reference<css::container::XIndexAccess>(supplier->getDrawPage(), UNO_QUERY);
#pragma GCC diagnostic pop
}

// Shapes on the draw page; Writer frames show there too, with the direction they write in.
std::string VerticalShape(const Reference<css::text::XTextDocument> &document)
{
    Reference<css::container::XIndexAccess> shapes = DrawPage(document);
    if (!shapes.is())
        return {};
    for (sal_Int32 i = 0; i < shapes->getCount(); ++i) {
        Reference<css::beans::XPropertySet> shape(shapes->getByIndex(i), UNO_QUERY);
        if (IsVertical(WritingModeOf(shape, "TextWritingMode")) || IsVertical(WritingModeOf(shape))) {
            rtl::OUString name;
            if (shape->getPropertySetInfo()->hasPropertyByName("Name"))
                shape->getPropertyValue("Name") >>= name;
            return Named("shape", name);
        }
    }
    return {};
}

} // namespace

void StorePrintedPdf(const Reference<css::text::XTextDocument> &document, const std::string &fileUrl)
{
    try {
        Reference<css::frame::XStorable> storable(document, UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> arguments(1);
        arguments.getArray()[0].Name = "FilterName";
        arguments.getArray()[0].Value <<= rtl::OUString("writer_pdf_Export");
        storable->storeToURL(rtl::OStringToOUString(rtl::OString(fileUrl.c_str()), RTL_TEXTENCODING_UTF8), arguments);
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error("LibreOffice could not print the document to PDF (" + Utf8(e.Message) + ").");
    }
}

std::string FindVerticalWriting(const Reference<css::text::XTextDocument> &document)
{
    try {
        for (auto look : {VerticalPageStyle, VerticalSection, VerticalFrame, VerticalShape}) {
            std::string found = look(document);
            if (!found.empty())
                return found;
        }
        return VerticalIn(document->getText(), "of the main text");
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error("LibreOffice could not read the document's writing directions (" + Utf8(e.Message) + ").");
    }
}

int CountDrawnObjects(const Reference<css::text::XTextDocument> &document)
{
    try {
        Reference<css::container::XIndexAccess> shapes = DrawPage(document);
        return shapes.is() ? shapes->getCount() : 0;
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error("LibreOffice could not list the document's pictures and shapes (" + Utf8(e.Message) + ").");
    }
}

} // namespace folivane::engine
