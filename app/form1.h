#pragma once

#include "app/is_installed.h"
#include "app/run_progress.h"
#include "common/settings_keys.h"
#include "run/batch_run.h"
#include "run/run_host.h"

#include <QCursor>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace folivane {

class CaptionProgressBar;
class FileListView;
class Prompt;
class ResolutionBox;
class SettingsStore;

// Everything the main window needs from outside; the program passes the real things, tests
// pass their own.
struct Form1Environment {
    Prompt *prompt = nullptr;
    SettingsStore *settings = nullptr;
    QString programFolder;                     // holds HAND-M.CUR, x/o.cjs and Samples
    EngineProbe wordProbe;                     // why no word-processor instance can be created
    std::function<double()> random;            // 0 <= r < 1
    std::function<QString()> defaultOutputFolder; // with a trailing "/"; empty when there is none
    std::function<void(int)> endProgram;       // in the program: ends it at once
    std::function<std::unique_ptr<BatchRun>(RunHost &)> makeBatchRun;
};
Form1Environment DefaultEnvironment(Prompt &prompt, SettingsStore &settings);

// The main window: the file list and its buttons, the output choice, the start button and the
// progress bar. It is also what a batch run reads and drives.
class Form1 : public QWidget, public RunHost {
    Q_OBJECT
public:
    explicit Form1(Form1Environment environment, QWidget *parent = nullptr);
    ~Form1() override;

    // Start-up, once, before the window is first shown. May end the program (no word processor).
    void Form_Load();
    // Places the window in the middle of its screen.
    void centreOnScreen();
    // Places the window, with the frame the window system adds around it, in the middle of the
    // given part of a screen.
    void placeOnScreen(const QRect &available, const QMargins &frame);
    // Shows the window in the middle of its screen, placed again once the window system has
    // added its frame (only known once shown), so that the frame does not push it off a small
    // screen.
    void showCentred();
    // Files and folders named on the command line (the desktop's "Open with"), added to the
    // list as a drop of them adds them. Relative paths are taken from the current folder.
    void AddCommandLineFiles(const QStringList &arguments);

    FileListView *listView() const { return m_list; }
    BatchRun &batchRun() { return *m_batchRun; }

    // The start button's caption between runs (& marks its Alt key); during a run it reads "Stop".
    static inline const QString kStartCaption = QStringLiteral("&Start Saving As PNG");
    // The window's font; the buttons use a larger one.
    static QFont WindowFont();

    // RunHost
    int entryCount() override;
    QString entryText(int position) override;
    ConversionOptions conversionOptions() override;
    bool unattended() override;
    void documentStarted(const QString &path, int position, int count) override;
    void pageDone(const QString &path, int done, int count) override;
    void runEnded() override;
    Prompt &prompt() override;
    PointerCode pointer() const override { return m_pointer; }
    void setPointer(PointerCode code) override;
    void runningChanged(bool running) override;
    void documentsTaken(int count) override;
    void documentState(int place, const DocumentState &state) override;

    // Handlers, named after their control and event.
    void Option_Click();
    void Text1_Change();
    void Resolution_Change();
    void PushButton5_Click();
    void PushButton6_Click();
    // The start button: starts a run, or during one stops it.
    void PushButton2_Click();
    void ButtonHover();
    void BackgroundHover();

    // Start-up operations.
    void ApplySkin();
    void OpenHomePageSometimes();
    // The output folder an absent setting reads as (desktop, else pictures, else home).
    QString DefaultOutputFolderText();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void moveEvent(QMoveEvent *event) override;

private:
    void buildControls();
    void connectControls();
    // The context menu's checkable entry for linked pictures, kept in the settings.
    void addSwitchActions();
    void addTimeLimitActions();
    void showProgress();
    void setOptionFromSetting(QRadioButton *option, const settings::Setting<bool> &setting);

    Form1Environment m_env;
    PointerCode m_pointer = PointerCode::Default;
    RunProgress m_progress;
    std::optional<QCursor> m_handCursor;
    std::unique_ptr<BatchRun> m_batchRun;

    FileListView *m_list = nullptr;
    QPushButton *m_pushButton1 = nullptr;
    QPushButton *m_pushButton2 = nullptr;
    QPushButton *m_pushButton3 = nullptr;
    QPushButton *m_pushButton4 = nullptr;
    QPushButton *m_pushButton5 = nullptr;
    QPushButton *m_pushButton6 = nullptr;
    QGroupBox *m_frame1 = nullptr;
    QGroupBox *m_frame3 = nullptr;
    QRadioButton *m_option1 = nullptr;
    QRadioButton *m_option2 = nullptr;
    QLineEdit *m_text1 = nullptr;
    ResolutionBox *m_resolution = nullptr;
    bool m_placeWhenFramed = false; // shown, its frame not yet known
    QAction *m_followLinks = nullptr;
    QAction *m_unattended = nullptr;
    int m_maxTimeSeconds = kDefaultMaxTimeSeconds; // the time limit per document, in seconds
    CaptionProgressBar *m_progressBar = nullptr;
    QLabel *m_creator = nullptr;
};

} // namespace folivane
