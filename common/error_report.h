#pragma once

#include "common/failure.h"
#include "common/prompt.h"

#include <QString>

#include <exception>
#include <functional>
#include <utility>

namespace folivane {

// The title of every failure report.
inline const QString kErrorReportTitle = QStringLiteral("Application Error");

// The text of the "Application Error" box.
QString BuildErrorMessage(const QString &description, const QString &locationTag, int step);
void ReportApplicationError(Prompt &prompt, const QString &description, const QString &locationTag, int step);

// A reporting procedure written as its numbered steps. A step that throws is reported with the
// procedure's tag and that step's number, and the procedure goes on with what follows; a test
// that throws counts as passed, so the branch it guards runs. A callee without handling of its
// own simply throws: the rest of it is abandoned and the calling step's number is reported.
// A ConsequentFailure is reported only when nothing was reported before it: one report per cause.
class Procedure {
public:
    Procedure(Prompt &prompt, QString locationTag) : m_prompt(prompt), m_tag(std::move(locationTag)) {}

    void step(int number, const std::function<void()> &operation);
    // Returns the condition, or true when evaluating it failed.
    bool test(int number, const std::function<bool()> &condition);
    // Runs the operation; on failure asks onFailure first, which returns true when it dealt with
    // the failure itself (no report). Returns whether the operation succeeded.
    bool stepOr(int number, const std::function<void()> &operation,
                const std::function<bool(const std::exception &)> &onFailure);

    Prompt &prompt() { return m_prompt; }
    // How many failures this procedure has reported so far.
    int failures() const { return m_failures; }
    const QString &tag() const { return m_tag; }

private:
    void fail(int number, const std::exception &e);

    Prompt &m_prompt;
    QString m_tag;
    int m_failures = 0;
    bool m_stopped = false; // the user stopped the work in hand
};

} // namespace folivane
