#pragma once

// The PDF export that printed pages are drawn from. Part of the UNO module.

#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

namespace folivane::engine {

// The printed pages pageRange ("1-3,7", printed page numbers) of the document as it stands
// (changes included), printed by LibreOffice's own PDF export into memory, with the engine
// profile's export settings: pictures at their own resolution, compressed without loss (a JPEG
// stays the JPEG it is). Throws std::runtime_error with a sentence for the user.
std::string PrintedPdf(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                       const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document,
                       const std::string &pageRange);

// How many pages the document prints (endnote pages and all), as the PDF export counts them before
// it prints, without printing; -1 when LibreOffice gives no count.
int PrintedPageCount(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                     const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document);

} // namespace folivane::engine
