#include "cli/cli_options.h"

#include "cli/stderr_prompt.h"
#include "common/paths.h"

#include <QCommandLineParser>
#include <QDirIterator>
#include <QFileInfo>

#include <cstdio>

namespace folivane {

namespace {

const QStringList kDocumentPatterns = {
    QStringLiteral("*.doc"),  QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.dot"),
    QStringLiteral("*.dotx"), QStringLiteral("*.dotm"), QStringLiteral("*.odt"),  QStringLiteral("*.ott"),
    QStringLiteral("*.fodt"), QStringLiteral("*.rtf"),  QStringLiteral("*.sxw"),  QStringLiteral("*.wpd"),
    QStringLiteral("*.wps"),
};

const char *kDescription =
    "Turns word-processor documents (.doc, .docx, .odt, .rtf, ...) into PNG images, one per page:\n"
    "NAME_1.png, NAME_2.png, ... for each document NAME.\n"
    "Folders are searched (with their subfolders) for document files.\n"
    "Progress, failure reports and a summary go to standard error.\n"
    "Exit status: 0 when every document converted, 1 when any failed, 2 for bad usage,\n"
    "130 or 143 when ended by SIGINT (Ctrl-C) or SIGTERM; pages written by then are kept.";

} // namespace

QStringList DocumentsInFolder(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, kDocumentPatterns, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    return found;
}

std::optional<CliOptions> ParseCommandLine(const QStringList &arguments, int &exitStatus)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("out")},
                                 QStringLiteral("Save every page image in DIR (created when missing)."), QStringLiteral("DIR"));
    const QCommandLineOption beside(QStringList{QStringLiteral("b"), QStringLiteral("beside")},
                                    QStringLiteral("Save the page images beside each source document."));
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Resolution in pixels per inch, 24 to 600 (default 96)."),
                                 QStringLiteral("N"), QStringLiteral("96"));
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Give up on a document when the engine takes longer than SECONDS for one "
                                                    "step (default 120, or $FOLIVANE_ENGINE_TIMEOUT)."),
                                     QStringLiteral("SECONDS"));
    parser.addOptions({out, beside, dpi, timeout});
    parser.addPositionalArgument(QStringLiteral("documents"), QStringLiteral("Document files and folders to convert, in order."),
                                 QStringLiteral("DOCUMENT|FOLDER..."));

    auto usage = [&](const QString &why) -> std::optional<CliOptions> {
        StderrPrompt::print(QStringLiteral("folivane-cli: ") + why);
        StderrPrompt::print(QStringLiteral("Try 'folivane-cli --help'."));
        exitStatus = 2;
        return std::nullopt;
    };

    if (!parser.parse(arguments))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        exitStatus = 0;
        return std::nullopt;
    }

    CliOptions options;
    if (parser.isSet(out) == parser.isSet(beside))
        return usage(QStringLiteral("choose where the images go: --out DIR or --beside."));
    options.beside = parser.isSet(beside);
    options.outputFolder = parser.value(out);
    bool ok = false;
    options.dpi = parser.value(dpi).toInt(&ok);
    if (!ok || options.dpi < 24 || options.dpi > 600)
        return usage(QStringLiteral("--dpi needs a whole number from 24 to 600."));
    if (parser.isSet(timeout)) {
        options.timeoutSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || options.timeoutSeconds < 1)
            return usage(QStringLiteral("--timeout needs a whole number of seconds, at least 1."));
    }
    if (parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("name at least one document or folder."));

    // Taken against the current folder now, so that nothing later derives a folder from a bare name.
    options.outputFolder = AbsolutePath(options.outputFolder);
    for (const QString &argument : parser.positionalArguments()) {
        const QString path = AbsolutePath(argument);
        if (QFileInfo(path).isDir())
            options.documents << DocumentsInFolder(path);
        else
            options.documents << path;
    }
    exitStatus = 0;
    return options;
}

} // namespace folivane
