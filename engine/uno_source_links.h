#pragma once

// The links of a document's own text that LibreOffice loads while reading it (source_links.h),
// judged by link_rules.h: those that may not be loaded, as absolute URLs, each once. The kernel's
// confinement of the worker is what keeps them out; this names them. Part of the UNO module.

#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>
#include <vector>

namespace folivane::engine {

std::vector<std::string> SourceLinksLeftOut(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                                            const std::string &documentPath, bool followLocal);

} // namespace folivane::engine
