#include "cli/document_source.h"

#include "cli/cli_options.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace folivane {

DocumentSource::DocumentSource(QStringList arguments, QString listFile, bool nullSeparated)
    : m_arguments(std::move(arguments)), m_listFile(std::move(listFile)), m_nullSeparated(nullSeparated)
{
}

bool DocumentSource::open(QString *why)
{
    return m_listFile.isEmpty() || m_reader.open(m_listFile, m_nullSeparated, why);
}

void DocumentSource::take(const QString &given, ListedDocument &out)
{
    out.given = given;
    out.path = AbsolutePath(given);
    out.key = QDir::cleanPath(out.path);
    out.position = ++m_position;
}

DocumentSource::Pull DocumentSource::next(ListedDocument &out)
{
    for (;;) {
        if (m_nextFound < m_found.size()) {
            const QString found = m_found[m_nextFound++];
            QString relative = found.mid(m_folderPath.size());
            while (relative.startsWith(kSeparator))
                relative.remove(0, 1);
            take(QDir(m_folderGiven).filePath(relative), out);
            out.path = found;
            out.key = QDir::cleanPath(found);
            return Pull::Document;
        }
        m_found.clear();
        m_nextFound = 0;

        QString given;
        if (m_nextArgument < m_arguments.size()) {
            given = m_arguments[m_nextArgument++];
        } else if (!m_listFile.isEmpty()) {
            QByteArray record;
            switch (m_reader.next(record)) {
            case RecordReader::Result::Later: return Pull::Later;
            case RecordReader::Result::End: return Pull::End;
            case RecordReader::Result::Record: given = QFile::decodeName(record); break;
            }
        } else {
            return Pull::End;
        }

        const QString path = AbsolutePath(given);
        if (QFileInfo(path).isDir()) {
            m_folderGiven = given;
            m_folderPath = path;
            m_found = DocumentsInFolder(path);
            continue;
        }
        take(given, out);
        return Pull::Document;
    }
}

} // namespace folivane
