#include "engine_client/running_office.h"

#include "engine_client/engine_options.h"

#include <QDir>
#include <QFile>
#include <QList>

#include <unistd.h>

namespace folivane {

namespace {

QByteArray ReadSmallFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(1 << 16);
}

// The real user id on the "Uid:" line of a status file; -1 when there is none.
qint64 RealUser(const QByteArray &status)
{
    for (const QByteArray &line : status.split('\n')) {
        if (!line.startsWith("Uid:"))
            continue;
        const QList<QByteArray> fields = line.mid(4).simplified().split(' ');
        bool ok = false;
        const qint64 uid = fields.isEmpty() ? -1 : fields.front().toLongLong(&ok);
        return ok ? uid : -1;
    }
    return -1;
}

// Options after which LibreOffice shows no window: the two that say so and those documented
// as implying headless mode. LibreOffice takes them with one dash or two.
bool StartsWithoutWindow(const QByteArray &argument)
{
    if (!argument.startsWith('-'))
        return false;
    const QByteArray option = argument.mid(argument.startsWith("--") ? 2 : 1);
    static const QList<QByteArray> windowless{"headless", "invisible", "convert-to", "print-to-file", "cat", "script-cat"};
    return windowless.contains(option);
}

} // namespace

bool IsOpenLibreOffice(const QByteArray &comm, const QByteArray &status, const QByteArray &cmdline, uid_t uid,
                       const QByteArray &ourProfiles)
{
    if (comm.trimmed() != "soffice.bin" || RealUser(status) != static_cast<qint64>(uid))
        return false;
    if (!ourProfiles.isEmpty() && cmdline.contains(ourProfiles))
        return false;
    const QList<QByteArray> arguments = cmdline.split('\0');
    // The first argument is the program itself.
    for (qsizetype i = 1; i < arguments.size(); ++i)
        if (StartsWithoutWindow(arguments[i]))
            return false;
    return true;
}

bool UserLibreOfficeIsOpen(const QString &procRoot, uid_t uid, const QByteArray &ourProfiles)
{
    const QStringList entries = QDir(procRoot).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        entry.toLongLong(&numeric);
        if (!numeric)
            continue;
        const QString base = procRoot + u'/' + entry + u'/';
        // A process may end while it is read; its files then read empty and it does not count.
        if (IsOpenLibreOffice(ReadSmallFile(base + QStringLiteral("comm")), ReadSmallFile(base + QStringLiteral("status")),
                              ReadSmallFile(base + QStringLiteral("cmdline")), uid, ourProfiles))
            return true;
    }
    return false;
}

bool UserLibreOfficeIsOpen()
{
    return UserLibreOfficeIsOpen(QStringLiteral("/proc"), ::getuid(),
                                 QFile::encodeName(word::CurrentEngineOptions().effectiveProfilesFolder()));
}

} // namespace folivane
