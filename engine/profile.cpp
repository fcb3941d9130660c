#include "engine/profile.h"

#include "engine/failed.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;

namespace folivane::engine {

namespace {

// Settings of our own profile: nothing is written beside documents, nothing autosaved, no
// automatic spelling marks, no words collected for completion (idle work on every document), no
// macros, LibreOffice's own block of linked content (which covers some links only: the worker's
// confinement keeps out the rest; the engine loads the pictures it allows), and
// none of the on-screen marks that printing leaves out (text, table, object and
// section boundaries, field and index shadings, shadows). The printed PDF keeps pictures at their
// own resolution and compresses them without loss (LibreOffice would reduce them to 300 ppi and
// make them JPEGs); a JPEG in the document stays that JPEG.
const char *kProfileSettings = R"(<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema" xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentSystemFileLocking" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="UseDocumentOOoLockFile" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Misc"><prop oor:name="FirstRun" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Save/Document"><prop oor:name="CreateBackup" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/AutoSave"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Recovery/RecoveryInfo"><prop oor:name="Enabled" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Linguistic/SpellChecking"><prop oor:name="IsSpellAuto" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="Enable" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/AutoFunction/Completion"><prop oor:name="CollectWords" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="MacroSecurityLevel" oor:op="fuse"><value>3</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="DisableMacrosExecution" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Writer/Content/Update"><prop oor:name="Link" oor:op="fuse"><value>0</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Security/Scripting"><prop oor:name="BlockUntrustedRefererLinks" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Filter/PDF/Export"><prop oor:name="ReduceImageResolution" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.Common/Filter/PDF/Export"><prop oor:name="UseLosslessCompression" oor:op="fuse"><value>true</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/DocBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/ObjectBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/TableBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/Shadow"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/WriterFieldShadings"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/WriterIdxShadings"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
<item oor:path="/org.openoffice.Office.UI/ColorScheme/ColorSchemes/org.openoffice.Office.UI:ColorScheme['LibreOffice']/WriterSectionBoundaries"><prop oor:name="IsVisible" oor:op="fuse"><value>false</value></prop></item>
</oor:items>
)";


// Enough for the workers of several programs on a large machine.
constexpr int kProfileSlots = 64;

} // namespace

std::string TakeProfileSlot(const std::string &base)
{
    std::error_code ec;
    fs::create_directories(base, ec);
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const std::string lock = base + "/profile-" + std::to_string(slot) + ".lock";
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            Fail("The document engine cannot use its profile folder " + base + " (" + std::strerror(errno) + ").");
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return base + "/profile-" + std::to_string(slot); // fd stays open: the lock is ours
        ::close(fd);
    }
    Fail("Too many document engines are running at once (no free profile under " + base + ").");
}

std::string InstalledOfficeVersion(const std::string &programDir)
{
    std::ifstream in(fs::path(programDir) / ".." / "share" / "registry" / "main.xcd");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    static const std::regex version(R"(<prop oor:name="ooSetupVersion">\s*<value>([0-9.]+)</value>)");
    std::smatch m;
    return std::regex_search(text, m, version) ? m[1].str() : std::string();
}

void WriteProfileSettings(const std::string &profile, const std::string &programDir)
{
    std::error_code ec;
    fs::create_directories(profile + "/user", ec);
    std::string settings = kProfileSettings;
    // A profile that last ran another version counts as upgraded, and LibreOffice then runs its
    // graphics self-tests at start: a second of work on every worker's start.
    if (const std::string version = InstalledOfficeVersion(programDir); !version.empty()) {
        const std::string item = R"(<item oor:path="/org.openoffice.Setup/Product"><prop oor:name="ooSetupLastVersion" oor:op="fuse"><value>)" +
                                 version + "</value></prop></item>\n";
        settings.insert(settings.rfind("</oor:items>"), item);
    }
    std::ofstream out(profile + "/user/registrymodifications.xcu", std::ios::trunc);
    out << settings;
}

} // namespace folivane::engine
