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

// The options QApplication takes off the command line itself, with a value and without; it
// accepts them after "-" or "--", and a value after "=" too.
const QStringList kQtOptionsWithValue = {
    QStringLiteral("platform"), QStringLiteral("platformpluginpath"), QStringLiteral("platformtheme"),
    QStringLiteral("plugin"), QStringLiteral("qwindowgeometry"), QStringLiteral("geometry"),
    QStringLiteral("qwindowtitle"), QStringLiteral("title"), QStringLiteral("qwindowicon"), QStringLiteral("icon"),
    QStringLiteral("display"), QStringLiteral("name"), QStringLiteral("style"), QStringLiteral("stylesheet"),
    QStringLiteral("session"), QStringLiteral("qmljsdebugger")};
const QStringList kQtFlags = {QStringLiteral("reverse"), QStringLiteral("widgetcount"), QStringLiteral("nograb"),
                              QStringLiteral("dograb"), QStringLiteral("sync"), QStringLiteral("testability")};

// The command line as our parser sees it once QApplication has taken its own options.
QStringList WithoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &argument = arguments[i];
        if (argument == QLatin1String("--")) {
            kept << arguments.mid(i);
            break;
        }
        if (i == 0 || !argument.startsWith(u'-') || argument.size() < 2) {
            kept << argument;
            continue;
        }
        const QString option = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString name = option.section(u'=', 0, 0);
        if (kQtFlags.contains(name))
            continue;
        if (kQtOptionsWithValue.contains(name)) {
            if (!option.contains(u'='))
                ++i; // its value
            continue;
        }
        kept << argument;
    }
    return kept;
}

} // namespace

void AnswerHelpOrVersion(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments = WithoutQtOptions(arguments);
    QCommandLineParser parser;
    Describe(parser);
    // A bad option is answered here as well: QApplication would first need a display, and
    // without one it aborts before the option is looked at.
    const bool read = parser.parse(arguments);
    if (read && !parser.isSet(QStringLiteral("help")) && !parser.isSet(QStringLiteral("version"))
        && !parser.isSet(QStringLiteral("help-all")))
        return;
    QCoreApplication app(argc, argv);
    SetNames();
    parser.process(arguments); // prints and ends the program
}

QStringList CommandLinePaths()
{
    QCommandLineParser parser;
    Describe(parser);
    parser.process(QCoreApplication::arguments());
    return parser.positionalArguments();
}

} // namespace folivane
