#pragma once

#include <QByteArray>
#include <QString>

#include <sys/types.h>

namespace folivane {

// True for a process whose /proc files say it is a LibreOffice that this user has open in a
// window: "soffice.bin" of the given real user, started neither headless nor invisible (nor
// with an option that implies it, as batch conversions do), and not one of our engine profiles.
bool IsOpenLibreOffice(const QByteArray &comm, const QByteArray &status, const QByteArray &cmdline, uid_t uid,
                       const QByteArray &ourProfiles);

// Looks through the processes under procRoot (a /proc folder) for one that IsOpenLibreOffice.
bool UserLibreOfficeIsOpen(const QString &procRoot, uid_t uid, const QByteArray &ourProfiles);
// The same for this user on this machine.
bool UserLibreOfficeIsOpen();

} // namespace folivane
