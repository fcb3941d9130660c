#pragma once

// Whether a loaded document kept anything to print. Part of the UNO module.

#include <com/sun/star/lang/XComponent.hpp>

namespace folivane::engine {

// True when the text document's body holds text other than white space, a table, or a shape,
// frame or picture; false for what a damaged main part loads as (one empty page), and for what
// is no text document.
bool BodyHoldsContent(const com::sun::star::uno::Reference<com::sun::star::lang::XComponent> &component);

} // namespace folivane::engine
