#pragma once

// Every value the program keeps in the per-user settings store, declared once: its key, its
// type, what an absent key reads as and, for a number, the range it must lie in. The stored form
// is text, as it always was: a Boolean as "True" or "False", a number as its decimal digits, a
// text as it is.

#include "common/default_output_folder.h"
#include "common/engine_limits.h"
#include "common/resolution.h"

#include <QString>

namespace folivane::settings {

template <typename T> struct Setting {
    const char *key;
    T (*defaultValue)();
};

// A whole number, stored as its decimal text, with the range it must lie in. A stored value that
// is not a whole number in the range reads as the default, with a warning: a hand-edited or
// older file never stops the program.
template <> struct Setting<int> {
    const char *key;
    int defaultValue;
    int minimum;
    int maximum;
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
inline constexpr Setting<QString> kAddFolderExtension{"Extension", [] { return QStringLiteral("doc, docx"); }};
// Every picture a document links to on this computer is loaded, not only those in its folder or below.
inline constexpr Setting<bool> kFollowLinks{"FollowLinks", [] { return false; }};
// A run does not stop at failures: they are listed at the end (the error box's "Do not stop for
// further errors in this run", chosen before the run starts).
inline constexpr Setting<bool> kUnattended{"DoNotStopForErrors", [] { return false; }};
// The time one document may take, in seconds (the command line's --max-time); 0: no limit.
inline constexpr Setting<int> kMaxTime{"MaxTimeSeconds", kDefaultMaxTimeSeconds, 0, kLongestMaxTimeSeconds};
// The resolution of the page images the window makes, in pixels per inch (the command line's --dpi).
inline constexpr Setting<int> kResolution{"Resolution", kDefaultDpi, kMinDpi, kMaxDpi};
// The sample record: the sample documents' paths, joined by "|" and scrambled.
inline constexpr Setting<QString> kSampleRecord{"Snapshot", [] { return QString(); }};
// Whether Start asks before a run while the user's own LibreOffice is open; cleared when the
// user goes on with "Do not ask again" ticked.
inline constexpr Setting<bool> kAskWhenOfficeOpen{"AskWhenOfficeOpen", [] { return true; }};

} // namespace folivane::settings
