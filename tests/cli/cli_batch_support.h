#pragma once

// What the large-batch tests of the command line share: running it, and reading its reports.

#include "support/cli_helpers.h"

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace folivane::testing::batch {

inline const QString kCli = QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli");

struct Run {
    int status = -1;
    QString out;
    QString err;
};

inline Run Cli(const QStringList &arguments, const QString &workingFolder = QString(), const QByteArray &input = QByteArray())
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(kCli, arguments);
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(600000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

inline QList<QJsonObject> ReportObjects(const QByteArray &jsonLines)
{
    QList<QJsonObject> out;
    for (const QByteArray &line : jsonLines.split('\n')) {
        if (line.isEmpty())
            continue;
        QJsonParseError error{};
        const QJsonDocument d = QJsonDocument::fromJson(line, &error);
        if (error.error != QJsonParseError::NoError || !d.isObject())
            qFatal("not a report line: %s", line.constData());
        out << d.object();
    }
    return out;
}

inline QStringList Field(const QList<QJsonObject> &objects, const char *name)
{
    QStringList values;
    for (const QJsonObject &o : objects)
        values << o.value(QLatin1String(name)).toVariant().toString();
    return values;
}

inline QStringList Pngs(const QString &folder)
{
    QStringList names = QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files | QDir::Hidden);
    names.sort();
    return names;
}

// The report with each object's seconds left out and a folder's name replaced: what two runs
// into two folders must agree on.
inline QList<QJsonObject> Comparable(const QList<QJsonObject> &objects, const QString &folder)
{
    QList<QJsonObject> out;
    for (const QJsonObject &o : objects) {
        QString text = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        QJsonObject same = QJsonDocument::fromJson(text.replace(folder, QStringLiteral("OUT")).toUtf8()).object();
        same.remove(QStringLiteral("seconds"));
        out << same;
    }
    return out;
}

// The shards' hash as documented: FNV-1a, 64 bits, of the output name's bytes.
inline quint64 Fnv1a64(const QByteArray &bytes)
{
    quint64 hash = 14695981039346656037ULL;
    for (const char byte : bytes) {
        hash ^= static_cast<unsigned char>(byte);
        hash *= 1099511628211ULL;
    }
    return hash;
}

} // namespace folivane::testing::batch
