#pragma once

// Every value the program keeps in the per-user settings store, declared once: its key, its
// type and what an absent key reads as. The stored form is text, as it always was: a Boolean
// as "True" or "False", a text as it is.

#include "common/default_output_folder.h"

#include <QString>

namespace folivane::settings {

template <typename T> struct Setting {
    const char *key;
    T (*defaultValue)();
};

// The output choice: "Save results to this folder:" and "Save results in folder of original file".
inline constexpr Setting<bool> kSaveToFolder{"Option1", [] { return true; }};
inline constexpr Setting<bool> kSaveBesideSource{"Option2", [] { return false; }};
// The output folder box's text, exactly as it stands (may be empty).
inline constexpr Setting<QString> kOutputFolder{"Text1", DefaultOutputFolderText};
// The folder last chosen with the output folder's "..." button; written, never read.
inline constexpr Setting<QString> kLastOutputFolder{"LastFolderDot", [] { return QString(); }};
// The folder last chosen when adding a whole folder; both folder browsers start there.
inline constexpr Setting<QString> kLastAddedFolder{"LastFolder", [] { return QString(); }};
// The file extension last asked for when adding a whole folder.
inline constexpr Setting<QString> kAddFolderExtension{"Extension", [] { return QStringLiteral("doc"); }};
// The sample record: the sample documents' paths, joined by "|" and scrambled.
inline constexpr Setting<QString> kSampleRecord{"Snapshot", [] { return QString(); }};
// Whether Start asks before a run while the user's own LibreOffice is open; cleared when the
// user goes on with "Do not ask again" ticked.
inline constexpr Setting<bool> kAskWhenOfficeOpen{"AskWhenOfficeOpen", [] { return true; }};

} // namespace folivane::settings
