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
    // What runs is the user's LibreOffice, not Word, and the engine never touches it: nothing
    // needs closing. The question itself is the program's own.
    const QString question = QStringLiteral("LibreOffice is open. %1 converts with its own engine and leaves "
                                            "your LibreOffice and its documents alone, so you need not close it.")
                                 .arg(ApplicationTitle())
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
