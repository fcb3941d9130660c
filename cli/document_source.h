#pragma once

#include "cli/record_reader.h"
#include "common/prompt.h"

#include <QString>
#include <QStringList>

namespace folivane {

// One document of the command line's list.
struct ListedDocument {
    QString given; // as the user gave it: an argument, a line of the list, or found in a given folder
    QString path;  // absolute, as it is converted
    QString key;   // absolute and cleaned: one spelling per file, for shards, resuming and names
    qint64 position = 0; // in the whole list, from 1
};

// The documents named on the command line (their folders already searched) and then those of
// the --from list, in order. Folders in the list are searched where they appear. The list file
// is read as it is needed, so a list of millions of lines is never held in memory. Names in the
// list that are not valid text are reported through the prompt and counted as left out.
class DocumentSource {
public:
    enum class Pull { Document, Later, End };

    DocumentSource(QStringList documents, QStringList given, QString listFile, bool nullSeparated, Prompt &prompt);
    // Opens the list file; false, with the reason in *why, when it cannot be read.
    bool open(QString *why);
    // The next document; Later while a list on a pipe has nothing to read yet. Never waits.
    Pull next(ListedDocument &out);
    // Why the list file could not be read to its end; empty when it was.
    QString error() const { return m_reader.error(); }
    // Names of the list left out because they are not valid text.
    qint64 leftOut() const { return m_leftOut; }
    // Folders of the list, as given, that held no document.
    const QStringList &withoutDocuments() const { return m_withoutDocuments; }

private:
    void take(const QString &given, const QString &path, ListedDocument &out);

    QStringList m_documents;
    QStringList m_given;
    qsizetype m_nextDocument = 0;
    QString m_listFile;
    bool m_nullSeparated = false;
    Prompt &m_prompt;
    RecordReader m_reader;
    QString m_folderGiven;
    QString m_folderPath;
    QStringList m_found;
    qsizetype m_nextFound = 0;
    qint64 m_position = 0;
    qint64 m_leftOut = 0;
    QStringList m_withoutDocuments;
};

} // namespace folivane
