#pragma once

#include "common/prompt.h"

#include <QPointer>
#include <QWidget>

namespace folivane {

// The prompts of the window program: Qt's message boxes, input box and file dialogs.
class QtPrompt : public Prompt {
public:
    explicit QtPrompt(QWidget *parent = nullptr) : m_parent(parent) {}
    // The window that owns the dialogs; set once the main window exists.
    void setParentWidget(QWidget *parent) { m_parent = parent; }

    void message(const QString &text, const QString &title, Icon icon = Icon::None) override;
    bool reportFailure(const FailureReport &report, bool offerToGoOn) override;
    bool askYesNo(const QString &text, const QString &title) override;
    CheckedAnswer askYesNoWithCheck(const QString &text, const QString &title, const QString &checkText) override;
    bool messageOfferingFolder(const QString &text, const QString &title, Icon icon, const QString &folder) override;
    std::optional<QString> input(const QString &text, const QString &title, const QString &proposed) override;
    QStringList openFiles(const OpenFilesRequest &request) override;
    QString browseForFolder(const QString &prompt, const QString &initialFolder) override;
    bool openExternally(const QUrl &url) override;

private:
    QPointer<QWidget> m_parent;
};

} // namespace folivane
