#pragma once

// What the worker does through LibreOffice's UNO object model, in the same process, for what
// LibreOfficeKit does not offer: type detection, documents loaded to print, paragraph indents,
// view settings, page texts, the PDF export.
//
// Built as a module (libfolivane-engine-uno.so) that the worker loads after LibreOfficeKit has
// started, so that the worker itself starts (and can say what is wrong) even where LibreOffice's
// UNO libraries are missing. Every member throws std::runtime_error with a sentence for the user.

#include <string>
#include <utility>
#include <vector>

namespace folivane::engine {

struct DetectedType {
    bool recognized = false;     // type detection found a type at all
    std::string typeName;        // internal type name, e.g. "writer_MS_Word_2007"
    std::string uiName;          // what LibreOffice calls it, e.g. "Word 2007–365"
    std::string documentService; // e.g. "com.sun.star.text.TextDocument"
    bool plainText = false;      // recognised only as plain text
};

class UnoBridge {
public:
    virtual ~UnoBridge() = default;
    virtual DetectedType detectType(const std::string &fileUrl) = 0;
    // Binds to the text document that LibreOfficeKit has just loaded and switches its view to
    // what printing shows (no boundaries, shadings or marks).
    virtual void attach() = 0;
    // Loads the document from its file's bytes, read once, without a view on screen, as
    // LibreOffice loads one to print it, and binds to it; false when it does not open that way as
    // a text document (LibreOfficeKit's load then says why). The copy is closed by detach; the
    // bytes are kept for the prints until the next openHidden.
    virtual bool openHidden(const std::string &fileUrl, const std::string &bytes) = 0;
    // LibreOffice's warning of a read error on the document the last openHidden loaded all the
    // same (its body kept content); empty when none.
    virtual std::string readWarning() = 0;
    virtual void detach() = 0;
    // Brings the layout up to date to the last page; returns the page count it reached.
    virtual int repaginate() = 0;
    // Every paragraph of the main text, table cells included, in order: left and right indent in points.
    virtual std::vector<std::pair<double, double>> paragraphs() = 0;
    virtual void setIndent(int paragraph, bool right, double points) = 0;
    virtual int pageFit() = 0;
    virtual void setPageFit(int value) = 0;
    // Text of pages first..last (1-based, inclusive), one "\r" per paragraph.
    virtual std::string pageText(int first, int last) = 0;
    // Printed pages of the document as it stands ("1-3,7"), as a PDF in memory, the way
    // LibreOffice prints them: from a copy loaded without a view and laid out once (from the bytes
    // openHidden was given), with this document's indent changes; one copy until the next change.
    // Throws when that copy cannot be made: no other layout stands in.
    virtual std::string exportPdf(const std::string &pageRange) = 0;
    // How many pages that print has (endnote pages too), as the PDF export counts them on the same
    // copy, without printing it; -1 when LibreOffice gives no count.
    virtual int printedPageCount() = 0;
    // Loads the linked pictures that link_rules.h allows into the bound document, and into every
    // copy printed from it later; returns the links left out (see uno_links.h).
    virtual std::vector<std::string> loadLinks(const std::string &documentPath, bool followLocal) = 0;
};

} // namespace folivane::engine

// The module's one entry point. Returns nullptr (and fills why) when the UNO component context
// cannot be found in this process.
extern "C" folivane::engine::UnoBridge *folivane_create_uno_bridge(std::string *why);
