// The window program with scripted prompts, for tests that must watch a real program end.
//
//   folivane_window_child no-engine <settings file>
//       The engine cannot start: start-up shows its message and the program ends.
//   folivane_window_child close-during-run <settings file> <document> <output folder>
//       Starts converting the document and closes the window while page 3 is being made
//       (answering yes when asked whether to).
//   folivane_window_child signal-during-run <settings file> <document> <output folder> <signal>
//       The same run, ended by the signal (its number) sent to the program at page 3, which
//       handles signals as the window program does.
//
// Every message box is printed to standard output, then "WINDOW SHOWN" once start-up is over;
// before closing, "WORKERS" with the process ids of this program's children, then "CLOSING".

#include "app/end_on_signals.h"
#include "app/form1.h"
#include "support/run_without_guard.h"
#include "common/settings_store.h"
#include "word/word.h"
#include "filelist/file_list_view.h"
#include "support/scripted_prompt.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <unistd.h>

using folivane::testing::RunWithoutGuard;

namespace {

class PrintingPrompt : public folivane::testing::ScriptedPrompt {
public:
    void message(const QString &text, const QString &title, Icon icon = Icon::None) override
    {
        ScriptedPrompt::message(text, title, icon);
        Print("BOX " + title.toUtf8() + ' ' + QByteArray::number(static_cast<int>(icon)) + '\n' + text.toUtf8()
              + "\n<END>\n");
    }
    bool reportFailure(const FailureReport &report, bool offerToGoOn) override
    {
        ScriptedPrompt::reportFailure(report, offerToGoOn);
        Print("BOX " + report.title.toUtf8() + ' ' + QByteArray::number(static_cast<int>(Icon::Warning)) + '\n'
              + report.text.toUtf8() + "\n<END>\n");
        return false;
    }
    static void Print(const QByteArray &out)
    {
        std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
        std::fflush(stdout);
    }
};

QByteArray ChildProcesses()
{
    QByteArray pids;
    const QByteArray self = "PPid:\t" + QByteArray::number(::getpid()) + '\n';
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile status(QStringLiteral("/proc/%1/status").arg(entry));
        if (status.open(QIODevice::ReadOnly) && status.readAll().contains(self))
            pids += ' ' + entry.toLatin1();
    }
    return pids;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const bool signalDuringRun = mode == u"signal-during-run" && argc == 6;
    const bool closeDuringRun = (mode == u"close-during-run" && argc == 5) || signalDuringRun;
    if (!(mode == u"no-engine" && argc == 3) && !closeDuringRun) {
        std::fputs("usage: folivane_window_child no-engine <settings> | close-during-run <settings> <doc> <out> | "
                   "signal-during-run <settings> <doc> <out> <signal>\n",
                   stderr);
        return 2;
    }
    if (!closeDuringRun) {
        folivane::word::EngineOptions options = folivane::word::CurrentEngineOptions();
        options.workerExecutable = QStringLiteral("/nonexistent/folivane-engine");
        options.officeProgramFolder = QStringLiteral("/nonexistent/office");
        folivane::word::SetEngineOptions(options);
    }

    const auto signalWatch = folivane::EndProgramOnSignals();
    PrintingPrompt prompt;
    const QString settingsFile = QString::fromLocal8Bit(argv[2]);
    folivane::SettingsStore settings(settingsFile);
    folivane::Form1Environment env = folivane::DefaultEnvironment(prompt, settings);
    env.programFolder = QFileInfo(settingsFile).absolutePath();
    env.defaultOutputFolder = [] { return QStringLiteral("/home/tester/Desktop"); };
    env.makeBatchRun = [](folivane::RunHost &host) { return std::make_unique<RunWithoutGuard>(host); };
    folivane::Form1 form(env);
    form.Form_Load();
    PrintingPrompt::Print("WINDOW SHOWN\n");
    form.show();
    if (!closeDuringRun)
        return 0;

    prompt.yesNoAnswers.push_back(true); // yes, close while the run goes
    form.listView()->addEntry(QString::fromLocal8Bit(argv[3]));
    form.findChild<QLineEdit *>(QStringLiteral("Text1"))->setText(QString::fromLocal8Bit(argv[4]) + u'/');
    auto *bar = form.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &form, [&] {
        if (bar->text().contains(QStringLiteral("(Page 3"))) {
            watch.stop();
            PrintingPrompt::Print("WORKERS" + ChildProcesses() + "\nCLOSING\n");
            if (signalDuringRun)
                ::kill(::getpid(), std::atoi(argv[5]));
            else
                form.close();
        }
    });
    watch.start(10);
    QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>(QStringLiteral("PushButton2"))->click(); });
    QTimer::singleShot(120000, &app, [] { std::_Exit(3); });
    return app.exec();
}
