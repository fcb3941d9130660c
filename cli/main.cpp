#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/stderr_prompt.h"
#include "cli/summarize.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folivane-cli"));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIVANE_VERSION));
    // The arguments' own bytes: a name that is not valid text must not turn into another name.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    folivane::StderrPrompt prompt;
    int status = 0;
    const auto options = folivane::ParseCommandLine(arguments, prompt, status);
    if (!options)
        return status;
    if (!options->summarize.isEmpty())
        return folivane::RunSummarize(options->summarize);
    return folivane::RunCommandLine(*options);
}
