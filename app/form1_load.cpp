// Start-up of the main window: everything that happens before it is first shown.

#include "app/application_title.h"
#include "app/caption_progress_bar.h"
#include "app/cursor_file.h"
#include "app/form1.h"
#include "app/resolution_box.h"
#include "app/is_installed.h"
#include "app/sample_files.h"
#include "common/app_title.h"
#include "common/config.h"
#include "common/error_report.h"
#include "common/failure.h"
#include "common/paths.h"
#include "common/settings_store.h"
#include "filelist/file_list_view.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QUrl>

namespace folivane {

namespace {

const QString kLoadTag = QStringLiteral("in Folivane2021/08/31.Form1.Form_Load ");

QIcon ProgramIcon() { return QIcon(QStringLiteral(":/folivane/folivane.ico")); }

} // namespace

void Form1::Form_Load()
{
    // The settings and prompt in the environment are dereferenced without a check, so both must be
    // set before start-up.
    SettingsStore &store = *m_env.settings;
    Procedure proc(*m_env.prompt, kLoadTag);

    proc.step(100, [&] { ApplySkin(); });
    proc.step(102, [&] {
        const QString product = QString::fromLatin1(config::kProductName);
        setWindowTitle(product);
        setWindowIcon(ProgramIcon());
        QApplication::setWindowIcon(windowIcon());
        SetApplicationTitle(TitleFromProductName(product));
    });
    const QString cursorFile = m_env.programFolder + QStringLiteral("/HAND-M.CUR");
    // Without the cursor file the hand cursor stays empty instead of failing start-up.
    if (proc.test(104, [&] { return FileExists(cursorFile); }))
        proc.step(106, [&] { m_handCursor = LoadCursorFile(cursorFile); });
    proc.step(108, [&] { OpenHomePageSometimes(); });
    // Run at steps 110 and 130, and the check is made again each time, so the second capture
    // happens only when the record still does not belong to this program folder.
    auto captureWhenUnrecorded = [&] {
        // Each copy of the program (build tree, installed) records its own samples.
        if (!SampleRecordBelongsTo(store.get(settings::kSampleRecord), m_env.programFolder))
            CaptureSampleList(store, m_env.programFolder);
    };
    proc.step(110, captureWhenUnrecorded);
    proc.step(130, captureWhenUnrecorded);
    proc.step(132, [&] {
        m_list->addColumn(QStringLiteral(" Word File(s)"));
    });
    proc.step(134, [&] {
        m_list->setColumnWidthTwips(0, 7000);
    });
    proc.step(136, [&] {
        // The default is worked out first: without a desktop folder the step fails even when a
        // folder is stored.
        const QString fallback = DefaultOutputFolderText();
        m_text1->setText(store.stored(settings::kOutputFolder).value_or(fallback));
    });
    // Option1 is read first. A false setting clears its option outside the pair, so when both
    // settings are false neither option ends up selected. A true one selects its option and, if
    // that changes it, stores both keys through Option_Click.
    proc.step(138, [&] { setOptionFromSetting(m_option1, settings::kSaveToFolder); });
    proc.step(140, [&] { setOptionFromSetting(m_option2, settings::kSaveBesideSource); });
    proc.step(141, [&] {
        const QSignalBlocker loading(m_resolution); // what is read is not written back
        m_resolution->setValue(store.get(settings::kResolution));
    });
    // The folder frame follows option1, the same rule Option_Click keeps afterwards.
    if (proc.test(142, [&] { return m_option1->isChecked(); }))
        proc.step(144, [&] { m_frame3->setEnabled(true); });
    else
        proc.step(146, [&] { m_frame3->setEnabled(false); });
    // Checked last, after the stored state is shown; when no instance can be created the user is
    // told, and endProgram receives exit code 1.
    proc.step(148, [&] { IsInstalled(*m_env.prompt, m_env.wordProbe, [this] { m_env.endProgram(1); }); });
}

void Form1::setOptionFromSetting(QRadioButton *option, const settings::Setting<bool> &setting)
{
    const bool selected = m_env.settings->get(setting);
    // Example: the setting for option2 is true while option1 is checked; checking option2 clears
    // option1 through the pair, so Option_Click stores false and true.
    if (selected) {
        // Selecting runs the click handling, as a click would; a button that is already selected
        // does not change, and clearing runs nothing.
        const bool changes = !option->isChecked();
        option->setChecked(true);
        if (changes)
            Option_Click();
        return;
    }
    // Clearing a button of an exclusive pair is only allowed outside the pair.
    option->setAutoExclusive(false);
    option->setChecked(false);
    option->setAutoExclusive(true);
}

void Form1::ApplySkin()
{
    const QFileInfo skin(m_env.programFolder + QStringLiteral("/x/o.cjs"));
    // A missing or hidden skin file leaves the window's look untouched.
    if (!skin.isFile() || skin.isHidden())
        return;
    // The application palette's button colour becomes the filled background of the window, both
    // frames and both options, before the style sheet is applied.
    const QColor face = QApplication::palette().color(QPalette::Active, QPalette::Button);
    for (QWidget *w : std::initializer_list<QWidget *>{this, m_frame1, m_frame3, m_option1, m_option2}) {
        QPalette pal = w->palette();
        pal.setColor(QPalette::Window, face);
        w->setPalette(pal);
        w->setAutoFillBackground(true);
    }
    QFile file(skin.filePath());
    // A skin that exists but cannot be opened throws, after the palettes have already been
    // changed.
    if (!file.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("The skin %1 could not be loaded.").arg(skin.filePath()));
    setStyleSheet(QString::fromUtf8(file.readAll()));
}

void Form1::OpenHomePageSometimes()
{
    // random lies in 0 to 1, so n runs from 1 to 100; for example 0.0612 gives 6.12, truncated to
    // 6, plus 1 is 7, and the home page opens.
    const int n = static_cast<int>(m_env.random() * 100.0) + 1;
    if (n == 7)
        m_env.prompt->openExternally(QUrl(QString::fromLatin1(config::kHomePageAddress)));
}

QString Form1::DefaultOutputFolderText()
{
    // An unset function reads as no folder at all.
    const QString folder = m_env.defaultOutputFolder ? m_env.defaultOutputFolder() : QString();
    if (folder.isEmpty())
        throw Failure(QStringLiteral("No folder for the page images could be found (no desktop, pictures or home folder)."), 5);
    // A folder without the separator at its end gets one; one that has it is returned as it is.
    return folder.endsWith(kSeparator) ? folder : folder + kSeparator;
}

} // namespace folivane
