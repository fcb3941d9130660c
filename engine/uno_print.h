#pragma once

// The UNO side of printed pages: the PDF export and what in a document tells that its tiles can
// differ from its print. Part of the UNO module; every function throws std::runtime_error with a
// sentence for the user.

#include <com/sun/star/text/XTextDocument.hpp>

#include <string>

namespace folivane::engine {

// Writes the document as it stands (changes included) to fileUrl the way LibreOffice prints it:
// its own PDF export with the settings of our profile.
void StorePrintedPdf(const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document,
                     const std::string &fileUrl);

// Where the document writes vertically (a page style, section, frame, table cell, paragraph or
// shape), as a short description of the first place found; empty when it does not.
std::string FindVerticalWriting(const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document);

// How many shapes, frames, pictures and embedded objects the document draws over its text.
int CountDrawnObjects(const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document);

} // namespace folivane::engine
