#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace folivane {

// The answer to "Enter file extension to load:", read as people type it: extensions separated
// by commas, semicolons or blanks, each with or without a leading "." or "*.", "*" for every file.
struct ExtensionAnswer {
    QStringList extensions; // cleaned, in the order given, each once ("doc", "TXT", "*")
    QString text() const;   // what is stored and proposed next time: "doc, TXT"
    QString pattern() const; // for ListFolderFiles: "*.doc;*.TXT"
    QString described() const; // "doc", "doc or txt", "doc, odt or txt"
};

// Proposed before the user ever answered: an extension matches whole, so "doc" alone would
// leave out the .docx files people mean.
inline const QString kFirstProposedExtensions = QStringLiteral("doc, docx");

// nullopt when some part cannot be an extension (a folder separator, or nothing but dots).
std::optional<ExtensionAnswer> ReadExtensionAnswer(const QString &answer);

} // namespace folivane
