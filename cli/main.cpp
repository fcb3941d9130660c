#include "cli/cli_options.h"
#include "cli/cli_run.h"
#include "cli/stderr_prompt.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folivane-cli"));
    // The arguments' own bytes: a name that is not valid text must not turn into another name.
    QList<QByteArray> arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QByteArray(argv[i]));
    folivane::StderrPrompt prompt;
    int status = 0;
    const auto options = folivane::ParseCommandLine(arguments, prompt, status);
    if (!options)
        return status;
    return folivane::RunCommandLine(*options);
}
