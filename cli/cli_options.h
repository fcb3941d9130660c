#pragma once

#include "common/prompt.h"

#include <QByteArray>
#include <QList>
#include "engine/render_mode.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace folivane {

struct CliOptions {
    QStringList documents;  // files as given, then the document files found in each folder
    QString outputFolder;   // --out
    bool beside = false;    // --beside
    int dpi = 96;
    int timeoutSeconds = 0; // 0: the engine's default
    engine::RenderMode render = engine::RenderMode::Auto;
    int leftOut = 0;        // documents and folders left out because their names are not text
};

// The parsed command line (native arguments, the program's name first), or nullopt after
// printing why it is wrong (exit status 2) or the help (0). Documents and folders whose names
// are not valid text are reported through the prompt and counted in leftOut.
std::optional<CliOptions> ParseCommandLine(const QList<QByteArray> &arguments, Prompt &prompt, int &exitStatus);

// The document files under a folder, found by the window's folder walk and file rules (see the
// help text), breadth first, each folder's files in name order. Documents and folders whose
// names are not valid text go to unnamed as native paths.
QStringList DocumentsInFolder(const QString &folder, Prompt &prompt, QList<QByteArray> &unnamed);

} // namespace folivane
