/*
 * Opens one node of LibreOffice's configuration tree through the default configuration provider,
 * either to read it or to change it. The node path goes in as the single named argument
 * "nodepath". The caller queries the returned interface for the access it needs, and any UNO
 * exception from the provider reaches the caller.
 */
#pragma once

// One node of LibreOffice's configuration, to read (ConfigurationAccess) or to change
// (ConfigurationUpdateAccess). Part of the UNO module.

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

namespace folivane::engine {

inline com::sun::star::uno::Reference<com::sun::star::uno::XInterface>
ConfigurationNode(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context, const char *path, bool update)
{
    namespace css = com::sun::star;
    const css::uno::Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(context);
    css::beans::NamedValue node;
    node.Name = "nodepath";
    // createFromAscii takes the path as ASCII, so the paths given here are plain ASCII strings.
    node.Value <<= rtl::OUString::createFromAscii(path);
    css::uno::Sequence<css::uno::Any> arguments(1);
    arguments.getArray()[0] <<= node;
    return provider->createInstanceWithArguments(update ? rtl::OUString("com.sun.star.configuration.ConfigurationUpdateAccess")
                                                        : rtl::OUString("com.sun.star.configuration.ConfigurationAccess"),
                                                 arguments);
}

} // namespace folivane::engine
