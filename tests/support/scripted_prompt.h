/*
 * Answers the user's dialogs from queued answers: each call appends an Asked record to asked, then
 * takes the next answer from its own deque, and gives a refusal (false, nullopt, an empty list or
 * folder) when that deque is empty. Answers are consumed only by the calls that use them, so a
 * test queues each deque in the order its questions come. askYesNoWithCheck and
 * messageOfferingFolder go through askYesNo and message, then amend the record that call just
 * pushed. messages() and errorReports() filter asked once the run is over.
 */
#pragma once

#include "common/error_report.h"
#include "common/prompt.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace folivane::testing {

// Answers for the user from a script and records every question asked.
class ScriptedPrompt : public Prompt {
public:
    // One record per call; text and title hold what that call passes in those places, which for
    // openFiles is the title and the filters joined by semicolons, and for browse the prompt and
    // initial folder.
    struct Asked {
        QString kind; // "message", "question", "input", "openFiles", "browse", "open"
        QString text;
        QString title;
        Icon icon = Icon::None;
        bool offeredToGoOn = false; // a failure report with the check box to go on unattended
        QString checkText{};        // a question's check box
        QString folderOffered{};    // a message's button to open this folder
    };

    void message(const QString &text, const QString &title, Icon icon = Icon::None) override
    {
        asked.push_back({QStringLiteral("message"), text, title, icon});
    }
    bool reportFailure(const FailureReport &report, bool offerToGoOn) override
    {
        // Failure reports are recorded as warning messages, so both messages() and errorReports()
        // include them.
        asked.push_back({QStringLiteral("message"), report.text, report.title, Icon::Warning, offerToGoOn});
        // A go-on answer is consumed only when the box is offered; otherwise, or with none queued,
        // the report counts as unticked.
        if (!offerToGoOn || goOnAnswers.empty())
            return false;
        const bool ticked = goOnAnswers.front();
        goOnAnswers.pop_front();
        return ticked;
    }
    bool askYesNo(const QString &text, const QString &title) override
    {
        asked.push_back({QStringLiteral("question"), text, title});
        if (yesNoAnswers.empty())
            return false;
        const bool answer = yesNoAnswers.front();
        yesNoAnswers.pop_front();
        return answer;
    }
    CheckedAnswer askYesNoWithCheck(const QString &text, const QString &title, const QString &checkText) override
    {
        // Records a question and consumes one yes/no answer before the check answer; asked.last()
        // is that question's record.
        const bool yes = askYesNo(text, title);
        asked.last().checkText = checkText;
        bool ticked = false;
        if (!checkAnswers.empty()) {
            ticked = checkAnswers.front();
            checkAnswers.pop_front();
        }
        return {yes, ticked};
    }
    bool messageOfferingFolder(const QString &text, const QString &title, Icon icon, const QString &folder) override
    {
        message(text, title, icon);
        asked.last().folderOffered = folder;
        // With an empty folder no answer is consumed, even when one is queued.
        if (folder.isEmpty() || openFolderAnswers.empty())
            return false;
        const bool open = openFolderAnswers.front();
        openFolderAnswers.pop_front();
        return open;
    }
    std::optional<QString> input(const QString &text, const QString &title, const QString &proposed) override
    {
        asked.push_back({QStringLiteral("input"), text, title});
        // Kept even when no answer is queued, so a test can check what was proposed.
        lastProposed = proposed;
        if (inputAnswers.empty())
            return std::nullopt;
        // A queued nullopt plays Cancel and is consumed like any answer; an empty QString is a
        // real empty answer.
        const bool cancelled = !inputAnswers.front().has_value();
        const QString answer = inputAnswers.front().value_or(QString());
        inputAnswers.pop_front();
        if (cancelled)
            return std::nullopt;
        return answer;
    }
    QStringList openFiles(const OpenFilesRequest &request) override
    {
        asked.push_back({QStringLiteral("openFiles"), request.title, request.filters.join(u';')});
        lastOpenFiles = request;
        if (openFilesAnswers.empty())
            return {};
        auto answer = openFilesAnswers.front();
        openFilesAnswers.pop_front();
        return answer;
    }
    QString browseForFolder(const QString &prompt, const QString &initialFolder) override
    {
        asked.push_back({QStringLiteral("browse"), prompt, initialFolder});
        if (folderAnswers.empty())
            return {};
        auto answer = folderAnswers.front();
        folderAnswers.pop_front();
        return answer;
    }
    bool openExternally(const QUrl &url) override
    {
        asked.push_back({QStringLiteral("open"), url.toString(), {}});
        opened.push_back(url);
        // The URL is recorded and kept in opened whatever desktopCanOpen says.
        return desktopCanOpen;
    }

    QList<Asked> messages() const
    {
        QList<Asked> out;
        for (const auto &a : asked)
            if (a.kind == QLatin1String("message"))
                out.push_back(a);
        return out;
    }
    QStringList errorReports() const
    {
        QStringList out;
        // Only messages titled kErrorReportTitle count, whichever call produced them.
        for (const auto &a : asked)
            if (a.kind == QLatin1String("message") && a.title == kErrorReportTitle)
                out.push_back(a.text);
        return out;
    }

    QList<Asked> asked;
    std::deque<bool> yesNoAnswers;
    std::deque<bool> goOnAnswers; // the check box of failure reports that offer it
    std::deque<bool> checkAnswers; // the check box of questions that have one
    std::deque<bool> openFolderAnswers; // the button of messages that offer a folder
    std::deque<std::optional<QString>> inputAnswers;
    std::deque<QStringList> openFilesAnswers;
    std::deque<QString> folderAnswers;
    QList<QUrl> opened;
    bool desktopCanOpen = true;
    QString lastProposed;
    OpenFilesRequest lastOpenFiles;
};

} // namespace folivane::testing
