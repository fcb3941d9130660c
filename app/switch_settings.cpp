// The window's on/off settings, offered in its context menu so that the design's controls stay as
// they are: where linked pictures may be loaded from, and whether a run stops at failures.

#include "app/form1.h"
#include "common/settings_store.h"

#include <QAction>

namespace folivane {

namespace {

// A checkable action that shows and stores one Boolean setting.
QAction *SwitchAction(Form1 &form, SettingsStore *settings, const settings::Setting<bool> &setting, const QString &text,
                      const QString &name)
{
    auto *action = new QAction(text, &form);
    action->setObjectName(name);
    action->setCheckable(true);
    action->setChecked(settings ? settings->get(setting) : setting.defaultValue());
    QObject::connect(action, &QAction::toggled, &form, [settings, setting](bool checked) {
        if (settings)
            settings->set(setting, checked);
    });
    form.addAction(action);
    return action;
}

} // namespace

void Form1::addSwitchActions()
{
    // By default only pictures in a document's own folder or below are loaded.
    m_followLinks = SwitchAction(*this, m_env.settings, settings::kFollowLinks,
                                 QStringLiteral("Load Linked Pictures From Anywhere On This Computer"), QStringLiteral("FollowLinks"));
    // For a list started and left alone: failures are listed at the end instead of stopping the run.
    m_unattended = SwitchAction(*this, m_env.settings, settings::kUnattended, QStringLiteral("Do Not Stop For Errors"),
                                QStringLiteral("Unattended"));
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

bool Form1::unattended() { return m_unattended && m_unattended->isChecked(); }

} // namespace folivane
