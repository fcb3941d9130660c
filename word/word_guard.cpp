#include "word/word_guard.h"

#include "common/app_title.h"
#include "common/failure.h"
#include "common/settings_store.h"
#include "word/word.h"

namespace folivane {

bool IsWordRunning()
{
    try {
        auto running = word::GetRunningApplication();
        return running && running->Name() == QStringLiteral("Microsoft Word");
    } catch (...) {
        return false;
    }
}

bool WordOpenCancels(Prompt &prompt, SettingsStore *settings)
{
    if (!IsWordRunning())
        return false;
    bool ask = true;
    try {
        ask = !settings || settings->get(settings::kAskWhenOfficeOpen);
    } catch (const Failure &) {
        // A value the store cannot read asks, as before the user ever chose.
    }
    if (!ask)
        return false;
    const QString question = QStringLiteral("Word may be open. It is recommended that you close Word first. "
                                            "Close LibreOffice (the process soffice.bin) if necessary.")
        + QStringLiteral("\r\n\r\n") + QStringLiteral("Would you like to proceed anyway?");
    if (!settings)
        return !prompt.askYesNo(question, ApplicationTitle());
    const Prompt::CheckedAnswer answer = prompt.askYesNoWithCheck(question, ApplicationTitle(), Prompt::kDoNotAskAgainText);
    // Only going on is remembered: a remembered no would make Start do nothing, without a word.
    if (answer.yes && answer.ticked)
        settings->set(settings::kAskWhenOfficeOpen, false);
    return !answer.yes;
}

} // namespace folivane
