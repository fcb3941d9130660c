#include "cli/summarize.h"

#include "cli/shown_text.h"
#include "cli/stderr_prompt.h"
#include "common/paths.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>

namespace folivane {

namespace {
const QByteArray kRecordStart = QByteArrayLiteral("{\"path\":");
}

QString ReportSummary::CauseOf(const QString &failure, const QString &documentPath)
{
    QString cause = failure.trimmed();
    cause.replace(QStringLiteral("\n"), QStringLiteral(" "));
    if (!documentPath.isEmpty()) {
        cause.replace(documentPath, QStringLiteral("<document>"));
        const QString name = FileNameOf(documentPath);
        if (!name.isEmpty())
            cause.replace(name, QStringLiteral("<document>"));
    }
    // The place's line number (in reports of earlier versions) names the step, so it stays; other
    // numbers (pages, ranges, sizes, error codes) go.
    static const QRegularExpression place(QStringLiteral("^(.*?)( in \\S+ ?at line \\d+)$"));
    const QRegularExpressionMatch match = place.match(cause);
    if (match.hasMatch())
        return MaskNumbers(match.captured(1)) + match.captured(2);
    return MaskNumbers(cause);
}

QString ReportSummary::MaskNumbers(const QString &text)
{
    // A hex code is one number: masked digit by digit it would keep its letters ("0xNF").
    static const QRegularExpression numbers(QStringLiteral("\\b0[xX][0-9A-Fa-f]+\\b|\\d+(?:[-,]\\d*)*"));
    QString masked;
    qsizetype at = 0;
    for (QRegularExpressionMatchIterator it = numbers.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch number = it.next();
        masked += text.mid(at, number.capturedStart() - at);
        masked += number.captured().size() > 1 && number.captured()[1].toLower() == u'x' ? QStringLiteral("0xN") : QStringLiteral("N");
        at = number.capturedEnd();
    }
    return masked + text.mid(at);
}

bool ReportSummary::add(const QByteArray &line)
{
    const std::optional<DocumentRecord> record = ParseReportLine(line);
    if (!record)
        return false;
    ++m_lines;
    Document document;
    document.ok = record->ok;
    document.pages = record->pages;
    document.files = record->files.size();
    document.seconds = record->seconds;
    for (const QString &failure : record->failures)
        document.causes << CauseOf(failure, record->path);
    const QString key = QDir::cleanPath(record->path);
    const auto found = m_documents.constFind(key);
    document.order = found == m_documents.cend() ? m_documents.size() : found->order;
    m_documents.insert(key, document);
    return true;
}

bool ReportSummary::addFile(const QString &file, QString *why)
{
    QFile in(file);
    if (file == QStringLiteral("-") ? !in.open(stdin, QIODevice::ReadOnly) : !in.open(QIODevice::ReadOnly)) {
        if (why)
            *why = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
        return false;
    }
    ++m_files;
    qint64 number = 0;
    bool first = true;
    while (!in.atEnd()) {
        const QByteArray line = in.readLine();
        ++number;
        if (line.trimmed().isEmpty())
            continue;
        // Every report begins with a record, whole or cut short: a file that does not is some
        // other file given by mistake, whose every line would be reported on its own.
        if (first && !line.startsWith(kRecordStart) && !ParseReportLine(line)) {
            if (why)
                *why = QStringLiteral("%1 is not a report made with --report: its first line is not a report's").arg(file);
            return false;
        }
        first = false;
        if (add(line))
            continue;
        // A line cut short by a killed run or a full disk is not JSON; a run resumed into the
        // same report ends it and goes on, so it can stand anywhere.
        QJsonParseError error{};
        QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError) {
            ++m_cutOff;
            StderrPrompt::print(QStringLiteral("folivane-cli: %1, line %2, was cut short and is skipped.").arg(file).arg(number));
        } else {
            ++m_badLines;
            StderrPrompt::print(QStringLiteral("folivane-cli: %1, line %2, is not a line of a report made with --report.").arg(file).arg(number));
        }
    }
    if (in.error() != QFileDevice::NoError) {
        if (why)
            *why = QStringLiteral("cannot read %1: %2").arg(file, in.errorString());
        return false;
    }
    return true;
}

QString ReportSummary::text(int slowest) const
{
    qint64 ok = 0, pages = 0, files = 0;
    double seconds = 0;
    QMap<QString, qint64> causes;
    for (const Document &d : m_documents) {
        ok += d.ok ? 1 : 0;
        pages += d.pages;
        files += d.files;
        seconds += d.seconds;
        for (const QString &cause : d.causes)
            ++causes[cause];
    }
    const qint64 documents = m_documents.size();
    QStringList out;
    out << QStringLiteral("Reports: %1 file(s), %2 line(s)").arg(m_files).arg(m_lines)
            + (m_lines > documents ? QStringLiteral(", %1 document(s) listed more than once (the latest line counts)").arg(m_lines - documents)
                                   : QString())
            + (m_cutOff > 0 ? QStringLiteral(", %1 cut-off line(s) skipped").arg(m_cutOff) : QString());
    out << QStringLiteral("Documents: %1, %2 converted, %3 failed").arg(documents).arg(ok).arg(documents - ok);
    out << QStringLiteral("Pages: %1 in the documents, %2 image(s) written").arg(pages).arg(files);
    out << QStringLiteral("Time: %1 s over all documents, %2 s per document on average")
               .arg(seconds, 0, 'f', 1)
               .arg(documents > 0 ? seconds / static_cast<double>(documents) : 0.0, 0, 'f', 2);

    QList<std::pair<qint64, QString>> byCount;
    for (auto it = causes.cbegin(); it != causes.cend(); ++it)
        byCount.append({it.value(), it.key()});
    std::stable_sort(byCount.begin(), byCount.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    out << (byCount.isEmpty() ? QStringLiteral("Failures by cause: none") : QStringLiteral("Failures by cause (count, cause):"));
    for (const auto &[count, cause] : byCount)
        out << QStringLiteral("%1  %2").arg(count, 7).arg(cause);

    QList<std::pair<QString, const Document *>> ranked;
    for (auto it = m_documents.cbegin(); it != m_documents.cend(); ++it)
        ranked.append({it.key(), &it.value()});
    std::sort(ranked.begin(), ranked.end(), [](const auto &a, const auto &b) {
        return a.second->seconds != b.second->seconds ? a.second->seconds > b.second->seconds : a.second->order < b.second->order;
    });
    if (!ranked.isEmpty())
        out << QStringLiteral("Slowest documents (seconds, pages, status, path):");
    for (qsizetype i = 0; i < std::min<qsizetype>(slowest, ranked.size()); ++i)
        out << QStringLiteral("%1  %2  %3  %4")
                   .arg(ranked[i].second->seconds, 9, 'f', 1)
                   .arg(ranked[i].second->pages, 5)
                   .arg(ranked[i].second->ok ? QStringLiteral("ok    ") : QStringLiteral("failed"), ShownName(ranked[i].first));
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

int RunSummarize(const QStringList &reports)
{
    ReportSummary summary;
    for (const QString &report : reports) {
        QString why;
        if (!summary.addFile(report, &why)) {
            StderrPrompt::print(QStringLiteral("folivane-cli: --summarize: %1.").arg(why));
            return 2;
        }
    }
    const QByteArray text = summary.text().toLocal8Bit();
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), stdout);
    std::fflush(stdout);
    return summary.badLines() > 0 ? 1 : 0;
}

} // namespace folivane
