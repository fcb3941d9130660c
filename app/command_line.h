#pragma once

#include <QStringList>

namespace folivane {

// The window program's command line, read as Qt programs read theirs (QCommandLineParser).
// Before the application object exists: --help and --version are answered on standard output,
// an unknown option on standard error with status 1, and the program ends, so they work without
// a display. Qt's own options (-platform, -style, ...) are left to QApplication.
void AnswerHelpOrVersion(int argc, char **argv);
// Once the application object exists: the documents and folders named; a bad option ends the
// program with a message on standard error and status 1.
QStringList CommandLinePaths();

} // namespace folivane
