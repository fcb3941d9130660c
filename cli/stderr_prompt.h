#pragma once

#include "common/prompt.h"

#include <QTextStream>

namespace folivane {

// Prompt for a run without a display: messages and failure reports go to stderr, nothing is asked.
class StderrPrompt : public Prompt {
public:
    void message(const QString &text, const QString &title, Icon icon = Icon::None) override;
    // The failure alone: the window's place in the program and plea for a screenshot are for the
    // box, not for a line of a run's output.
    bool reportFailure(const FailureReport &report, bool offerToGoOn) override;
    bool askYesNo(const QString &text, const QString &title) override;
    std::optional<QString> input(const QString &text, const QString &title, const QString &proposed) override;
    QStringList openFiles(const OpenFilesRequest &request) override;
    QString browseForFolder(const QString &prompt, const QString &initialFolder) override;
    bool openExternally(const QUrl &url) override;

    // Control characters but newlines and tabs are shown as \xNN: see shown_text.h.
    static void print(const QString &line);
    // A message as it is printed: a failure report keeps its exact text after its title, and the
    // box's CR and CR LF become line breaks.
    static QString shown(const QString &text, const QString &title);
};

} // namespace folivane
