#pragma once

// Content a document links to that LibreOffice loads while it reads the document, and that leaves
// no trace in the loaded document when it could not be loaded: a paragraph's or a shape's
// background picture, a bullet picture (ODF), an INCLUDEPICTURE field (RTF). Found in the
// document's own text, so that what was kept out can be named.

#include <string>
#include <string_view>
#include <vector>

namespace folivane::engine {

// The references of an ODF part (content.xml, styles.xml, or a whole flat document), as written.
std::vector<std::string> OdfLoadedReferences(std::string_view xml);
// The pictures of an RTF document's INCLUDEPICTURE fields, as written.
std::vector<std::string> RtfIncludedPictures(std::string_view rtf);

// A reference made absolute: a URL stays as it is, an absolute path becomes its file URL, and a
// relative one is taken from baseFolder (an absolute path). Dot segments are left for the
// judgement of the link, which resolves them.
std::string AbsoluteReference(const std::string &reference, const std::string &baseFolder);

} // namespace folivane::engine
