/*
 * Records each failure of the run's current document and, until the user chooses to go on
 * unattended, shows it through the host's prompt with the document named. After that choice, or
 * when the host is unattended from the start, failures are only kept for the end of the run.
 */
#include "run/run_session.h"

#include "common/paths.h"

namespace folivane {

void RunSession::noteUnshownFailure(const QString &description)
{
    m_prompt.failures << description;
    m_prompt.unshown << FileNameOf(m_document) + QStringLiteral(": ") + description;
}

bool RunSession::RunPrompt::reportFailure(const FailureReport &report, bool offerToGoOn)
{
    (void)offerToGoOn;
    const QString name = FileNameOf(m_session.m_document);
    // Every failure counts for the document, shown or not; once going on, it is kept for the end
    // instead of shown.
    failures << report.description.simplified();
    if (m_goOn) {
        QString description = report.description.simplified();
        unshown << (name.isEmpty() ? description : name + QStringLiteral(": ") + description);
        return false;
    }
    FailureReport named = report;
    if (!name.isEmpty())
        named.text = QStringLiteral("Document: ") + name + QStringLiteral("\r\n") + report.text;
    // The host box's answer to the offer to go on decides whether later failures are shown or only
    // listed.
    m_goOn = inner().reportFailure(named, true);
    return false;
}

} // namespace folivane
