#include "common/error_report.h"

#include "common/config.h"

namespace folivane {

QString DescriptionOf(const std::exception &e)
{
    if (auto *failure = dynamic_cast<const Failure *>(&e))
        return failure->description();
    return QString::fromUtf8(e.what());
}

QString BuildErrorMessage(const QString &description, const QString &locationTag, int step)
{
    return description + QStringLiteral("\r\n") + locationTag + QStringLiteral("at line ") + QString::number(step)
        + QStringLiteral("\r\r") + QStringLiteral("Please email screenshot of this message to ")
        + QString::fromLatin1(config::kSupportAddress);
}

void ReportApplicationError(Prompt &prompt, const QString &description, const QString &locationTag, int step)
{
    prompt.reportFailure({BuildErrorMessage(description, locationTag, step), kErrorReportTitle, description}, false);
}

void Procedure::fail(int number, const std::exception &e)
{
    // Once the user stopped the work, what fails after it follows from the stop.
    m_stopped = m_stopped || dynamic_cast<const Stopped *>(&e) != nullptr;
    if (m_stopped || (m_failures > 0 && dynamic_cast<const ConsequentFailure *>(&e)))
        return;
    ++m_failures;
    ReportApplicationError(m_prompt, DescriptionOf(e), m_tag, number);
}

void Procedure::step(int number, const std::function<void()> &operation)
{
    try {
        operation();
    } catch (const std::exception &e) {
        fail(number, e);
    }
}

bool Procedure::test(int number, const std::function<bool()> &condition)
{
    try {
        return condition();
    } catch (const std::exception &e) {
        fail(number, e);
        return true;
    }
}

bool Procedure::stepOr(int number, const std::function<void()> &operation,
                       const std::function<bool(const std::exception &)> &onFailure)
{
    try {
        operation();
        return true;
    } catch (const std::exception &e) {
        if (!onFailure(e))
            fail(number, e);
        return false;
    }
}

} // namespace folivane
