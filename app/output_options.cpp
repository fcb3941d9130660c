// The "Save Option" group: where the PNG pages go.

#include "app/form1.h"
#include "app/resolution_box.h"
#include "common/error_report.h"
#include "common/paths.h"
#include "common/settings_store.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QRadioButton>

namespace folivane {

void Form1::Option_Click()
{
    // Both keys, with the states after the click, so the stored pair is always the pair shown.
    Procedure proc(*m_env.prompt, QStringLiteral("in Folivane2021/08/31.Form1.Option_Click "));
    proc.step(100, [&] {
        m_env.settings->set(settings::kSaveToFolder, m_option1->isChecked());
        m_env.settings->set(settings::kSaveBesideSource, m_option2->isChecked());
    });
    proc.step(102, [&] { m_frame3->setEnabled(m_option1->isChecked()); });
}

void Form1::Resolution_Change()
{
    Procedure proc(*m_env.prompt, QStringLiteral("in Folivane2021/08/31.Form1.Resolution_Change "));
    proc.step(100, [&] { m_env.settings->set(settings::kResolution, m_resolution->value()); });
}

void Form1::Text1_Change()
{
    Procedure proc(*m_env.prompt, QStringLiteral("in Folivane2021/08/31.Form1.Text1_Change "));
    proc.step(100, [&] { m_env.settings->set(settings::kOutputFolder, m_text1->text()); });
}

void Form1::PushButton6_Click()
{
    Procedure proc(*m_env.prompt, QStringLiteral("in Folivane2021/08/31.Form1.PushButton6_Click "));
    QString chosen;
    proc.step(100, [&] {
        // The folder the pages go to now, when there is one; else where a folder was last added.
        const QString output = ExpandHome(m_text1->text());
        const QString start = IsFolder(output) ? output : m_env.settings->get(settings::kLastAddedFolder);
        chosen = m_env.prompt->browseForFolder(QStringLiteral("Please select folder:"), start);
    });
    if (proc.test(102, [&] { return chosen.isEmpty(); }))
        return;
    proc.step(104, [&] { m_env.settings->set(settings::kLastOutputFolder, chosen); });
    const bool endsInSeparator = proc.test(105, [&] { return chosen.endsWith(kSeparator); });
    if (!endsInSeparator)
        proc.step(106, [&] { m_text1->setText(chosen + kSeparator); });
    else
        proc.step(108, [&] { m_text1->setText(chosen); });
}

} // namespace folivane
