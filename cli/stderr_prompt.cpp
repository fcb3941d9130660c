#include "cli/stderr_prompt.h"

#include "cli/progress_line.h"
#include "cli/shown_text.h"

#include "common/error_report.h"
#include "common/line_breaks.h"

#include <cstdio>

namespace folivane {

void StderrPrompt::print(const QString &line)
{
    const QByteArray bytes = WithoutControls(line).toLocal8Bit();
    ProgressLine::EraseBeforeMessage();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

QString StderrPrompt::shown(const QString &text, const QString &title)
{
    const QString lines = WithNewlines(text);
    return title == kErrorReportTitle ? title + QStringLiteral(": ") + lines : lines;
}

void StderrPrompt::message(const QString &text, const QString &title, Icon) { print(shown(text, title)); }

bool StderrPrompt::reportFailure(const FailureReport &report, bool)
{
    message(report.description, report.title, Icon::Warning);
    return false;
}

bool StderrPrompt::askYesNo(const QString &text, const QString &) { return print(text + QStringLiteral(" [no]")), false; }
std::optional<QString> StderrPrompt::input(const QString &, const QString &, const QString &) { return std::nullopt; }
QStringList StderrPrompt::openFiles(const OpenFilesRequest &) { return {}; }
QString StderrPrompt::browseForFolder(const QString &, const QString &) { return {}; }
bool StderrPrompt::openExternally(const QUrl &) { return false; }

} // namespace folivane
