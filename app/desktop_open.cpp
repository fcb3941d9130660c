/*
 * Starts the opener with the local path or the fully encoded address, discards its standard
 * output, forwards its error messages to our standard error, and judges success by a normal exit
 * with code 0. An opener that fails to start within waitMs is deleted and counts as not opened.
 * One still running after waitMs counts as opened; it is left running and deletes itself when it
 * finishes.
 */
#include "app/desktop_open.h"

#include <QCoreApplication>
#include <QProcess>

namespace folivane {

bool OpenWithDesktop(const QUrl &url, const QString &opener, int waitMs)
{
    auto *process = new QProcess(QCoreApplication::instance());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(opener, {url.isLocalFile() ? url.toLocalFile() : url.toString(QUrl::FullyEncoded)});
    if (!process->waitForStarted(waitMs)) {
        delete process;
        return false;
    }
    if (!process->waitForFinished(waitMs)) {
        QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
        return true;
    }
    const bool opened = process->exitStatus() == QProcess::NormalExit && process->exitCode() == 0;
    delete process;
    return opened;
}

} // namespace folivane
