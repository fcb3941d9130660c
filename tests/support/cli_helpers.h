#pragma once

// What the command-line tests share: the processes a run started, and files placed and read.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QString>

namespace folivane::testing {

// Every process below pid, children first found first.
inline QList<qint64> Descendants(qint64 pid)
{
    QHash<qint64, QList<qint64>> children;
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = stat.readAll();
        const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1)
            children[fields[1].toLongLong()].push_back(entry.toLongLong());
    }
    QList<qint64> found = children.value(pid);
    for (qsizetype i = 0; i < found.size(); ++i)
        found += children.value(found[i]);
    return found;
}

// Copies a document under another name, making the folders on the way.
inline QString Place(const QString &source, const QString &target)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile::remove(target);
    if (!QFile::copy(source, target))
        qFatal("cannot copy %s to %s", qPrintable(source), qPrintable(target));
    return target;
}

// A run of folivane-cli, waited for at most msecs (then killed: finished is false).
struct CliResult {
    bool finished = false;
    int exitCode = -1;
    QString err;
    qint64 pid = 0;
    bool ok() const { return finished && exitCode == 0; }
};

#ifdef FOLIVANE_BIN_DIR
inline CliResult RunCli(const QStringList &arguments, int msecs = 600000)
{
    QProcess cli;
    cli.start(QStringLiteral(FOLIVANE_BIN_DIR "/folivane-cli"), arguments);
    CliResult result;
    if (!cli.waitForStarted())
        return result;
    result.pid = cli.processId();
    result.finished = cli.waitForFinished(msecs) && cli.exitStatus() == QProcess::NormalExit;
    if (!result.finished) {
        cli.kill();
        cli.waitForFinished();
    }
    result.exitCode = cli.exitCode();
    result.err = QString::fromLocal8Bit(cli.readAllStandardError());
    return result;
}
#endif

inline QByteArray Bytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace folivane::testing
