#include "app/command_line.h"

#include "common/config.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace folivane {

namespace {

void SetNames()
{
    QCoreApplication::setApplicationName(QString::fromLatin1(config::kProductName));
    QCoreApplication::setApplicationVersion(QStringLiteral(FOLIVANE_VERSION));
}

void Describe(QCommandLineParser &parser)
{
    SetNames();
    parser.setApplicationDescription(QStringLiteral(
        "Turns word-processor documents (.doc, .docx, .odt, .rtf, ...) into PNG images, one per page.\n"
        "Opens the window with the documents named in its list; a folder adds the documents of its tree.\n"
        "folivane-cli converts without a window."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("DOCUMENT"),
                                 QStringLiteral("A document to list, or a folder: the documents of its tree."),
                                 QStringLiteral("[DOCUMENT|FOLDER...]"));
}

} // namespace

void AnswerHelpOrVersion(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    QCommandLineParser parser;
    Describe(parser);
    // Qt's own options (-platform, ...) are unknown here; only help and version matter now.
    parser.parse(arguments);
    if (!parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version"))
        && !parser.isSet(QStringLiteral("help-all")))
        return;
    QCoreApplication app(argc, argv);
    SetNames();
    parser.process(app); // prints and ends the program
}

QStringList CommandLinePaths()
{
    QCommandLineParser parser;
    Describe(parser);
    parser.process(QCoreApplication::arguments());
    return parser.positionalArguments();
}

} // namespace folivane
