#pragma once

// The bytes of a document file, read once: LibreOffice loads every copy it makes of the document
// from them, so that the pages printed are those of the document opened, whatever then happens
// to the file. Part of the UNO module.

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

namespace folivane::engine {

class DocumentSource {
public:
    DocumentSource() = default;
    DocumentSource(std::string fileUrl, const std::string &bytes);

    bool empty() const { return m_url.empty(); }
    const std::string &url() const { return m_url; }
    // What a load takes besides the URL to read these bytes instead of the file.
    com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue>
    arguments(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context) const;

private:
    std::string m_url;
    com::sun::star::uno::Sequence<sal_Int8> m_bytes;
};

// a, then b.
com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue>
Joined(const com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue> &a,
       const com::sun::star::uno::Sequence<com::sun::star::beans::PropertyValue> &b);

} // namespace folivane::engine
