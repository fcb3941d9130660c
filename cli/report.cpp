/*
 * Turns a DocumentRecord into one JSON Lines object and back, and writes those lines to a report
 * file or standard output. ReportLine builds the object field by field in a fixed order.
 * ParseReportLine accepts any object with a text path and a known status, filling missing fields
 * with defaults. ReportWriter::open must succeed before write: it takes an exclusive lock on the
 * file, then either empties it or, when appending, ends a cut-short last line. write then sends
 * each line through a loop until every byte is out.
 */
#include "cli/report.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace folivane {

namespace {

// A value as JSON text.
QByteArray Json(const QJsonValue &value)
{
    // QJsonDocument writes only arrays and objects, so the value is wrapped in a one-element array
    // and the brackets are cut off: "a" becomes ["a"] and then "a".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

} // namespace

// Seconds are rounded to milliseconds, 1.23456 becoming 1.235.
QByteArray ReportLine(const DocumentRecord &record)
{
    // Written field by field, so that they stay in the documented order.
    const std::pair<const char *, QJsonValue> fields[] = {
        {"path", record.path},
        {"given", record.given},
        {"status", record.ok ? QStringLiteral("ok") : QStringLiteral("failed")},
        {"pages", record.pages},
        {"files", QJsonArray::fromStringList(record.files)},
        {"seconds", std::round(record.seconds * 1000.0) / 1000.0},
        {"failures", QJsonArray::fromStringList(record.failures)},
        {"stale", QJsonArray::fromStringList(record.stale)},
        {"warnings", QJsonArray::fromStringList(record.warnings)},
        {"range", record.range},
        {"dpi", record.dpi},
        {"box", record.box},
        {"render", record.render},
        {"follow_links", record.followLinks},
        {"size", record.size},
        {"modified", record.modified},
        {"sha256", record.sha256},
    };
    QByteArray line = "{";
    for (const auto &[name, value] : fields) {
        // Only "{" is there before the first field, so every later field gets a comma in front.
        if (line.size() > 1)
            line += ',';
        line += '"' + QByteArray(name) + "\":" + Json(value);
    }
    return line + "}\n";
}

std::optional<DocumentRecord> ParseReportLine(const QByteArray &line)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(line, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue path = object.value(QStringLiteral("path"));
    const QString status = object.value(QStringLiteral("status")).toString();
    if (!path.isString() || (status != QStringLiteral("ok") && status != QStringLiteral("failed")))
        return std::nullopt;
    DocumentRecord record;
    record.path = path.toString();
    record.given = object.value(QStringLiteral("given")).toString();
    record.ok = status == QStringLiteral("ok");
    record.pages = object.value(QStringLiteral("pages")).toInt();
    for (const QJsonValue &file : object.value(QStringLiteral("files")).toArray())
        record.files << file.toString();
    record.seconds = object.value(QStringLiteral("seconds")).toDouble();
    for (const QJsonValue &failure : object.value(QStringLiteral("failures")).toArray())
        record.failures << failure.toString();
    for (const QJsonValue &file : object.value(QStringLiteral("stale")).toArray())
        record.stale << file.toString();
    for (const QJsonValue &warning : object.value(QStringLiteral("warnings")).toArray())
        record.warnings << warning.toString();
    record.range = object.value(QStringLiteral("range")).toString();
    record.dpi = object.value(QStringLiteral("dpi")).toInt();
    record.box = object.value(QStringLiteral("box")).toString();
    // Fields absent from a line take the defaults of older reports: render auto, follow_links
    // false, size -1, and zero or empty for the rest.
    record.render = object.value(QStringLiteral("render")).toString(QStringLiteral("auto"));
    record.followLinks = object.value(QStringLiteral("follow_links")).toBool(false);
    record.size = object.value(QStringLiteral("size")).toInteger(-1);
    record.modified = object.value(QStringLiteral("modified")).toString();
    record.sha256 = object.value(QStringLiteral("sha256")).toString();
    return record;
}

ReportWriter::~ReportWriter()
{
    if (m_ownFd && m_fd >= 0)
        ::close(m_fd);
}

bool ReportWriter::open(const QString &file, bool append, QString *why)
{
    if (file == QStringLiteral("-")) {
        m_fd = STDOUT_FILENO;
        m_ownFd = false;
        return true;
    }
    // Emptied only once it is ours: the report of a run still going is not taken from it.
    const int flags = O_CREAT | O_CLOEXEC | (append ? O_RDWR | O_APPEND : O_WRONLY);
    // No O_TRUNC: the file is emptied only after the lock below is held. Append opens it
    // read-write because its last byte is read back with pread; 0666 is narrowed by the umask.
    m_fd = ::open(QFile::encodeName(file).constData(), flags, 0666);
    if (m_fd < 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    m_ownFd = true;
    // Held until the descriptor is closed. Only a lock held elsewhere fails the open; any other
    // flock error lets it go on.
    if (::flock(m_fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (why)
            *why = QStringLiteral("another run that is still going writes its report there");
        ::close(m_fd);
        m_fd = -1;
        return false;
    }
    struct stat st {};
    // Only a regular file is emptied; a named pipe or a device is written to as it is.
    if (!append && ::fstat(m_fd, &st) == 0 && S_ISREG(st.st_mode) && ::ftruncate(m_fd, 0) != 0) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // A line cut short stays a line of its own: the next record starts on a line of its own.
    char last = '\n';
    // On an empty file the offset is -1, so pread fails and nothing is added; otherwise a last
    // byte other than a newline gets one written after it.
    if (append && ::pread(m_fd, &last, 1, ::lseek(m_fd, 0, SEEK_END) - 1) == 1 && last != '\n'
        && ::write(m_fd, "\n", 1) != 1) {
        if (why)
            *why = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

bool ReportWriter::write(const DocumentRecord &record, QString *why)
{
    const QByteArray line = ReportLine(record);
    const char *p = line.constData();
    qsizetype left = line.size();
    while (left > 0) {
        // A short write sends the rest on the next turn; EINTR retries, and a write of zero bytes
        // is reported as EIO.
        const ssize_t w = ::write(m_fd, p, static_cast<size_t>(left));
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0) {
            if (why)
                *why = QString::fromLocal8Bit(std::strerror(w < 0 ? errno : EIO));
            return false;
        }
        p += w;
        left -= w;
    }
    return true;
}

} // namespace folivane
