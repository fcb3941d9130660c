#include "word/word_guard.h"

#include "common/app_title.h"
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

bool WordOpenCancels(Prompt &prompt)
{
    if (!IsWordRunning())
        return false;
    const QString question = QStringLiteral("Word may be open. It is recommended that you close Word first. "
                                            "Close LibreOffice (the process soffice.bin) if necessary.")
        + QStringLiteral("\r\n\r\n") + QStringLiteral("Would you like to proceed anyway?");
    return !prompt.askYesNo(question, ApplicationTitle());
}

} // namespace folivane
