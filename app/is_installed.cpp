/*
 * Finds out whether a word-processor instance can be created and, when it cannot, explains what to
 * check and ends the program. WhyWordCannotBeDriven creates an instance and quits it again,
 * turning every failure into a reason text. IsInstalled runs any such probe, shows
 * WordMissingMessage built from the reason, and then calls endProgram.
 */
#include "app/is_installed.h"

#include "common/app_title.h"
#include "common/failure.h"
#include "common/prompt.h"
#include "word/word.h"

namespace folivane {

QString WordMissingMessage(const QString &reason)
{
    // The paragraphs are separated by CRLF blank lines.
    return QStringList{
        QStringLiteral("Error 842001. A normal instance of LibreOffice Writer could not be created."),
        QStringLiteral("1. Please make sure LibreOffice Writer is installed on this computer "
                       "(Debian package libreoffice-writer: sudo apt-get install libreoffice-writer)."),
        QStringLiteral("2. Please open LibreOffice Writer normally and make sure a blank document opens."),
        QStringLiteral("3. Please make sure the document engine folivane-engine is installed beside this program; "
                       "reinstall Folivane if it is missing."),
        QStringLiteral("4. The LibreOffice of Debian 12 (version 7.4) is supported. Pages look as intended with the "
                       "fonts of the packages fonts-liberation2, fonts-crosextra-carlito, fonts-crosextra-caladea, "
                       "fonts-dejavu-core and fonts-noto-cjk."),
        QStringLiteral("Reason: ") + reason,
    }.join(QStringLiteral("\r\n\r\n"));
}

std::optional<QString> WhyWordCannotBeDriven()
{
    try {
        const std::unique_ptr<word::Application> app = word::CreateApplication();
        // A null instance with no exception still counts as a failure.
        if (!app)
            return QStringLiteral("The document engine gave no instance.");
        try {
            app->quit();
        } catch (...) {
            // A refused quit still means an instance could be created.
        }
        return std::nullopt;
    } catch (const std::exception &e) {
        return DescriptionOf(e);
    } catch (...) {
        return QStringLiteral("The document engine failed for an unknown reason.");
    }
}

void IsInstalled(Prompt &prompt, const EngineProbe &probe, const std::function<void()> &endProgram)
{
    std::optional<QString> reason;
    try {
        // The probe is meant never to fail, but one that throws still yields a reason, so the user
        // is told instead of start-up breaking.
        reason = probe();
    } catch (const std::exception &e) {
        reason = DescriptionOf(e);
    } catch (...) {
        reason = QStringLiteral("The check failed for an unknown reason.");
    }
    if (!reason)
        return;
    prompt.message(WordMissingMessage(*reason), ApplicationTitle(), Prompt::Icon::None);
    // Called only after the message box has been closed.
    endProgram();
}

} // namespace folivane
