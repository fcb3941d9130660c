#pragma once

#include <QByteArray>
#include <QString>

namespace folivane {

// Reads a list of names from a file or standard input, one record at a time, separated by
// newlines (a CR before one is dropped) or by NUL bytes. Only the records not yet handed out are
// kept in memory, and reading never waits: a pipe with nothing to read yet answers Later, and so
// does a long stretch of empty records. A record longer than PATH_MAX bytes ends the list with an error.
class RecordReader {
public:
    enum class Result { Record, Later, End };

    RecordReader() = default;
    ~RecordReader();
    RecordReader(const RecordReader &) = delete;
    RecordReader &operator=(const RecordReader &) = delete;

    // "-" is standard input. False, with the reason in *why, when the file cannot be read or is a folder.
    bool open(const QString &file, bool nullSeparated, QString *why);
    // The next non-empty record.
    Result next(QByteArray &record);
    // Why reading stopped early; empty when the list was read to its end.
    const QString &error() const { return m_error; }

private:
    bool take(QByteArray &record);
    // Ends the list with an error when a record is this long.
    bool tooLong(qsizetype length);

    int m_fd = -1;
    bool m_ownFd = false;
    char m_separator = '\n';
    QByteArray m_buffer;
    qsizetype m_start = 0;
    bool m_end = false;
    QString m_error;
};

} // namespace folivane
