#pragma once

// The UNO side of printed pages. Part of the UNO module; every function throws std::runtime_error
// with a sentence for the user.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

namespace folivane::engine {

class LoadInteraction;

// A document loaded the way LibreOffice loads one to print or convert it: without a view on
// screen, so that it is laid out once, from its start, when first printed. LibreOfficeKit's view
// lays a document out while it loads, and that layout can differ from the print's: a paragraph
// pushed to the next page early on stays there even where a fresh layout splits it.
// Closed when this goes.
class HiddenDocument {
public:
    // Throws when the file does not open this way as a text document; LoadRefused when LibreOffice
    // reports an error, or warns of a read error and the body kept nothing.
    // source: more load arguments, such as the stream to read instead of the file.
    HiddenDocument(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                   const std::string &fileUrl,
                   const com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue> &source = {});
    ~HiddenDocument();
    HiddenDocument(const HiddenDocument &) = delete;
    HiddenDocument &operator=(const HiddenDocument &) = delete;

    const com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> &document() const { return m_document; }
    // LibreOffice's warning of a read error on a document it read all the same; empty when none.
    const std::string &readWarning() const { return m_readWarning; }

private:
    void close();
    void refuseLostContent(const LoadInteraction &interaction,
                           const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                           const std::string &fileUrl);

    com::sun::star::uno::Reference<com::sun::star::lang::XComponent> m_component;
    com::sun::star::uno::Reference<com::sun::star::text::XTextDocument> m_document;
    std::string m_readWarning;
};

} // namespace folivane::engine
