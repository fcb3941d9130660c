#pragma once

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
};

// The parsed command line, or nullopt after printing why it is wrong (exit status 2) or the help (0).
std::optional<CliOptions> ParseCommandLine(const QStringList &arguments, int &exitStatus);

// Document files under a folder, sorted, by extension (word-processor formats only).
QStringList DocumentsInFolder(const QString &folder);

} // namespace folivane
