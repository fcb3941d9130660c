/*
 * Answers help or version arguments before the application object exists. It then builds the
 * prompt, settings and window, runs start-up, adds command-line files, and shows the window
 * centred before the event loop.
 */
#include "app/command_line.h"
#include "app/end_on_signals.h"
#include "app/form1.h"
#include "app/qt_prompt.h"
#include "common/settings_store.h"

#include <QApplication>

int main(int argc, char **argv)
{
    folivane::AnswerHelpOrVersion(argc, argv);
    QApplication app(argc, argv);
    QApplication::setDesktopFileName(QStringLiteral("folivane"));
    const QStringList paths = folivane::CommandLinePaths();
    const auto signalWatch = folivane::EndProgramOnSignals();

    folivane::QtPrompt prompt;
    folivane::SettingsStore settings;
    folivane::Form1 form(folivane::DefaultEnvironment(prompt, settings));
    // Dialogs get their parent only once the window exists.
    prompt.setParentWidget(&form);

    // Without a word processor to drive, start-up says so and ends the program (exit code 1).
    form.Form_Load();
    form.AddCommandLineFiles(paths);
    form.showCentred();
    return app.exec();
}
