#pragma once

#include "cli/shard.h"
#include "common/prompt.h"
#include "common/conversion_options.h"

#include <QByteArray>
#include <QList>

#include <QString>
#include <QStringList>

#include <optional>

namespace folivane {

struct CliOptions {
    QStringList documents;  // files as given, then the document files found in each folder; absolute
    QStringList given;      // the same documents as the user gave them (found ones under the folder as given)
    QString listFile;       // --from; "-" standard input; empty: none
    bool nullSeparated = false; // -0: the list's names end in NUL bytes
    ConversionOptions conversion; // --out (absolute) or --beside, --dpi, --pages, --render, --timeout
    int leftOut = 0;        // documents and folders left out because their names are not text
    QString reportFile;     // --report; "-" standard output
    std::optional<Shard> shard; // --shard
    QString resumeFile;     // --resume
    int jobs = 1;           // --jobs
    bool quiet = false;     // --quiet: no progress, only failures and the summary
    QStringList summarize;  // --summarize: the reports to sum up instead of converting
    bool replaceStale = false;      // --replace-stale
    QStringList withoutDocuments;   // arguments, as given, that name no document and hold none

    bool beside() const { return conversion.placement == OutputPlacement::BesideSource; }
};

// The parsed command line (native arguments, the program's name first), or nullopt after
// printing why it is wrong (exit status 2) or the help (0). Documents and folders whose names
// are not valid text are reported through the prompt and counted in leftOut.
std::optional<CliOptions> ParseCommandLine(const QList<QByteArray> &arguments, Prompt &prompt, int &exitStatus);

// Says what is wrong with the command line on stderr; returns the exit status for bad usage, 2.
int UsageError(const QString &why);

// The document files under a folder, found by the window's folder walk and file rules (see the
// help text), breadth first, each folder's files in name order. Documents and folders whose
// names are not valid text go to unnamed as native paths.
QStringList DocumentsInFolder(const QString &folder, Prompt &prompt, QList<QByteArray> &unnamed);

} // namespace folivane
