#pragma once

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace folivane::testing {

// A process of this user named like the word processor's main binary, for the lookup to find.
class FakeRunningOffice {
public:
    FakeRunningOffice()
    {
        const QString exe = m_dir.filePath(QStringLiteral("soffice.bin"));
        QFile::copy(QStringLiteral("/bin/sleep"), exe);
        m_process.start(exe, {QStringLiteral("60")});
        m_process.waitForStarted();
    }
    ~FakeRunningOffice()
    {
        m_process.kill();
        m_process.waitForFinished();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace folivane::testing
