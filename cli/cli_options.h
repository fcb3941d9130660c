#pragma once

#include "cli/shard.h"
#include "convert/page_range.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace folivane {

struct CliOptions {
    QStringList arguments;  // documents and folders as given, in order
    QString listFile;       // --from; "-" standard input; empty: none
    bool nullSeparated = false; // -0: the list's names end in NUL bytes
    QString outputFolder;   // --out, absolute
    bool beside = false;    // --beside
    int dpi = 96;
    int timeoutSeconds = 0; // 0: the engine's default
    PageRange pages;        // --pages
    QString reportFile;     // --report; "-" standard output
    std::optional<Shard> shard; // --shard
    QString resumeFile;     // --resume
    int jobs = 1;           // --jobs
};

// The parsed command line, or nullopt after printing why it is wrong (exit status 2) or the help (0).
std::optional<CliOptions> ParseCommandLine(const QStringList &arguments, int &exitStatus);

// Says what is wrong with the command line on stderr; returns the exit status for bad usage, 2.
int UsageError(const QString &why);

// Document files under a folder, sorted, by extension (word-processor formats only).
QStringList DocumentsInFolder(const QString &folder);

} // namespace folivane
