#include "cli/cli_options.h"
#include "cli/cli_run.h"

#include <QCoreApplication>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("folivane-cli"));
    int status = 0;
    const auto options = folivane::ParseCommandLine(QCoreApplication::arguments(), status);
    if (!options)
        return status;
    return folivane::RunCommandLine(*options);
}
