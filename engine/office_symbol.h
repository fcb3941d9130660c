#pragma once

#include <dlfcn.h>

namespace folivane::engine {

// A function of LibreOffice's own, found by its (mangled) name in the libraries LibreOfficeKit
// has loaded: the merged library on Debian, else the one it would sit in alone. Null when this
// LibreOffice has no such function.
inline void *OfficeSymbol(const char *symbol, const char *ownLibrary)
{
    void *fn = ::dlsym(RTLD_DEFAULT, symbol);
    for (const char *lib : {"libmergedlo.so", ownLibrary}) {
        if (fn)
            break;
        if (void *handle = ::dlopen(lib, RTLD_LAZY | RTLD_NOLOAD))
            fn = ::dlsym(handle, symbol);
    }
    return fn;
}

} // namespace folivane::engine
