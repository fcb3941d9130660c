#pragma once

#include <QByteArray>
#include <QString>

namespace folivane {

class FileListView;
class Prompt;
class SettingsStore;

// The key of the sample record in the settings ("Snapshot").
inline constexpr const char *kSampleKey = "marigold";

// The record's scrambling works on bytes: each byte plus the key byte at the same position
// (the key repeats), wrapping from 255 to 1; unscrambling subtracts, wrapping from 0 to 255.
QByteArray ScrambleBytes(const QByteArray &bytes, const QByteArray &key);
QByteArray UnscrambleBytes(const QByteArray &bytes, const QByteArray &key);

// Texts are scrambled as their UTF-8 bytes, so any path survives; the scrambled form holds
// one character per byte (codes 1 to 255). For plain ASCII this is character-by-character.
QString ScrambleText(const QString &text, const QString &key);
// A character above code 255 counts as "?".
QString UnscrambleText(const QString &text, const QString &key);

// The sample documents' folder: programFolder + "/Samples".
QString SampleFolder(const QString &programFolder);

// Records the files of the sample folder, scrambled, as "Snapshot".
void CaptureSampleList(SettingsStore &settings, const QString &programFolder);
// True when the record (scrambled) lists samples of this program folder. An empty record, or
// one made by a copy of the program in another folder, must be captured again.
bool SampleRecordBelongsTo(const QString &record, const QString &programFolder);

// True when some entry's text equals the text exactly (letter case counts).
bool ListContainsText(const FileListView &list, const QString &text);

// Appends the recorded samples that still exist and are not listed yet, then offers to show
// the sample folder, and says so when it cannot be shown. Failures pass to the caller.
void LoadSampleFiles(FileListView &list, SettingsStore &settings, Prompt &prompt, const QString &programFolder);

} // namespace folivane
