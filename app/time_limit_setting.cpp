// The window's time limit for one document (the command line's --max-time): a document still
// being converted after it is stopped, and the run goes on with the next. Offered in the window's
// context menu beside the link setting, as a choice of a few limits.

#include "app/form1.h"
#include "common/settings_store.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace folivane {

namespace {

QString LimitText(int seconds)
{
    if (seconds == 0)
        return QStringLiteral("No Limit");
    if (seconds % 3600 == 0)
        return seconds == 3600 ? QStringLiteral("1 Hour") : QStringLiteral("%1 Hours").arg(seconds / 3600);
    if (seconds % 60 == 0)
        return QStringLiteral("%1 Minutes").arg(seconds / 60);
    return QStringLiteral("%1 Seconds").arg(seconds);
}

} // namespace

void Form1::addTimeLimitActions()
{
    auto *menu = new QMenu(this);
    auto *group = new QActionGroup(menu);
    m_maxTimeSeconds = m_env.settings ? m_env.settings->get(settings::kMaxTime) : kDefaultMaxTimeSeconds;
    QList<int> choices{5 * 60, 10 * 60, 30 * 60, 3600, 0};
    if (!choices.contains(m_maxTimeSeconds))
        choices.prepend(m_maxTimeSeconds); // a value set by hand stays choosable
    for (const int seconds : choices) {
        QAction *choice = menu->addAction(LimitText(seconds));
        choice->setObjectName(QStringLiteral("TimeLimit%1").arg(seconds));
        choice->setCheckable(true);
        choice->setChecked(seconds == m_maxTimeSeconds);
        group->addAction(choice);
        connect(choice, &QAction::triggered, this, [this, seconds] {
            m_maxTimeSeconds = seconds;
            if (m_env.settings)
                m_env.settings->set(settings::kMaxTime, seconds);
        });
    }
    auto *limit = new QAction(QStringLiteral("Time Limit Per Document"), this);
    limit->setObjectName(QStringLiteral("TimeLimit"));
    limit->setMenu(menu);
    addAction(limit);
}

} // namespace folivane
