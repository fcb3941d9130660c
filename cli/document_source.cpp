/*
 * Yields the command line's documents one at a time: first the explicit arguments, then the
 * records of the list file, each stamped with a running position from 1 and a cleaned key. A
 * folder in the list is expanded into m_found and drained before the next record is read. Names
 * that are not valid text are reported and counted instead of yielded.
 */
#include "cli/document_source.h"

#include "cli/cli_options.h"
#include "common/native_names.h"
#include "common/paths.h"
#include "filelist/unnamed_report.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace folivane {

DocumentSource::DocumentSource(QStringList documents, QStringList given, QString listFile, bool nullSeparated, Prompt &prompt)
    : m_documents(std::move(documents)), m_given(std::move(given)), m_listFile(std::move(listFile)),
      m_nullSeparated(nullSeparated), m_prompt(prompt)
{
}

bool DocumentSource::open(QString *why)
{
    // With no list file there is nothing to open, so this succeeds.
    return m_listFile.isEmpty() || m_reader.open(m_listFile, m_nullSeparated, why);
}

void DocumentSource::take(const QString &given, const QString &path, ListedDocument &out)
{
    out.given = given;
    out.path = path;
    out.key = QDir::cleanPath(path);
    out.position = ++m_position;
}

DocumentSource::Pull DocumentSource::next(ListedDocument &out)
{
    if (m_nextDocument < m_documents.size()) {
        const qsizetype i = m_nextDocument++;
        // m_given may be shorter than m_documents; a missing spelling falls back to the path
        // itself.
        take(i < m_given.size() ? m_given[i] : m_documents[i], m_documents[i], out);
        return Pull::Document;
    }
    for (;;) {
        if (m_nextFound < m_found.size()) {
            const QString found = m_found[m_nextFound++];
            // The found file's path relative to the folder is joined onto the folder as given, so
            // the user's spelling is kept.
            take(QDir(m_folderGiven).filePath(QDir(m_folderPath).relativeFilePath(found)), found, out);
            return Pull::Document;
        }
        m_found.clear();
        m_nextFound = 0;
        if (m_listFile.isEmpty())
            return Pull::End;

        QByteArray record;
        switch (m_reader.next(record)) {
        case RecordReader::Result::Later: return Pull::Later;
        case RecordReader::Result::End: return Pull::End;
        case RecordReader::Result::Record: break;
        }
        QList<QByteArray> unnamed;
        if (!HasTextName(record)) {
            unnamed.append(record);
        } else {
            const QString given = QFile::decodeName(record);
            const QString path = AbsolutePath(given);
            if (!QFileInfo(path).isDir()) {
                take(given, path, out);
                return Pull::Document;
            }
            m_folderGiven = given;
            m_folderPath = path;
            m_found = DocumentsInFolder(path, m_prompt, unnamed);
            if (m_found.isEmpty())
                m_withoutDocuments << given;
        }
        ReportUnnamedPaths(m_prompt, unnamed);
        m_leftOut += unnamed.size();
    }
}

} // namespace folivane
