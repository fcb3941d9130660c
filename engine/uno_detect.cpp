// Type detection: see uno_detect.h.

#include "engine/uno_detect.h"

#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XTypeDetection.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {

// Asks LibreOffice's TypeDetection service for the file's type, with deep detection allowed by the
// true argument. It then reads that type's preferred filter and UI name from the type registry,
// and the filter's document service from the FilterFactory. When no type is found, the default
// result goes back with recognized false.
DetectedType DetectType(const Reference<css::uno::XComponentContext> &context, const std::string &fileUrl)
{
    DetectedType result;
    try {
        auto factory = context->getServiceManager();
        Reference<css::document::XTypeDetection> detection(
            factory->createInstanceWithContext("com.sun.star.document.TypeDetection", context), UNO_QUERY_THROW);
        // The descriptor starts with only the URL; queryTypeByDescriptor may add entries to it,
        // which the FilterName loop below reads.
        Sequence<css::beans::PropertyValue> descriptor(1);
        descriptor.getArray()[0].Name = "URL";
        descriptor.getArray()[0].Value <<= U(fileUrl);
        const rtl::OUString type = detection->queryTypeByDescriptor(descriptor, true);
        // An empty type means nothing was recognized: the registry is not read, and every string
        // stays empty.
        if (type.isEmpty())
            return result;
        result.recognized = true;
        result.typeName = Utf8(type);
        // The detection service is also the type registry; a type's entry is a list of properties.
        Reference<css::container::XNameAccess> types(detection, UNO_QUERY_THROW);
        rtl::OUString filter;
        Sequence<css::beans::PropertyValue> typeProps;
        // If the entry is not a property list, the filter stays empty unless the descriptor names
        // one.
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
            // An empty FilterName does not override the type's PreferredFilter.
            if (p.Name == "FilterName" && (p.Value >>= v) && !v.isEmpty())
                filter = v;
        }
        // With no filter, documentService stays empty.
        if (!filter.isEmpty()) {
            Reference<css::container::XNameAccess> filters(
                factory->createInstanceWithContext("com.sun.star.document.FilterFactory", context), UNO_QUERY_THROW);
            Sequence<css::beans::PropertyValue> filterProps;
            try {
                if (filters->hasByName(filter))
                    filters->getByName(filter) >>= filterProps;
            } catch (const css::uno::Exception &) {
                // A filter of a module that is not installed (a PDF needs Draw) is listed but
                // cannot be had: then nothing here opens the file, which is what the user is told.
            }
            for (const auto &p : std::as_const(filterProps)) {
                rtl::OUString v;
                if (p.Name == "DocumentService" && (p.Value >>= v))
                    result.documentService = Utf8(v);
            }
        }
        // True for generic_Text, writer_Text and any type whose name begins with
        // "writer_Text_encoded".
        result.plainText = type == "generic_Text" || type == "writer_Text" || type.startsWith("writer_Text_encoded");
    } catch (const css::uno::Exception &e) {
        // A failure anywhere except the filter lookup drops the partial result; only the user
        // sentence is thrown.
        throw std::runtime_error(Explained("LibreOffice could not examine the file", Utf8(e.Message)));
    }
    return result;
}

} // namespace folivane::engine
