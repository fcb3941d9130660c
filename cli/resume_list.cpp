#include "cli/resume_list.h"

#include "cli/document_identity.h"
#include "cli/report.h"
#include "run/page_export.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace folivane {

namespace {
const QByteArray kRecordStart = QByteArrayLiteral("{\"path\":");
}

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
        std::optional<DocumentRecord> record = ParseReportLine(line);
        if (!record && line.startsWith(kRecordStart)) {
            // Begun as a report line and cut short: what it said is lost. A record that an older
            // run added onto it starts where the text of a record cannot, at a second "{"path":".
            ++m_cutLines;
            const qsizetype next = line.indexOf(kRecordStart, 1);
            record = next < 0 ? std::nullopt : ParseReportLine(line.mid(next));
            if (!record)
                continue;
        }
        if (!record) {
            if (!whole) {
                ++m_cutLines;
                continue;
            }
            if (why)
                *why = QStringLiteral("line %1 is not a line of a report made with --report").arg(number);
            return false;
        }
        const PathDigest digest = PathDigest::Of(QDir::cleanPath(record->path));
        const bool complete = record->ok && !record->files.isEmpty()
            && std::all_of(record->files.begin(), record->files.end(), [](const QString &f) { return QFileInfo(f).isFile(); });
        // A record of other work (another folder, pages, resolution or way of drawing them) says
        // nothing about this run's.
        if (m_expected.checked && !sameWork(*record))
            continue;
        if (complete && (!m_expected.checked || SameDocument(record->path, {record->size, record->modified, record->sha256})))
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

bool ResumeList::sameWork(const DocumentRecord &record) const
{
    if (record.dpi != m_expected.dpi || record.range != m_expected.range || record.box != m_expected.box
        || record.render != m_expected.render || record.followLinks != m_expected.followLinks)
        return false;
    const QString stem = QDir::cleanPath(OutputStem(record.path, !m_expected.beside, m_expected.beside, m_expected.outputFolder))
        + QStringLiteral("_");
    return std::all_of(record.files.begin(), record.files.end(), [&](const QString &f) { return f.startsWith(stem); });
}

bool ResumeList::done(const QString &key) const { return m_done.count(PathDigest::Of(key)) > 0; }

} // namespace folivane
