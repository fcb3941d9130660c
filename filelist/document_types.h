#pragma once

namespace folivane {

// The extensions of the documents the engine reads, the Word formats first.
inline constexpr const char *kDocumentExtensions[] = {"doc", "docx", "docm", "dot",  "dotx", "dotm", "odt",
                                                      "ott", "fodt", "rtf",  "sxw",  "wpd",  "wps"};

} // namespace folivane
