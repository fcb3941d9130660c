// Linked pictures: see uno_links.h.

#include "engine/uno_links.h"

#include "engine/file_url.h"
#include "engine/link_rules.h"
#include "engine/uno_source_links.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/beans/XPropertySetInfo.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/graphic/GraphicProvider.hpp>
#include <com/sun/star/graphic/XGraphic.hpp>
#include <com/sun/star/graphic/XGraphicProvider.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>

#include <algorithm>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY;

namespace folivane::engine {
namespace {

// Only a picture can link to its file. Other shapes have a "Graphic" too (a chart's or an OLE
// object's stand-in picture), and asking an unloaded one for it can crash LibreOffice.
bool IsPicture(const Reference<css::beans::XPropertySet> &shape)
{
    const Reference<css::lang::XServiceInfo> info(shape, UNO_QUERY);
    return info.is() && (info->supportsService("com.sun.star.text.TextGraphicObject") ||
                         info->supportsService("com.sun.star.drawing.GraphicObjectShape"));
}

// The link of a picture that LibreOffice left unloaded; empty for a picture the document holds.
// Only the graphic's description is read: asking for its pixels would load the link.
std::string LinkOf(const Reference<css::beans::XPropertySet> &shape)
{
    if (!shape.is() || !IsPicture(shape) || !shape->getPropertySetInfo()->hasPropertyByName("Graphic"))
        return {};
    Reference<css::beans::XPropertySet> graphic(shape->getPropertyValue("Graphic"), UNO_QUERY);
    if (!graphic.is())
        return {};
    bool linked = false;
    rtl::OUString url;
    graphic->getPropertyValue("Linked") >>= linked;
    graphic->getPropertyValue("OriginURL") >>= url;
    return linked ? Utf8(url) : std::string();
}

Reference<css::graphic::XGraphic> LoadPicture(const Reference<css::uno::XComponentContext> &context, const std::string &file)
{
    css::uno::Sequence<css::beans::PropertyValue> args(1);
    args.getArray()[0].Name = "URL";
    args.getArray()[0].Value <<= U(FileUrl(file));
    return css::graphic::GraphicProvider::create(context)->queryGraphic(args);
}

} // namespace

std::vector<std::string> LoadAllowedLinks(const Reference<css::uno::XComponentContext> &context,
                                          const Reference<css::text::XTextDocument> &document, const std::string &documentPath,
                                          bool followLocal)
{
    std::vector<std::string> leftOut;
    const auto leave = [&](const std::string &url) {
        if (std::find(leftOut.begin(), leftOut.end(), url) == leftOut.end())
            leftOut.push_back(url);
    };
    Reference<css::drawing::XDrawPageSupplier> pages(document, UNO_QUERY);
    Reference<css::container::XIndexAccess> shapes(pages.is() ? pages->getDrawPage() : nullptr, UNO_QUERY);
    for (sal_Int32 i = 0; shapes.is() && i < shapes->getCount(); ++i) {
        std::string url;
        try {
            Reference<css::beans::XPropertySet> shape(shapes->getByIndex(i), UNO_QUERY);
            url = LinkOf(shape);
            if (url.empty())
                continue;
            const LinkVerdict verdict = JudgeLink(url, documentPath, followLocal);
            if (!verdict.load) {
                leave(url);
                continue;
            }
            const Reference<css::graphic::XGraphic> picture = LoadPicture(context, verdict.file);
            if (!picture.is()) {
                leave(url);
                continue;
            }
            shape->setPropertyValue("Graphic", Any(picture));
        } catch (const css::uno::Exception &) {
            if (!url.empty())
                leave(url); // not loaded: its frame stays empty
        }
    }
    for (const std::string &url : SourceLinksLeftOut(context, documentPath, followLocal))
        leave(url);
    return leftOut;
}

} // namespace folivane::engine
