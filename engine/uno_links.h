#pragma once

// Pictures a document links to instead of holding them. The worker's confinement keeps LibreOffice
// from reading any that link_rules.h does not allow (its profile's block of linked content, some
// of those it allows); this loads the allowed ones into the document and names the others, which
// stay as empty frames (or their stored preview), with the links of the document's own text that
// were kept out (uno_source_links.h). Part of the UNO module.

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
