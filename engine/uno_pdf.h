#pragma once

// The PDF export that printed pages are drawn from. Part of the UNO module.

#include <com/sun/star/text/XTextDocument.hpp>

#include <string>

namespace folivane::engine {

// The document as it stands (changes included), printed by LibreOffice's own PDF export into
// memory, with the engine profile's export settings: pictures at their own resolution, compressed
// without loss (a JPEG stays the JPEG it is).
// Throws std::runtime_error with a sentence for the user.
std::string PrintedPdf(const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document);

} // namespace folivane::engine
