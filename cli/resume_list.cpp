#include "cli/resume_list.h"

#include "cli/report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace folivane {

bool ResumeList::read(const QString &file, QString *why)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        if (why)
            *why = in.errorString();
        return false;
    }
    qint64 number = 0;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        ++number;
        const bool whole = line.endsWith('\n');
        if (line.trimmed().isEmpty())
            continue;
        const std::optional<DocumentRecord> record = ParseReportLine(line);
        if (!record) {
            if (!whole)
                break;
            if (why)
                *why = QStringLiteral("line %1 is not a line of a report made with --report").arg(number);
            return false;
        }
        const PathDigest digest = PathDigest::Of(QDir::cleanPath(record->path));
        const bool complete = record->ok && !record->files.isEmpty()
            && std::all_of(record->files.begin(), record->files.end(), [](const QString &f) { return QFileInfo(f).isFile(); });
        if (complete)
            m_done.insert(digest);
        else
            m_done.erase(digest);
    }
    if (in.error() != QFileDevice::NoError) {
        if (why)
            *why = in.errorString();
        return false;
    }
    return true;
}

bool ResumeList::done(const QString &key) const { return m_done.count(PathDigest::Of(key)) > 0; }

} // namespace folivane
