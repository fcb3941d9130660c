/*
 * Opens a file hidden in LibreOffice to print it, and keeps it as a HiddenDocument that closes the
 * document when destroyed. The constructor loads the file with a LoadInteraction that records
 * password requests, problems, broken packages and warnings. refuseLostContent then closes the
 * document and throws LoadRefused, or keeps only a read warning. A component that is not a text
 * document is closed and refused.
 */
#include "engine/uno_print.h"

#include "engine/load_errors.h"
#include "engine/uno_content.h"
#include "engine/uno_source.h"
#include "engine/office_message.h"
#include "engine/uno_text.h"

#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/util/XCloseable.hpp>

#include <rtl/ref.hxx>

#include <stdexcept>

namespace css = com::sun::star;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace folivane::engine {

HiddenDocument::HiddenDocument(const Reference<css::uno::XComponentContext> &context, const std::string &fileUrl,
                               const Sequence<css::beans::PropertyValue> &source)
{
    // Held through rtl::Reference so the handler can still be read after loading, whatever
    // LibreOffice does with its own reference.
    const rtl::Reference<LoadInteraction> interaction(new LoadInteraction);
    try {
        Reference<css::frame::XComponentLoader> loader(css::frame::Desktop::create(context), UNO_QUERY_THROW);
        Sequence<css::beans::PropertyValue> args(2);
        args.getArray()[0].Name = "Hidden";
        args.getArray()[0].Value <<= true;
        args.getArray()[1].Name = "InteractionHandler";
        args.getArray()[1].Value <<= Reference<css::task::XInteractionHandler>(interaction.get());
        m_component = loader->loadComponentFromURL(U(fileUrl), "_blank", 0, Joined(args, source));
    } catch (const css::uno::Exception &e) {
        // Checked before the general message, so a password or damage the handler saw is reported
        // as LoadRefused even when the load threw.
        refuseLostContent(*interaction, context, fileUrl);
        throw std::runtime_error(Explained("LibreOffice could not open the document to print it", Utf8(e.Message)));
    }
    refuseLostContent(*interaction, context, fileUrl);
    m_document.set(m_component, UNO_QUERY);
    if (!m_document.is()) {
        close();
        throw std::runtime_error("LibreOffice did not open the file as a text document.");
    }
}

HiddenDocument::~HiddenDocument() { close(); }

// Checked in this order: password, recorded problem, damaged package part, then warning.
void HiddenDocument::refuseLostContent(const LoadInteraction &interaction, const Reference<css::uno::XComponentContext> &context,
                                       const std::string &fileUrl)
{
    if (interaction.passwordRequired()) {
        close();
        throw LoadRefused("The document is password-protected.");
    }
    std::string problem = interaction.problem();
    if (problem.empty() && interaction.brokenPackage()) {
        // A broken package with no part named leaves problem empty, and the warning check decides.
        const std::string part = DamagedPackagePart(context, fileUrl);
        if (!part.empty())
            problem = "its part " + part + " cannot be read back from the zip package";
    }
    // A warning alone refuses only what lost its body: a damaged main part loads as one empty page.
    if (problem.empty() && !interaction.warning().empty()) {
        // A body with content keeps the document loaded and stores the warning for the user.
        if (BodyHoldsContent(m_component)) {
            m_readWarning = ReadWarningText(interaction.warning());
            return;
        }
        problem = interaction.warning();
    }
    if (problem.empty())
        return;
    close();
    throw LoadRefused(RefusedLoadText(problem));
}

// close(true) hands ownership to whoever vetoes the close; dispose is used for components that
// cannot be closed. The references are then cleared, so a second call, such as the destructor's
// after a refusal, does nothing.
void HiddenDocument::close()
{
    try {
        Reference<css::util::XCloseable> closeable(m_component, UNO_QUERY);
        if (closeable.is())
            closeable->close(true);
        else if (m_component.is())
            m_component->dispose();
    } catch (const css::uno::Exception &) {
        // Refused only while something still uses the document: it goes with the office.
    }
    m_document.clear();
    m_component.clear();
}

} // namespace folivane::engine
