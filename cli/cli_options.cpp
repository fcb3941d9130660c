#include "cli/cli_options.h"

#include "cli/stderr_prompt.h"
#include "common/error_report.h"
#include "common/native_names.h"
#include "common/paths.h"
#include "filelist/folder_files.h"
#include "filelist/folder_walk.h"
#include "filelist/list_folder_files.h"
#include "filelist/unnamed_report.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include <cstdio>

namespace folivane {

namespace {

const QString kSearchTag = QStringLiteral("in folivane-cli.DocumentsInFolder ");

const QStringList kDocumentPatterns = {
    QStringLiteral("*.doc"),  QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.dot"),
    QStringLiteral("*.dotx"), QStringLiteral("*.dotm"), QStringLiteral("*.odt"),  QStringLiteral("*.ott"),
    QStringLiteral("*.fodt"), QStringLiteral("*.rtf"),  QStringLiteral("*.sxw"),  QStringLiteral("*.wpd"),
    QStringLiteral("*.wps"),
};

const char *kDescription =
    "Turns word-processor documents (.doc, .docx, .odt, .rtf, ...) into PNG images, one per page:\n"
    "NAME_1.png, NAME_2.png, ... for each document NAME.\n"
    "\n"
    "Folders are searched with all their subfolders by the rules of the window's \"Add All Word\n"
    "Files In Folder\": breadth first (a folder's own files, then those of its subfolders, level\n"
    "by level), each folder's files in name order, letters compared without regard to case.\n"
    "Taken: regular files (links to them too) with the extensions .doc .docx .docm .dot .dotx\n"
    ".dotm .odt .ott .fodt .rtf .sxw .wpd .wps, in any letter case. Left out: names beginning\n"
    "with \"~\" (office lock and backup files); hidden files (names beginning with \".\") that\n"
    "their owner may write; subfolders whose names hold a control character or \"?\"; folders\n"
    "that cannot be read, with their own files; a folder met a second time through links.\n"
    "Files and folders whose names are not valid UTF-8 cannot be opened by name: they are\n"
    "reported, with the bad bytes as \\xNN, and left out.\n"
    "\n"
    "Progress, failure reports and a summary go to standard error.\n"
    "Exit status: 0 when every document converted, 1 when any failed or was left out, 2 for\n"
    "bad usage, 130 or 143 when ended by SIGINT (Ctrl-C) or SIGTERM; pages written by then\n"
    "are kept.";

bool IsDocumentName(const QString &name)
{
    for (const QString &pattern : kDocumentPatterns)
        if (MatchesWildcard(name, pattern))
            return true;
    return false;
}

} // namespace

QStringList DocumentsInFolder(const QString &folder, Prompt &prompt, QList<QByteArray> &unnamed)
{
    // The window's walk and file rules, taking every file, then the document extensions.
    QStringList folders{folder + kSeparator};
    GetSubDirectories2016(folders, true, prompt, &unnamed);
    Procedure proc(prompt, kSearchTag);
    QStringList found;
    QList<QByteArray> unnamedFiles;
    AppendFolderSetFiles(
        folders, QStringLiteral("*.*"), proc,
        [&](const QString &path) {
            if (IsDocumentName(FileNameOf(path)))
                found.append(path);
        },
        &unnamedFiles);
    for (const QByteArray &path : std::as_const(unnamedFiles))
        if (IsDocumentName(QFile::decodeName(path.mid(path.lastIndexOf('/') + 1))))
            unnamed.append(path);
    return found;
}

std::optional<CliOptions> ParseCommandLine(const QList<QByteArray> &arguments, Prompt &prompt, int &exitStatus)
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
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("How pages are drawn: auto (default), tiles (fast, from the screen layout) or "
                                                   "print (from LibreOffice's own PDF export; slower, exactly the printed pages). "
                                                   "auto uses print for documents with vertical writing."),
                                    QStringLiteral("auto|tiles|print"), QStringLiteral("auto"));
    parser.addOptions({out, beside, dpi, timeout, render});
    parser.addPositionalArgument(QStringLiteral("documents"), QStringLiteral("Document files and folders to convert, in order."),
                                 QStringLiteral("DOCUMENT|FOLDER..."));

    auto usage = [&](const QString &why) -> std::optional<CliOptions> {
        StderrPrompt::print(QStringLiteral("folivane-cli: ") + why);
        StderrPrompt::print(QStringLiteral("Try 'folivane-cli --help'."));
        exitStatus = 2;
        return std::nullopt;
    };

    // An argument that is not valid text is parsed in its escaped form, and remembered, so that
    // it is reported by that form and never taken for the name of another file.
    QStringList texts;
    QHash<QString, QByteArray> unnamedArguments;
    for (const QByteArray &argument : arguments) {
        if (HasTextName(argument)) {
            texts.append(QFile::decodeName(argument));
        } else {
            texts.append(EscapedName(argument));
            unnamedArguments.insert(texts.back(), argument);
        }
    }

    if (!parser.parse(texts))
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
    if (unnamedArguments.contains(options.outputFolder))
        return usage(QStringLiteral("the folder name %1 is not valid UTF-8 text.").arg(options.outputFolder));
    bool ok = false;
    options.dpi = parser.value(dpi).toInt(&ok);
    if (!ok || options.dpi < 24 || options.dpi > 600)
        return usage(QStringLiteral("--dpi needs a whole number from 24 to 600."));
    if (parser.isSet(timeout)) {
        options.timeoutSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || options.timeoutSeconds < 1)
            return usage(QStringLiteral("--timeout needs a whole number of seconds, at least 1."));
    }
    const std::optional<engine::RenderMode> mode = engine::ParseRenderMode(parser.value(render).toStdString());
    if (!mode)
        return usage(QStringLiteral("--render takes auto, tiles or print, not \"%1\".").arg(parser.value(render)));
    options.render = *mode;
    if (parser.positionalArguments().isEmpty())
        return usage(QStringLiteral("name at least one document or folder."));

    // Taken against the current folder now, so that nothing later derives a folder from a bare name.
    options.outputFolder = AbsolutePath(options.outputFolder);
    QList<QByteArray> unnamed;
    for (const QString &argument : parser.positionalArguments()) {
        if (unnamedArguments.contains(argument)) {
            unnamed.append(unnamedArguments.value(argument));
            continue;
        }
        const QFileInfo info(AbsolutePath(argument));
        if (info.isDir())
            options.documents << DocumentsInFolder(info.absoluteFilePath(), prompt, unnamed);
        else
            options.documents << info.absoluteFilePath();
    }
    ReportUnnamedPaths(prompt, unnamed);
    options.leftOut = static_cast<int>(unnamed.size());
    exitStatus = 0;
    return options;
}

} // namespace folivane
