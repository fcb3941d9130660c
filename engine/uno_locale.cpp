/*
 * Points LibreOffice's stored system-locale setting back at the system's own locale, and writes to
 * the configuration only when that is needed. The L10N node is opened, ooSetupSystemLocale is
 * read, cleared to an empty string, and then committed.
 */
#include "engine/uno_locale.h"

#include "engine/uno_configuration.h"
#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/container/XNameReplace.hpp>
#include <com/sun/star/util/XChangesBatch.hpp>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {

void FollowSystemLocale(const Reference<css::uno::XComponentContext> &context)
{
    try {
        Reference<css::container::XNameReplace> settings(ConfigurationNode(context, "/org.openoffice.Setup/L10N", true), UNO_QUERY_THROW);
        rtl::OUString locale;
        // Already empty: nothing is written or committed. A value that is not a string is replaced
        // as well.
        if ((settings->getByName("ooSetupSystemLocale") >>= locale) && locale.isEmpty())
            return;
        settings->replaceByName("ooSetupSystemLocale", Any(rtl::OUString()));
        // The replacement is only pending in the update view until it is committed.
        Reference<css::util::XChangesBatch>(settings, UNO_QUERY_THROW)->commitChanges();
    } catch (const css::uno::Exception &e) {
        throw std::runtime_error(Explained("LibreOffice's locale could not be set to the system's", Utf8(e.Message)));
    }
}

} // namespace folivane::engine
