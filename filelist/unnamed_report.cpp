/*
 * Builds the warning that lists names which are not valid text, and shows it in one message box
 * only when there is at least one name. Each name is escaped, at most twenty are listed, and the
 * rest are counted.
 */
#include "filelist/unnamed_report.h"

#include "common/app_title.h"
#include "common/native_names.h"

#include <QStringList>

namespace folivane {

namespace {
// A box stays readable; the rest is counted.
constexpr qsizetype kNamesShown = 20;
}

QString UnnamedPathsText(const QList<QByteArray> &paths)
{
    QStringList lines;
    for (qsizetype i = 0; i < paths.size() && i < kNamesShown; ++i)
        lines.append(EscapedName(paths[i]));
    // With 25 paths, 20 names are listed and then "... and 5 more." The lines are joined with
    // "\r".
    if (paths.size() > kNamesShown)
        lines.append(QStringLiteral("... and %1 more.").arg(paths.size() - kNamesShown));
    return QStringLiteral("These names are not valid UTF-8 text, so Folivane cannot open them and left them out "
                          "(a name ending in \"/\" is a folder, with everything in it). "
                          "Rename them, then try again:\r\r")
        + lines.join(u'\r');
}

void ReportUnnamedPaths(Prompt &prompt, const QList<QByteArray> &paths)
{
    if (!paths.isEmpty())
        prompt.message(UnnamedPathsText(paths), ApplicationTitle(), Prompt::Icon::Warning);
}

} // namespace folivane
