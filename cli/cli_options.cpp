/*
 * Turns the program's native arguments into CliOptions, or into an exit status when there is
 * nothing to run. ParseCommandLine escapes arguments that are not valid text and remembers them,
 * hands the rest to QCommandLineParser, then checks each option in a fixed order; the first bad
 * one ends the parse through UsageError with status 2. Help and version print and end with status
 * 0, and --summarize returns before any conversion option is checked. Folder arguments are
 * expanded into their document files by DocumentsInFolder, and every name that is not valid text
 * goes through ReportUnnamedPaths and is counted in leftOut.
 */
#include "cli/cli_options.h"

#include "cli/shard_auto.h"
#include "cli/stderr_prompt.h"
#include "common/error_report.h"
#include "common/native_names.h"
#include "common/paths.h"
#include "common/resolution.h"
#include "filelist/folder_files.h"
#include "filelist/folder_walk.h"
#include "filelist/list_folder_files.h"
#include "filelist/unnamed_report.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace folivane {

namespace {

// The tag given to the Procedure that walks the folders in DocumentsInFolder.
const QString kSearchTag = QStringLiteral("in folivane-cli.DocumentsInFolder ");

// Matched against a file's name only, through IsDocumentName. The help text in kDescription lists
// the same extensions, so a change here needs the same change there.
const QStringList kDocumentPatterns = {
    QStringLiteral("*.doc"),  QStringLiteral("*.docx"), QStringLiteral("*.docm"), QStringLiteral("*.dot"),
    QStringLiteral("*.dotx"), QStringLiteral("*.dotm"), QStringLiteral("*.odt"),  QStringLiteral("*.ott"),
    QStringLiteral("*.fodt"), QStringLiteral("*.rtf"),  QStringLiteral("*.sxw"),  QStringLiteral("*.wpd"),
    QStringLiteral("*.wps"),
};

// Set as the parser's application description and read with QString::fromLatin1, so it must stay
// plain ASCII: UTF-8 bytes in it would show as Latin-1 characters.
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
    "their owner may write; folders that cannot be read, with their own files; a folder met a\n"
    "second time through links.\n"
    "Files and folders whose names are not valid UTF-8 cannot be opened by name: they are\n"
    "reported, with the bad bytes as \\xNN, and left out.\n"
    "\n"
    "Progress, failure reports and a summary go to standard error, in list order.\n"
    "Exit status: 0 when every document converted, 1 when any failed or was left out, a\n"
    "folder held no document or the output folder could not be written, 2 for bad usage,\n"
    "128 + the signal when ended by SIGHUP, SIGINT (Ctrl-C, 130), SIGTERM (143) or SIGQUIT;\n"
    "pages written by then are kept.";
// Appended after the parser's help text only for --help, so it follows the option list. It is also
// read as Latin-1.
const char *kReportFields =
    "\n"
    "Report (--report): one JSON object per line for each document converted, written when it is\n"
    "done, in list order:\n"
    "  path      the document's absolute path\n"
    "  given     the path as given: an argument, a line of --from, or found in a given folder\n"
    "  status    \"ok\" (every wanted page written, nothing failed) or \"failed\"\n"
    "  pages     the document's page count (0 when it could not be read)\n"
    "  files     the page images written, absolute paths in page order\n"
    "  seconds   the time the document took\n"
    "  failures  the texts of its failure reports, in order (empty when ok)\n"
    "  stale     images of pages past its end left by an older version (see --replace-stale)\n"
    "  warnings  the texts of its warnings: linked pictures not loaded (see --follow-links)\n"
    "  range     the pages asked for with --pages (empty: every page); dpi: the resolution\n"
    "  box       the box of --width/--height as WxH, 0 for a free side (empty: none)\n"
    "  render    as given to --render; follow_links: true with --follow-links\n"
    "  size, modified, sha256  the document's bytes, modification time and digest when converted\n"
    "Documents skipped by --resume or belonging to other shards get no line.\n"
    "\n"
    "Many documents, many machines: N copies given the same documents with --shard 1/N ...\n"
    "--shard N/N, each with a --report of its own, convert every document exactly once between\n"
    "them; their reports joined (cat) are the report of the whole batch. Run the copies with\n"
    "GNU parallel (--sshlogin for other machines) or as a batch system's array job. A killed\n"
    "copy goes on where it stopped when run again with --resume and its own report.\n";

// Upper bound of --jobs. It is also printed in the option's help and checked at the end of
// parsing.
constexpr int kMostJobs = 64; // the engine's profile slots
// Both --width and --height must lie from 1 to this value. For example --width 12000 is refused
// with a usage error.
constexpr int kLargestBox = 10000; // pixels; an A4 page is drawn up to 9921 x 14031 (1200 dpi)

// True as soon as the name matches any pattern of kDocumentPatterns. The name must be a bare file
// name, because the patterns carry no folder part.
bool IsDocumentName(const QString &name)
{
    for (const QString &pattern : kDocumentPatterns)
        if (MatchesWildcard(name, pattern))
            return true;
    return false;
}

} // namespace

// The folder list starts with the folder itself plus kSeparator and is handed to
// GetSubDirectories2016, which also receives unnamed for folders whose names are not text.
// AppendFolderSetFiles then takes every file, and the extensions are checked here afterwards.
QStringList DocumentsInFolder(const QString &folder, Prompt &prompt, QList<QByteArray> &unnamed)
{
    // The window's walk and file rules, taking every file, then the document extensions.
    QStringList folders{folder + kSeparator};
    // Folders with bad names go straight into unnamed here. Files with bad names are first
    // collected in unnamedFiles and filtered below.
    GetSubDirectories2016(folders, true, prompt, &unnamed);
    Procedure proc(prompt, kSearchTag);
    QStringList found;
    QList<QByteArray> unnamedFiles;
    AppendFolderSetFiles(
        folders, QStringLiteral("*.*"), proc,
        [&](const QString &path) {
            // Only the last part of the path is matched, so a folder named like a document does
            // not make its files count.
            if (IsDocumentName(FileNameOf(path)))
                found.append(path);
        },
        &unnamedFiles);
    // Keeps only the bad names that would have been documents. The name starts after the last '/',
    // for example "x\xff.docx" from "/a/x\xff.docx"; with no '/', lastIndexOf gives -1, plus one
    // is 0, and the whole path is taken.
    for (const QByteArray &path : std::as_const(unnamedFiles))
        if (IsDocumentName(QFile::decodeName(path.mid(path.lastIndexOf('/') + 1))))
            unnamed.append(path);
    return found;
}

// Two lines go to stderr, the reason and a pointer to the help. The 2 returned is the exit status
// for bad usage given in kDescription.
int UsageError(const QString &why)
{
    StderrPrompt::print(QStringLiteral("folivane-cli: ") + why);
    StderrPrompt::print(QStringLiteral("Try 'folivane-cli --help'."));
    return 2;
}

// Each check below runs only if those before it passed. The options are filled field by field, so
// a nullopt return never carries a partly filled result.
std::optional<CliOptions> ParseCommandLine(const QList<QByteArray> &arguments, Prompt &prompt, int &exitStatus)
{
    // At least 1, whatever the thread count reports. It is the default of --jobs and the base of
    // the memory figure shown in the help of --max-memory.
    const int cores = std::max(1, QThread::idealThreadCount());
    // --help and --version are handled by hand after parse() rather than by process(), so that
    // exitStatus is set here and kReportFields can be appended.
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(kDescription));
    parser.addHelpOption();
    const QCommandLineOption out(QStringList{QStringLiteral("o"), QStringLiteral("out")},
                                 QStringLiteral("Save every page image in DIR (created when missing)."), QStringLiteral("DIR"));
    const QCommandLineOption beside(QStringList{QStringLiteral("b"), QStringLiteral("beside")},
                                    QStringLiteral("Save the page images beside each source document."));
    // Given a default, so parser.value(dpi) always holds text for the check further down.
    const QCommandLineOption dpi(QStringLiteral("dpi"), QStringLiteral("Resolution in pixels per inch, %1 to %2 (default %3).").arg(kMinDpi).arg(kMaxDpi).arg(kDefaultDpi),
                                 QStringLiteral("N"), QString::number(kDefaultDpi));
    const QCommandLineOption width(QStringLiteral("width"),
                                   QStringLiteral("Fit each page in a box W pixels wide, keeping its shape (thumbnails); with "
                                                  "--width or --height the box decides the images' size, not --dpi."),
                                   QStringLiteral("W"));
    const QCommandLineOption height(QStringLiteral("height"), QStringLiteral("Fit each page in a box H pixels high (see --width)."),
                                    QStringLiteral("H"));
    // No default value here: only when --timeout is given is timeoutSeconds changed, and otherwise
    // it keeps what ConversionOptions holds.
    const QCommandLineOption timeout(QStringLiteral("timeout"),
                                     QStringLiteral("Give up on a document when the engine says nothing for SECONDS, 1 to %1 "
                                                    "(default %2, or $FOLIVANE_ENGINE_TIMEOUT); a busy engine is bounded by "
                                                    "--max-time.")
                                         .arg(kLongestTimeoutSeconds)
                                         .arg(kDefaultTimeoutSeconds),
                                     QStringLiteral("SECONDS"));
    // Given a default, so it is always parsed. 0 passes the check and means no limit.
    const QCommandLineOption maxTime(QStringLiteral("max-time"),
                                     QStringLiteral("Stop a document that is still being converted after SECONDS, however busy "
                                                    "the engine is, 0 to %1; 0 is no limit (default %2).")
                                         .arg(kLongestMaxTimeSeconds)
                                         .arg(kDefaultMaxTimeSeconds),
                                     QStringLiteral("SECONDS"), QString::number(kDefaultMaxTimeSeconds));
    // No parser default: the real default is worked out from the final --jobs value once that is
    // known, not from cores.
    const QCommandLineOption maxMemory(QStringLiteral("max-memory"),
                                       QStringLiteral("Stop a document whose engine worker needs more than MB megabytes of "
                                                      "memory, %1 to %2 (default: the machine's memory shared among the jobs "
                                                      "and one more, at most 4096; %3 here with the default jobs).")
                                           .arg(kLeastMaxMemoryMegabytes)
                                           .arg(kMostMaxMemoryMegabytes)
                                           .arg(DefaultMaxMemoryMegabytes(cores)),
                                       QStringLiteral("MB"));
    // The default "auto" always reaches ParseRenderMode, so an unset --render is checked too.
    const QCommandLineOption render(QStringLiteral("render"),
                                    QStringLiteral("How pages are drawn: print (from LibreOffice's own PDF export: exactly the "
                                                   "printed pages) or tiles (painted from LibreOfficeKit's screen layout, which can "
                                                   "lose vertical text and parts of drawings and can break pages differently). auto, "
                                                   "the default, prints every document."),
                                    QStringLiteral("auto|tiles|print"), QStringLiteral("auto"));
    const QCommandLineOption pages(QStringLiteral("pages"),
                                   QStringLiteral("Only these pages, by their number in the document, for example 1-3,7,10- "
                                                  "(default: every page). Each image keeps its page number (NAME_7.png). A "
                                                  "page a document does not have is reported as a failure of that document; "
                                                  "its other pages are still written."),
                                   QStringLiteral("RANGE"));
    const QCommandLineOption report(QStringLiteral("report"),
                                    QStringLiteral("Write a report in JSON Lines, one object per document (fields below), to "
                                                   "FILE, or to standard output with -."),
                                    QStringLiteral("FILE"));
    const QCommandLineOption from(QStringLiteral("from"),
                                  QStringLiteral("Also convert the documents (or folders) listed in FILE, one per line, after "
                                                 "those named as arguments; - reads standard input. The list is read as it is "
                                                 "needed, so it may hold millions of lines."),
                                  QStringLiteral("FILE"));
    const QCommandLineOption null(QStringList{QStringLiteral("0"), QStringLiteral("null")},
                                  QStringLiteral("The --from list's names end in NUL bytes instead of newlines (as find "
                                                 "-print0 writes them), for names that hold newlines."));
    const QCommandLineOption shard(QStringLiteral("shard"),
                                   QStringLiteral("Convert only the documents of part K of N (1 <= K <= N), chosen by a hash of "
                                                  "each document's output name (the name of its images without _N.png and their "
                                                  "folder; with --beside, the document's path without its extension): copies with "
                                                  "1/N ... N/N convert every document exactly once between them, however the list "
                                                  "is ordered or extended and wherever each copy writes. auto takes K/N from a "
                                                  "Slurm job array (SLURM_ARRAY_TASK_ID, _MIN, _COUNT; not an array of one task, "
                                                  "as a task run again alone is) or a Kubernetes Indexed Job (JOB_COMPLETION_INDEX "
                                                  "and JOB_COMPLETIONS)."),
                                   QStringLiteral("K/N|auto"));
    const QCommandLineOption resume(QStringLiteral("resume"),
                                    QStringLiteral("Skip the documents that the earlier report FILE lists as ok and whose page "
                                                   "images are all still there, written into the same place with the same "
                                                   "--pages, --dpi, --width, --height, --render and --follow-links from the same version of the document. With --report FILE too, new lines are added to it."),
                                    QStringLiteral("FILE"));
    // Defaults to the core count, so this value is always parsed and range-checked, even when
    // --jobs is not given.
    const QCommandLineOption jobs(QStringLiteral("jobs"),
                                  QStringLiteral("Convert N documents at once, each with its own engine worker, 1 to %1 (default: "
                                                 "the number of cores, %2 here). The images, messages and report are the same "
                                                 "as with 1, in list order.")
                                      .arg(kMostJobs)
                                      .arg(cores),
                                  QStringLiteral("N"), QString::number(cores));
    const QCommandLineOption quiet(QStringList{QStringLiteral("q"), QStringLiteral("quiet")},
                                   QStringLiteral("No progress: only failures and the summary. Without it, a live progress line "
                                                  "is shown when standard error is a terminal, a line per document otherwise."));
    const QCommandLineOption summarize(QStringLiteral("summarize"),
                                       QStringLiteral("Convert nothing: sum up the reports named as arguments (of one run or "
                                                      "several, - for standard input) on standard output: documents, pages, "
                                                      "failures by cause, the slowest documents."));
        const QCommandLineOption replaceStale(QStringLiteral("replace-stale"),
                                          QStringLiteral("Remove the images of pages past a document's end (NAME_6.png and on "
                                                         "after a 5-page document) left by an older, longer version; without "
                                                         "it they are kept and named in the document's message and report."));
    const QCommandLineOption followLinks(QStringLiteral("follow-links"),
                                         QStringLiteral("Load every picture a document links to on this machine. Without it only "
                                                        "those in the document's folder or below are loaded (after .. and "
                                                        "symbolic links), and the others are named in the document's message "
                                                        "and report and drawn as empty frames. Remote links (http, ftp, smb, "
                                                        "...) are never fetched."));
    // An option missing from this list is refused by parse() as unknown, even though it is
    // declared above.
    parser.addOptions({out, beside, dpi, width, height, timeout, maxTime, maxMemory, render, pages, report, from, null, shard, resume, jobs, quiet, summarize, replaceStale,
                       followLinks});
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("documents"), QStringLiteral("Document files and folders to convert, in order."),
                                 QStringLiteral("DOCUMENT|FOLDER..."));

    // Sets exitStatus to 2 through UsageError and returns nullopt, so each failed check can end
    // the parse in one return.
    auto usage = [&](const QString &why) -> std::optional<CliOptions> {
        exitStatus = UsageError(why);
        return std::nullopt;
    };

    // An argument that is not valid text is parsed in its escaped form, and remembered, so that
    // it is reported by that form and never taken for the name of another file.
    QStringList texts;
    // Maps each escaped text back to the argument's native bytes. Checks below refuse any option
    // value found here, and escaped positional arguments are sent to unnamed.
    QHash<QString, QByteArray> unnamedArguments;
    for (const QByteArray &argument : arguments) {
        // The program's name, which comes first, passes through this step too, and the parser
        // expects it as its first entry.
        if (HasTextName(argument)) {
            texts.append(QFile::decodeName(argument));
        } else {
            texts.append(EscapedName(argument));
            unnamedArguments.insert(texts.back(), argument);
        }
    }

    // Fails on an unknown option or an option missing its value, with the parser's own message.
    if (!parser.parse(texts))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        // The help goes to standard output rather than stderr and counts as success.
        std::fputs(qPrintable(parser.helpText() + QString::fromLatin1(kReportFields)), stdout);
        exitStatus = 0;
        return std::nullopt;
    }

    if (parser.isSet(QStringLiteral("version"))) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()), qPrintable(QCoreApplication::applicationVersion()));
        exitStatus = 0;
        return std::nullopt;
    }

    CliOptions options;
    // --summarize takes only the positional arguments. Every other option is ignored and none of
    // the checks below is made.
    if (parser.isSet(summarize)) {
        options.summarize = parser.positionalArguments();
        if (options.summarize.isEmpty())
            return usage(QStringLiteral("--summarize needs the report files to sum up."));
        return options;
    }
    options.quiet = parser.isSet(quiet);
    // Exactly one of the two is required: equal isSet results mean both were given or neither was.
    if (parser.isSet(out) == parser.isSet(beside))
        return usage(QStringLiteral("choose where the images go: --out DIR or --beside."));
    options.conversion.placement = parser.isSet(beside) ? OutputPlacement::BesideSource : OutputPlacement::Folder;
    // Empty with --beside. It is also empty for an --out given with an empty value, which the next
    // check refuses.
    options.conversion.outputFolder = parser.value(out);
    // An empty name would quietly be the current folder.
    if (parser.isSet(out) && options.conversion.outputFolder.isEmpty())
        return usage(QStringLiteral("--out needs a folder name."));
    // An escaped folder name would be created under its \xNN text, as another folder than the one
    // meant.
    if (unnamedArguments.contains(options.conversion.outputFolder))
        return usage(QStringLiteral("the folder name %1 is not valid UTF-8 text.").arg(options.conversion.outputFolder));
    bool ok = false;
    // toInt clears ok for any text that is not a whole number, such as "300dpi". DpiAccepted then
    // applies the allowed range.
    options.conversion.dpi = parser.value(dpi).toInt(&ok);
    if (!ok || !DpiAccepted(options.conversion.dpi))
        return usage(QStringLiteral("--dpi needs a whole number from %1 to %2.").arg(kMinDpi).arg(kMaxDpi));
    // Both sides go through the same check through pointers to the option and its field. A side
    // not given keeps its ConversionOptions value, and ok is reused from the dpi check.
    for (auto [option, side] : {std::pair{&width, &options.conversion.width}, std::pair{&height, &options.conversion.height}}) {
        if (!parser.isSet(*option))
            continue;
        *side = parser.value(*option).toInt(&ok);
        if (!ok || *side < 1 || *side > kLargestBox)
            return usage(QStringLiteral("--%1 needs a whole number of pixels from 1 to %2.").arg(option->names().constFirst()).arg(kLargestBox));
    }
    if (parser.isSet(timeout)) {
        options.conversion.timeoutSeconds = parser.value(timeout).toInt(&ok);
        if (!ok || options.conversion.timeoutSeconds < 1 || options.conversion.timeoutSeconds > kLongestTimeoutSeconds)
            return usage(QStringLiteral("--timeout needs a whole number of seconds from 1 to %1.").arg(kLongestTimeoutSeconds));
    }
    // Unknown text gives nullopt. The message quotes the text as it was given.
    const std::optional<engine::RenderMode> mode = engine::ParseRenderMode(parser.value(render).toStdString());
    if (!mode)
        return usage(QStringLiteral("--render takes auto, tiles or print, not \"%1\".").arg(parser.value(render)));
    options.conversion.render = *mode;
    if (parser.isSet(pages)) {
        QString why;
        // Parse fills why with the reason it refuses the range, and the reason is shown after
        // "--pages:".
        const auto range = PageRange::Parse(parser.value(pages), &why);
        if (!range)
            return usage(QStringLiteral("--pages: %1.").arg(why));
        options.conversion.pages = *range;
    }
    if (parser.isSet(shard)) {
        QString why;
        // "auto" reads the job-array environment; any other text is parsed as K/N. Both report
        // their reason through why.
        options.shard = parser.value(shard) == QStringLiteral("auto") ? ShardFromEnvironment(&why) : Shard::Parse(parser.value(shard), &why);
        if (!options.shard)
            return usage(QStringLiteral("--shard: %1.").arg(why));
    }
    options.jobs = parser.value(jobs).toInt(&ok);
    if (!ok || options.jobs < 1 || options.jobs > kMostJobs)
        return usage(QStringLiteral("--jobs needs a whole number from 1 to %1.").arg(kMostJobs));
    // Read after --jobs, though the two do not depend on each other. The range is 0 to
    // kLongestMaxTimeSeconds.
    options.conversion.maxTimeSeconds = parser.value(maxTime).toInt(&ok);
    if (!ok || options.conversion.maxTimeSeconds < 0 || options.conversion.maxTimeSeconds > kLongestMaxTimeSeconds)
        return usage(QStringLiteral("--max-time needs a whole number of seconds from 0 to %1.").arg(kLongestMaxTimeSeconds));
    // Computed from the chosen job count, so --jobs 4 on a 16-core machine gives another default
    // than the figure printed in the help, which uses cores.
    options.conversion.maxMemoryMegabytes = DefaultMaxMemoryMegabytes(options.jobs);
    if (parser.isSet(maxMemory)) {
        options.conversion.maxMemoryMegabytes = parser.value(maxMemory).toInt(&ok);
        if (!ok || options.conversion.maxMemoryMegabytes < kLeastMaxMemoryMegabytes ||
            options.conversion.maxMemoryMegabytes > kMostMaxMemoryMegabytes)
            return usage(QStringLiteral("--max-memory needs a whole number of megabytes from %1 to %2.")
                             .arg(kLeastMaxMemoryMegabytes)
                             .arg(kMostMaxMemoryMegabytes));
    }
    // An empty value would be taken as no file at all. These options have a single name, so
    // names().constLast() is the option's own name.
    for (const QCommandLineOption *file : {&report, &from, &resume}) {
        if (parser.isSet(*file) && parser.value(*file).isEmpty())
            return usage(QStringLiteral("--%1 needs a file name (or - where it allows).").arg(file->names().constLast()));
    }
    // Standard input is allowed for --from and standard output for --report, but the earlier
    // report for --resume must be a named file.
    if (parser.value(resume) == QStringLiteral("-"))
        return usage(QStringLiteral("--resume needs the file of an earlier --report, not -."));
    options.reportFile = parser.value(report);
    options.resumeFile = parser.value(resume);
    options.listFile = parser.value(from);
    // An escaped file name would be opened by its \xNN text, which names another file. An empty
    // value, meaning the option is not set, never matches.
    if (unnamedArguments.contains(options.listFile) || unnamedArguments.contains(options.reportFile)
        || unnamedArguments.contains(options.resumeFile))
        return usage(QStringLiteral("the file names of --from, --report and --resume must be valid UTF-8 text."));
    options.nullSeparated = parser.isSet(null);
    options.replaceStale = parser.isSet(replaceStale);
    options.conversion.followLinks = parser.isSet(followLinks);
    // Only --from reads names from a list, so -0 with no list file is refused.
    if (options.nullSeparated && options.listFile.isEmpty())
        return usage(QStringLiteral("-0 (--null) is for a list given with --from."));
    // A run with no arguments and no list would convert nothing, so it is refused as bad usage.
    if (parser.positionalArguments().isEmpty() && options.listFile.isEmpty())
        return usage(QStringLiteral("name at least one document or folder, or a list of them with --from."));

    // Taken against the current folder now, so that nothing later derives a folder from a bare name.
    options.conversion.outputFolder = AbsolutePath(options.conversion.outputFolder);
    // Native paths of every name left out: escaped positional arguments, plus the folders and
    // documents found inside given folders.
    QList<QByteArray> unnamed;
    for (const QString &argument : parser.positionalArguments()) {
        // The native bytes are kept for the report, and the argument is neither converted nor
        // searched as a folder.
        if (unnamedArguments.contains(argument)) {
            unnamed.append(unnamedArguments.value(argument));
            continue;
        }
        // Resolved against the current folder. Anything that is not a folder, including a path
        // that does not exist, is taken as a document and left to the conversion to report.
        const QFileInfo info(AbsolutePath(argument));
        if (info.isDir()) {
            const QString folder = info.absoluteFilePath();
            const QStringList found = DocumentsInFolder(folder, prompt, unnamed);
            // The argument is recorded as given so the run can report a folder that held no
            // document.
            if (found.isEmpty())
                options.withoutDocuments << argument;
            for (const QString &document : found) {
                options.documents << document;
                // The shown name keeps the argument's form. For example, argument "docs" resolves
                // to /home/u/docs, and the document /home/u/docs/a/b.doc becomes "docs/a/b.doc".
                options.given << QDir(argument).filePath(QDir(folder).relativeFilePath(document));
            }
        } else {
            options.documents << info.absoluteFilePath();
            options.given << argument;
        }
    }
    // Every left-out name is reported before any conversion starts, and their number becomes
    // leftOut, which the run adds to its summary.
    ReportUnnamedPaths(prompt, unnamed);
    options.leftOut = static_cast<int>(unnamed.size());
    exitStatus = 0;
    return options;
}

} // namespace folivane
