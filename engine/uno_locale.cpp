#include "engine/uno_locale.h"

#include "engine/uno_text.h"

#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/configuration/theDefaultProvider.hpp>
#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/lang/XMultiServiceFactory.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {

void FollowSystemLocale(const Reference<css::uno::XComponentContext> &context)
{
    try {
        Reference<css::lang::XMultiServiceFactory> provider = css::configuration::theDefaultProvider::get(context);
        css::beans::NamedValue node;
        node.Name = "nodepath";
        node.Value <<= rtl::OUString("/org.openoffice.Setup/L10N");
        Sequence<Any> arguments(1);
        arguments.getArray()[0] <<= node;
        Reference<css::container::XNameReplace> settings(
            provider->createInstanceWithArguments("com.sun.star.configuration.ConfigurationUpdateAccess", arguments), UNO_QUERY_THROW);
        rtl::OUString locale;
        if ((settings->getByName("ooSetupSystemLocale") >>= locale) && locale.isEmpty())
            return;
        settings->replaceByName("ooSetupSystemLocale", Any(rtl::OUString()));
        Reference<css::util::XChangesBatch>(settings, UNO_QUERY_THROW)->commitChanges();
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error("LibreOffice's locale could not be set to the system's (" + Utf8(e.Message) + ").");
    }
}

} // namespace folivane::engine
