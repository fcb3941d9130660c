// The window's setting for pictures that documents link to: by default only those in a
// document's own folder or below are loaded; checked, every one on this computer. Offered in the
// window's context menu, so that the design's controls stay as they are.

#include "app/form1.h"
#include "common/settings_store.h"
#include "word/word.h"

#include <QAction>

namespace folivane {

namespace {

void ApplyToEngine(bool follow)
{
    word::EngineOptions options = word::CurrentEngineOptions();
    options.followLinks = follow;
    word::SetEngineOptions(options); // a warm worker started otherwise is replaced
}

} // namespace

void Form1::addFollowLinksAction()
{
    auto *action = new QAction(QStringLiteral("Load Linked Pictures From Anywhere On This Computer"), this);
    action->setObjectName(QStringLiteral("FollowLinks"));
    action->setCheckable(true);
    action->setChecked(m_env.settings && m_env.settings->get(settings::kFollowLinks));
    ApplyToEngine(action->isChecked());
    connect(action, &QAction::toggled, this, [this](bool checked) {
        if (m_env.settings)
            m_env.settings->set(settings::kFollowLinks, checked);
        ApplyToEngine(checked);
    });
    addAction(action);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

} // namespace folivane
