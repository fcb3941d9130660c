#pragma once

// The machine-readable report of a run: JSON Lines, one object per document, written as each
// document is done (in list order), so that a killed run leaves every finished document listed.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace folivane {

struct DocumentRecord {
    QString path;          // "path": absolute
    QString given;         // "given": as the user gave it
    bool ok = false;       // "status": "ok" or "failed"
    int pages = 0;         // "pages": the document's page count; 0 when it could not be read
    QStringList files;     // "files": the page images written, absolute, in page order
    double seconds = 0;    // "seconds": the time the document took
    QStringList failures;  // "failures": the failure reports' texts, in order
    QStringList stale;     // "stale": images of pages past the end, left from an older version
    QStringList warnings;  // "warnings": what was said that is not a failure (linked pictures not loaded)
    // What a resume compares: the same pages drawn the same way, of the same document.
    QString range;         // "range": the pages asked for, as "1-3,7"; empty for every page
    int dpi = 0;           // "dpi"
    QString box;           // "box": the box pages were fitted in, as "200x0" (0: a free side); empty without one
    // Missing from the reports of older versions, which drew every page the default way.
    QString render = QStringLiteral("auto"); // "render": as given to --render
    bool followLinks = false;                // "follow_links": every linked picture on this machine loaded
    qint64 size = -1;      // "size": the document's bytes when it was converted
    QString modified;      // "modified": its modification time then (UTC, ISO 8601, milliseconds)
    QString sha256;        // "sha256": a digest of its contents then, in hex
};

// A run's box as its report writes it.
inline QString BoxText(int width, int height)
{
    return width > 0 || height > 0 ? QStringLiteral("%1x%2").arg(width).arg(height) : QString();
}

// One object and its newline.
QByteArray ReportLine(const DocumentRecord &record);
// Nullopt when the line is not an object with a text "path" and a "status" of "ok" or "failed".
std::optional<DocumentRecord> ParseReportLine(const QByteArray &line);

class ReportWriter {
public:
    ReportWriter() = default;
    ~ReportWriter();
    ReportWriter(const ReportWriter &) = delete;
    ReportWriter &operator=(const ReportWriter &) = delete;

    // "-" is standard output. Append keeps what the file holds, and ends a last line that a
    // full disk or a kill cut short. False, with the reason in *why, when the file cannot be written.
    bool open(const QString &file, bool append, QString *why);
    // Writes the line at once, in one write; false, with the reason in *why, when it could not be written whole.
    bool write(const DocumentRecord &record, QString *why);

private:
    int m_fd = -1;
    bool m_ownFd = false;
};

} // namespace folivane
