#include "engine/load_errors.h"

#include "engine/uno_text.h"

#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/BrokenPackageRequest.hpp>
#include <com/sun/star/io/XInputStream.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/task/ErrorCodeRequest.hpp>
#include <com/sun/star/task/XInteractionAbort.hpp>
#include <com/sun/star/task/XInteractionApprove.hpp>
#include <com/sun/star/task/XInteractionDisapprove.hpp>
#include <com/sun/star/ucb/InteractiveIOException.hpp>

#include <cstdio>
#include <cstdlib>

namespace css = com::sun::star;
using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY;

namespace folivane::engine {

namespace {

// LibreOffice's error codes: bit 31 marks a warning, bits 8 to 12 the class of the error.
constexpr sal_uInt32 kWarning = 0x80000000u;
// "Wrong password": the load needed a password, and we gave none.
constexpr sal_uInt32 kWrongPassword = 0x0001000Fu;

const char *ErrorClassText(sal_uInt32 code)
{
    switch ((code >> 8) & 0x1f) {
    case 2: return "general input/output error";
    case 3: return "a part of the file does not exist";
    case 5: return "access denied";
    case 9: return "not enough space";
    case 10: return "a feature of the file is not supported";
    case 11: return "read error";
    case 14: return "wrong version";
    case 15: return "format error";
    case 17: return "import error";
    default: return "error";
    }
}

// Warnings of these classes say that part of the file could not be read: content is lost.
bool LosesContent(sal_uInt32 code)
{
    switch ((code >> 8) & 0x1f) {
    case 2: case 3: case 11: case 15: case 17: return true;
    default: return false;
    }
}

std::string Hex(sal_uInt32 code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(code));
    return text;
}

template <class Wanted>
bool Select(const css::uno::Sequence<Reference<css::task::XInteractionContinuation>> &choices)
{
    for (const auto &choice : choices) {
        Reference<Wanted> wanted(choice, UNO_QUERY);
        if (wanted.is()) {
            wanted->select();
            return true;
        }
    }
    return false;
}

} // namespace

void LoadInteraction::handle(const Reference<css::task::XInteractionRequest> &request)
{
    const css::uno::Any what = request->getRequest();
    std::string found;
    css::task::ErrorCodeRequest error;
    css::ucb::InteractiveIOException io;
    if (what >>= error) {
        const auto code = static_cast<sal_uInt32>(error.ErrCode);
        // An abort is the answer we gave to a question (a password): the load fails, and the
        // engine's other load names the reason.
        const bool ourAbort = ((code >> 8) & 0x1f) == 1;
        if (code == kWrongPassword) {
            const std::lock_guard lock(m_mutex);
            m_passwordRequired = true;
        } else if (!ourAbort && !(code & kWarning)) {
            found = std::string(ErrorClassText(code)) + ", LibreOffice error code " + Hex(code);
        } else if (!ourAbort && LosesContent(code)) {
            // LibreOffice carries on with what it read: whether that is the document is for the
            // load to decide, by what the body holds.
            const std::lock_guard lock(m_mutex);
            if (m_warning.empty())
                m_warning = std::string(ErrorClassText(code)) + ", LibreOffice warning code " + Hex(code);
        }
    } else if (what.isExtractableTo(cppu::UnoType<css::document::BrokenPackageRequest>::get())) {
        // Also asked of a sound package of another kind than its name says (a .docx named .odt),
        // while its type is found: only a look at the package itself tells.
        const std::lock_guard lock(m_mutex);
        m_brokenPackage = true;
    } else if (what >>= io) {
        found = "input/output error " + std::to_string(static_cast<int>(io.Code)) + " while reading the file";
    }
    if (std::getenv("FOLIVANE_ENGINE_DEBUG"))
        std::fprintf(stderr, "folivane-engine: load interaction %s%s%s\n", Utf8(what.getValueTypeName()).c_str(),
                     found.empty() ? "" : ": ", found.c_str());
    if (!found.empty()) {
        const std::lock_guard lock(m_mutex);
        if (m_problem.empty())
            m_problem = found;
    }
    // No repair, no password, no macros: whatever is asked is declined.
    const auto choices = request->getContinuations();
    if (!Select<css::task::XInteractionDisapprove>(choices) && !Select<css::task::XInteractionAbort>(choices))
        Select<css::task::XInteractionApprove>(choices);
}

std::string LoadInteraction::problem() const
{
    const std::lock_guard lock(m_mutex);
    return m_problem;
}

std::string LoadInteraction::warning() const
{
    const std::lock_guard lock(m_mutex);
    return m_warning;
}

bool LoadInteraction::passwordRequired() const
{
    const std::lock_guard lock(m_mutex);
    return m_passwordRequired;
}

bool LoadInteraction::brokenPackage() const
{
    const std::lock_guard lock(m_mutex);
    return m_brokenPackage;
}

std::string DamagedPackagePart(const Reference<css::uno::XComponentContext> &context, const std::string &fileUrl)
{
    Reference<css::container::XNameAccess> package;
    try {
        Sequence<Any> arguments(1);
        arguments.getArray()[0] <<= U(fileUrl);
        package.set(context->getServiceManager()->createInstanceWithArgumentsAndContext(
                        "com.sun.star.packages.zip.ZipFileAccess", arguments, context),
                    UNO_QUERY);
    } catch (const css::uno::Exception &) {
        return {}; // not a zip package: the load has said what there is to say
    }
    if (!package.is())
        return {};
    for (const rtl::OUString &name : package->getElementNames()) {
        try {
            Reference<css::io::XInputStream> in(package->getByName(name), UNO_QUERY);
            Sequence<sal_Int8> chunk;
            while (in.is() && in->readBytes(chunk, 65536) > 0) {
            }
        } catch (const css::uno::Exception &) {
            return Utf8(name);
        }
    }
    return {};
}

std::string ReadWarningText(const std::string &warning)
{
    return "LibreOffice warned while reading it (" + warning + "); all it read was converted, as LibreOffice prints it";
}

std::string RefusedLoadText(const std::string &reason)
{
    return "LibreOffice could not read the document (" + reason + "); it is damaged, so none of it was converted.";
}

} // namespace folivane::engine
