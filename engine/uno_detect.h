#pragma once

// LibreOffice's type detection of a file, without loading it. Part of the UNO module.

#include "engine/uno_bridge.h"

#include <com/sun/star/uno/XComponentContext.hpp>

#include <string>

namespace folivane::engine {

// Throws std::runtime_error with a sentence for the user when detection itself fails.
DetectedType DetectType(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                        const std::string &fileUrl);

} // namespace folivane::engine
