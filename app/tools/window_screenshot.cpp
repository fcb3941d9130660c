// Takes the picture of the main window shown in the README: the window as it looks after
// "Load Sample/Example Files", with settings kept in a throw-away file.
//
//   xvfb-run -s "-screen 0 800x600x24" window_screenshot docs/screenshot.png [PROGRAM_FOLDER]
//   xvfb-run -s "-screen 0 1024x700x24" env QT_SCALE_FACTOR=2 window_screenshot --screen docs/screenshot-1024x700-scale2.png
//
// PROGRAM_FOLDER (default: the build's bin folder) is where the Samples folder is taken from,
// so the picture can show the paths of an installed program. --screen takes the whole screen,
// to show where the window lies on it.

#include "app/form1.h"
#include "app/sample_files.h"
#include "common/settings_store.h"
#include "common/prompt.h"

#include <QApplication>
#include <QLineEdit>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
// The picture is taken without anyone to answer: every box is answered with its default.
class SilentPrompt : public folivane::Prompt {
public:
    void message(const QString &, const QString &, Icon) override {}
    bool askYesNo(const QString &, const QString &) override { return false; }
    std::optional<QString> input(const QString &, const QString &, const QString &) override { return std::nullopt; }
    QStringList openFiles(const OpenFilesRequest &) override { return {}; }
    QString browseForFolder(const QString &, const QString &) override { return {}; }
    bool openExternally(const QUrl &) override { return false; }
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool wholeScreen = argc > 1 && QByteArray(argv[1]) == "--screen";
    if (wholeScreen) {
        --argc;
        ++argv;
    }
    if (argc != 2 && argc != 3) {
        std::fputs("usage: window_screenshot [--screen] <output.png> [program folder]\n", stderr);
        return 2;
    }
    QTemporaryDir dir;
    SilentPrompt prompt;
    folivane::SettingsStore settings(dir.filePath(QStringLiteral("settings.ini")));
    folivane::Form1Environment env = folivane::DefaultEnvironment(prompt, settings);
    env.programFolder = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(FOLIVANE_BIN_DIR);
    env.wordProbe = [] { return std::optional<QString>(); };
    env.random = [] { return 0.5; };
    env.defaultOutputFolder = [] { return QStringLiteral("/home/ada/Desktop"); };
    env.endProgram = [](int code) { std::exit(code); };
    folivane::Form1 form(env);
    form.Form_Load();
    form.PushButton5_Click();
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QStringLiteral("/home/ada/Pictures/Pages/"));
    form.showCentred();

    int status = 1;
    QTimer::singleShot(1500, &app, [&] {
        const QPixmap shot = form.screen()->grabWindow(wholeScreen ? 0 : form.winId());
        status = shot.save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
        app.quit();
    });
    app.exec();
    return status;
}
