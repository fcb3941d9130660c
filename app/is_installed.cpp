#include "app/is_installed.h"

#include "common/app_title.h"
#include "common/prompt.h"
#include "convert/word.h"

namespace folivane {

QString WordMissingMessage()
{
    return QStringList{
        QStringLiteral("Error 842001. A normal instance of Word could not be created."),
        QStringLiteral("1. Please make sure Word is installed on this computer."),
        QStringLiteral("2. Please open Word normally and make sure a blank document opens immediately without any "
                       "interrupting window (such as an Word file recovery window)."),
        QStringLiteral("3. Please make sure that when you double-click on a DOC or DOCX file that Word opens normally "
                       "without any interrupting messages."),
        QStringLiteral("4. All versions of Word are supported by this software except for the rare Word Starter and "
                       "Student editions."),
    }.join(QStringLiteral("\r\n\r\n"));
}

bool WordCanBeDriven()
{
    try {
        const std::unique_ptr<word::Application> app = word::CreateApplication();
        if (!app)
            return false;
        try {
            app->quit();
        } catch (...) {
            // A refused quit still means an instance could be created.
        }
        return true;
    } catch (...) {
        return false;
    }
}

void IsInstalled(Prompt &prompt, const std::function<bool()> &probe, const std::function<void()> &endProgram)
{
    bool ok = false;
    try {
        ok = probe();
    } catch (...) {
        ok = false;
    }
    if (ok)
        return;
    prompt.message(WordMissingMessage(), ApplicationTitle(), Prompt::Icon::None);
    endProgram();
}

} // namespace folivane
