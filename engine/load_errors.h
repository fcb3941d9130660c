#pragma once

// What LibreOffice says while it loads a document. Nobody is there to answer it, and without an
// answer LibreOffice carries on with what it could read: a document whose text is damaged opens as
// an empty page. Part of the UNO module.

#include <com/sun/star/task/XInteractionHandler.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>

#include <cppuhelper/implbase1.hxx>

#include <mutex>
#include <stdexcept>
#include <string>

namespace folivane::engine {

// A load that LibreOffice reported as failed or as losing content: the document is not to be
// converted at all, by any route.
class LoadRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Answers every question of a load with "no" (no repair, no password, no macros) and keeps the
// errors, and apart from them the warnings that may mean lost content, in LibreOffice's terms.
class LoadInteraction : public cppu::WeakImplHelper1<com::sun::star::task::XInteractionHandler> {
public:
    void SAL_CALL handle(const com::sun::star::uno::Reference<com::sun::star::task::XInteractionRequest> &request) override;
    // Empty when no error was reported; else the reason, for the user.
    std::string problem() const;
    // The first warning of a read error (the load went on with what it read); empty when none.
    std::string warning() const;
    // LibreOffice found the zip package damaged while it was looking for the document's type.
    bool brokenPackage() const;
    // The load failed for want of a password (an encryption our own look at the file missed).
    bool passwordRequired() const;

private:
    mutable std::mutex m_mutex;
    std::string m_problem;
    std::string m_warning;
    bool m_brokenPackage = false;
    bool m_passwordRequired = false;
};

// The first part of the zip package at fileUrl whose data cannot be read back (a bad checksum, a
// cut or damaged compressed stream); empty when every part reads, or the file is no zip package.
std::string DamagedPackagePart(const com::sun::star::uno::Reference<com::sun::star::uno::XComponentContext> &context,
                               const std::string &fileUrl);

// The user's words for a warning on a document that was read and converted all the same.
std::string ReadWarningText(const std::string &warning);

// The user's sentence for a load LibreOffice reported as failed or losing content.
std::string RefusedLoadText(const std::string &reason);

} // namespace folivane::engine
