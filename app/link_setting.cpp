// The window's setting for pictures that documents link to: by default only those in a
// document's own folder or below are loaded; checked, every one on this computer. Offered in the
// window's context menu, so that the design's controls stay as they are.

#include "app/form1.h"
#include "common/settings_store.h"

#include <QAction>

namespace folivane {

void Form1::addFollowLinksAction()
{
    m_followLinks = new QAction(QStringLiteral("Load Linked Pictures From Anywhere On This Computer"), this);
    m_followLinks->setObjectName(QStringLiteral("FollowLinks"));
    m_followLinks->setCheckable(true);
    m_followLinks->setChecked(m_env.settings && m_env.settings->get(settings::kFollowLinks));
    connect(m_followLinks, &QAction::toggled, this, [this](bool checked) {
        if (m_env.settings)
            m_env.settings->set(settings::kFollowLinks, checked);
    });
    addAction(m_followLinks);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace folivane
