#pragma once

// Pictures a document links to instead of holding them. The engine's profile keeps LibreOffice
// from loading any of them itself; this loads those that link_rules.h allows into the document
// and names the others, which stay as empty frames (or their stored preview). Part of the UNO
// module.

#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>
#include <vector>

namespace folivane::engine {

// The links left out, as LibreOffice made them absolute, each once, in the order of the
// document's drawing layer.
std::vector<std::string> LoadAllowedLinks(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                                          const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document,
                                          const std::string &documentPath, bool followLocal);

} // namespace folivane::engine
