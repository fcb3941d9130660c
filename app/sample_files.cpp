/*
 * Keeps the list of sample documents in the settings as a scrambled record and loads it back into
 * the file list. CaptureSampleList joins the Samples folder's file paths with '|' and stores them
 * scrambled; SampleRecordBelongsTo and LoadSampleFiles unscramble that record, one to check it,
 * the other to add its files to the list. Scrambling is a byte shift by a repeating key, done in
 * Transform with wrapping so every result byte stays between 1 and 255.
 */
#include "app/sample_files.h"

#include "common/app_title.h"
#include "common/failure.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/settings_keys.h"
#include "common/settings_store.h"
#include "filelist/file_list_view.h"
#include "filelist/list_folder_files.h"

#include <QUrl>

namespace folivane {

namespace {

QByteArray Transform(const QByteArray &bytes, const QByteArray &key, int direction)
{
    if (key.isEmpty())
        throw Failure(QStringLiteral("The scrambling key is empty."), 5);
    QByteArray out(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // The key repeats: byte i uses key byte i modulo the key length.
        const int k = static_cast<unsigned char>(key[i % key.size()]);
        int code = static_cast<unsigned char>(bytes[i]) + direction * k;
        // Example: byte 200 plus key byte 100 gives 300, stored as 45; unscrambling gives 45 - 100
        // = -55, and adding 255 restores 200.
        if (code > 255)
            code -= 255;
        else if (code < 1)
            code += 255;
        out[i] = static_cast<char>(code);
    }
    return out;
}

} // namespace

QByteArray ScrambleBytes(const QByteArray &bytes, const QByteArray &key) { return Transform(bytes, key, +1); }
QByteArray UnscrambleBytes(const QByteArray &bytes, const QByteArray &key) { return Transform(bytes, key, -1); }

QString ScrambleText(const QString &text, const QString &key)
{
    return QString::fromLatin1(ScrambleBytes(text.toUtf8(), key.toUtf8()));
}

QString UnscrambleText(const QString &text, const QString &key)
{
    // ScrambleText stores each scrambled byte as one Latin-1 character, so each character maps
    // straight back to one byte here.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        bytes[i] = static_cast<char>(text[i].unicode() <= 255 ? text[i].unicode() : u'?');
    return QString::fromUtf8(UnscrambleBytes(bytes, key.toUtf8()));
}

QString SampleFolder(const QString &programFolder) { return programFolder + QStringLiteral("/Samples"); }

void CaptureSampleList(SettingsStore &settings, const QString &programFolder)
{
    const QString folder = SampleFolder(programFolder);
    QStringList paths;
    for (const QString &name : ListFolderFiles(folder, QStringLiteral("*.*")))
        paths << folder + u'/' + name;
    settings.set(settings::kSampleRecord, ScrambleText(paths.join(u'|'), QString::fromLatin1(kSampleKey)));
}

bool SampleRecordBelongsTo(const QString &record, const QString &programFolder)
{
    const QString plain = UnscrambleText(record, QString::fromLatin1(kSampleKey));
    if (plain.isEmpty())
        return false;
    const QString prefix = SampleFolder(programFolder) + u'/';
    // An entry that is exactly the prefix has no file name, so it fails the check like a path
    // outside the folder.
    for (const QString &path : plain.split(u'|'))
        if (!path.startsWith(prefix) || path.size() == prefix.size())
            return false;
    return true;
}

bool ListContainsText(const FileListView &list, const QString &text) { return list.ListContainsText(text); }

void LoadSampleFiles(FileListView &list, SettingsStore &settings, Prompt &prompt, const QString &programFolder)
{
    const QString record = settings.get(settings::kSampleRecord);
    const QString plain = UnscrambleText(record, QString::fromLatin1(kSampleKey));
    // An empty or unreadable record adds nothing, but the offer to open the folder is still made.
    if (!plain.isEmpty()) {
        for (const QString &path : plain.split(u'|')) {
            if (FileExists(path) && !ListContainsText(list, path))
                list.addEntry(path);
        }
    }
    const bool yes = prompt.askYesNo(QStringLiteral("Would you like this software to open the folder where these sample "
                                                    "files are stored (so that you can view them before working with them)?"),
                                     ApplicationTitle());
    // The message shows the folder's path only when the user said yes and the folder could not be
    // opened.
    if (yes && !prompt.openExternally(QUrl::fromLocalFile(SampleFolder(programFolder) + u'/')))
        prompt.message(QStringLiteral("The sample folder could not be opened: no file manager is available to show it.")
                           + QStringLiteral("\r\n\r\n") + QStringLiteral("The sample files are in ")
                           + SampleFolder(programFolder),
                       ApplicationTitle());
}

} // namespace folivane
