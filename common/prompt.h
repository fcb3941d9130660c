#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace folivane {

// Every message, question, input box, file or folder dialog and shell hand-off goes through
// this interface, so logic never builds a dialog itself and tests can answer for the user.
class Prompt {
public:
    enum class Icon { None, Warning };

    virtual ~Prompt() = default;

    // A box with one OK button.
    virtual void message(const QString &text, const QString &title, Icon icon = Icon::None) = 0;
    // A failure report: the box's text and title, and the failure alone (for a list of them).
    struct FailureReport {
        QString text;
        QString title;
        QString description;
    };
    // The failure report's box, with a warning icon. With `offerToGoOn` it also carries the check
    // box kDoNotStopText; returns whether the user ticked it.
    virtual bool reportFailure(const FailureReport &report, bool offerToGoOn)
    {
        (void)offerToGoOn;
        message(report.text, report.title, Icon::Warning);
        return false;
    }
    static inline const QString kDoNotStopText = QStringLiteral("Do not stop for further errors in this run");

    // A box with Yes and No buttons; true for Yes.
    virtual bool askYesNo(const QString &text, const QString &title) = 0;
    // The same box with a check box (`checkText`) under its text.
    struct CheckedAnswer {
        bool yes = false;
        bool ticked = false;
    };
    virtual CheckedAnswer askYesNoWithCheck(const QString &text, const QString &title, const QString &checkText)
    {
        (void)checkText;
        return {askYesNo(text, title), false};
    }
    static inline const QString kDoNotAskAgainText = QStringLiteral("Do not ask again");
    // A box with OK that, when `folder` is not empty, also has a button to open that folder;
    // true when the user chose that button. It opens nothing itself.
    virtual bool messageOfferingFolder(const QString &text, const QString &title, Icon icon, const QString &folder)
    {
        (void)folder;
        message(text, title, icon);
        return false;
    }
    static inline const QString kOpenFolderText = QStringLiteral("Open Folder");
    // An input box; nullopt when cancelled.
    virtual std::optional<QString> input(const QString &text, const QString &title, const QString &proposed) = 0;

    struct OpenFilesRequest {
        QString title;
        QStringList filters; // "Word Documents (*.do*)", ...; the first is selected
        QString startFolder;
    };
    // A multi-select file dialog; the chosen paths in dialog order, empty when cancelled.
    virtual QStringList openFiles(const OpenFilesRequest &request) = 0;
    // A folder-only browser; the chosen folder without a trailing "/" (the root is "/"), "" on cancel.
    virtual QString browseForFolder(const QString &prompt, const QString &initialFolder) = 0;
    // Hands a web address or a folder to the desktop (browser, file manager); never fails.
    // False when nothing on the desktop could take it.
    virtual bool openExternally(const QUrl &url) = 0;
};

} // namespace folivane
