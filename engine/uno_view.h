#pragma once

// A document's view settings: what printing does not show, and the zoom. Part of the UNO module;
// the zoom functions throw std::runtime_error with a sentence for the user.

#include <com/sun/star/beans/XPropertySet.hpp>

namespace folivane::engine {

// Turns off in the view what printing does not show (boundaries, shadings, marks).
void HideNonPrinting(const com::sun::star::uno::Reference<com::sun::star::beans::XPropertySet> &viewSettings);
// The zoom as the word processor's page fit: 0 none, 1 full page, 2 best fit.
int ReadPageFit(const com::sun::star::uno::Reference<com::sun::star::beans::XPropertySet> &viewSettings);
void WritePageFit(const com::sun::star::uno::Reference<com::sun::star::beans::XPropertySet> &viewSettings, int value);

} // namespace folivane::engine
