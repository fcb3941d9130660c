// A window program with an engine that cannot start: prints every message box it is shown and
// what happens afterwards, so that the presence-check test can watch a real program end.

#include "app/form1.h"
#include "common/settings_store.h"
#include "convert/word.h"
#include "support/scripted_prompt.h"

#include <QApplication>
#include <QFileInfo>
#include <QStandardPaths>

#include <cstdio>

namespace {

class PrintingPrompt : public folivane::testing::ScriptedPrompt {
public:
    void message(const QString &text, const QString &title, Icon icon = Icon::None) override
    {
        ScriptedPrompt::message(text, title, icon);
        const QByteArray out = "BOX " + title.toUtf8() + ' ' + QByteArray::number(static_cast<int>(icon)) + '\n'
            + text.toUtf8() + "\n<END>\n";
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    if (argc != 2) {
        std::fputs("usage: presence_child <settings file>\n", stderr);
        return 2;
    }
    folivane::word::EngineOptions options = folivane::word::CurrentEngineOptions();
    options.workerExecutable = QStringLiteral("/nonexistent/folivane-engine");
    options.officeProgramFolder = QStringLiteral("/nonexistent/office");
    folivane::word::SetEngineOptions(options);

    PrintingPrompt prompt;
    folivane::SettingsStore settings(QString::fromLocal8Bit(argv[1]));
    folivane::Form1Environment env = folivane::DefaultEnvironment(prompt, settings);
    env.programFolder = QFileInfo(QString::fromLocal8Bit(argv[1])).absolutePath();
    env.desktopLocation = [] { return QStringLiteral("/home/tester/Desktop"); };
    folivane::Form1 form(env);
    form.Form_Load();
    std::puts("WINDOW SHOWN");
    std::fflush(stdout);
    form.show();
    return 0;
}
