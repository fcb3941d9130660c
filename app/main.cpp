#include "app/form1.h"
#include "app/qt_prompt.h"
#include "common/config.h"
#include "common/settings_store.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QString::fromLatin1(folivane::config::kProductName));
    QApplication::setDesktopFileName(QStringLiteral("folivane"));

    folivane::QtPrompt prompt;
    folivane::SettingsStore settings;
    folivane::Form1 form(folivane::DefaultEnvironment(prompt, settings));
    prompt.setParentWidget(&form);

    // Without a word processor to drive, start-up says so and ends the program (exit code 1).
    form.Form_Load();
    form.AddCommandLineFiles(QApplication::arguments().mid(1));
    form.centreOnScreen();
    form.show();
    return app.exec();
}
