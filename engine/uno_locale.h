#pragma once

// The office's locale, as LibreOffice's own programs take it. Part of the UNO module.

#include <com/sun/star/uno/XComponentContext.hpp>

namespace folivane::engine {

// LibreOfficeKit sets the office's locale to en-US as it starts; with it set, a document that
// states no paper size gets that locale's paper (Letter) instead of the system's. Set back to
// "the system's", as soffice runs: the paper then comes from libpaper (paperconf: PAPERSIZE,
// PAPERCONF, /etc/papersize), else from the locale's LC_PAPER. Throws std::runtime_error.
void FollowSystemLocale(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context);

} // namespace folivane::engine
