/*
 * Builds the main window, connects its controls to their handlers, and acts as the host that a
 * BatchRun reports to: documentsTaken marks the entries a run holds, documentStarted, pageDone and
 * runEnded feed the progress bar, and documentState updates an entry's icon and tooltip.
 * Form1Environment supplies the prompt, settings, engine probe, random numbers, program end and
 * BatchRun factory, which DefaultEnvironment fills with the program's own. conversionOptions reads
 * the current controls each time it is called, both for the engine workers and for the run.
 */
#include "app/form1.h"

#include "app/caption_progress_bar.h"
#include "app/document_states.h"
#include "app/is_installed.h"
#include "app/resolution_box.h"
#include "app/sample_files.h"
#include "common/app_title.h"
#include "common/error_report.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/settings_store.h"
#include "run/shutdown.h"
#include "word/word.h"
#include "filelist/add_files.h"
#include "filelist/add_folder.h"
#include "filelist/clear_list.h"
#include "filelist/file_drop.h"
#include "filelist/file_list_view.h"

#include <QPointer>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace folivane {

// Only the addresses of the prompt and the settings are kept, so both must outlive the window.
Form1Environment DefaultEnvironment(Prompt &prompt, SettingsStore &settings)
{
    Form1Environment env;
    env.prompt = &prompt;
    env.settings = &settings;
    env.programFolder = ProgramFolder();
    env.wordProbe = WhyWordCannotBeDriven;
    // Returns a number in [0, 1).
    env.random = [] { return QRandomGenerator::global()->generateDouble(); };
    env.defaultOutputFolder = settings::kOutputFolder.defaultValue;
    env.endProgram = [](int exitCode) { EndProgramNow(exitCode); };
    // The factory receives the window itself as the run's host.
    env.makeBatchRun = [](RunHost &host) { return std::make_unique<BatchRun>(host); };
    return env;
}

Form1::Form1(Form1Environment environment, QWidget *parent) : QWidget(parent), m_env(std::move(environment))
{
    setObjectName(QStringLiteral("Form1"));
    // The window's engine workers, warm between runs, started with the settings of the run at hand.
    enginePool = word::CreateWorkerPool([self = QPointer<Form1>(this)] { return self ? self->conversionOptions() : ConversionOptions(); });
    // CustomizeWindowHint drops the default decorations, so the title bar gets only the system
    // menu, minimize, maximize and close.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setFont(WindowFont());
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    // Mouse tracking delivers moves without a button held, which the pointer handling below needs.
    setMouseTracking(true);
    buildControls();
    connectControls();
    addSwitchActions();
    addTimeLimitActions();
    // Without a factory the window makes a plain BatchRun on itself.
    m_batchRun = m_env.makeBatchRun ? m_env.makeBatchRun(*this) : std::make_unique<BatchRun>(*this);
    m_batchRun->setSettings(m_env.settings);
    // The design's size when the fonts allow it, larger when they need more.
    resize(sizeHint().expandedTo(QSize(536, 446)));
}

Form1::~Form1() = default;

void Form1::connectControls()
{
    // Both placement buttons share one handler.
    connect(m_option1, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(m_option2, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(m_text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(m_resolution, &QSpinBox::valueChanged, this, [this] { Resolution_Change(); });
    connect(m_pushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(*m_env.prompt, *m_list); });
    connect(m_pushButton3, &QPushButton::clicked, this, [this] { PushButton3_Click(*m_env.prompt, *this, *m_list); });
    connect(m_pushButton4, &QPushButton::clicked, this,
            [this] { PushButton4_Click(*m_env.prompt, *m_env.settings, *this, *m_list); });
    connect(m_pushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(m_pushButton5, &QPushButton::clicked, this, [this] { PushButton5_Click(); });
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { PushButton2_Click(); });
}

void Form1::PushButton2_Click()
{
    // With no run going, the click goes to the batch run's own handler; during a run it only asks
    // for a stop, and the caption says so until runningChanged sets it back.
    if (!m_batchRun->Converting()) {
        m_batchRun->PushButton2_Click();
        return;
    }
    m_batchRun->requestStop();
    m_pushButton2->setText(QStringLiteral("Stopping..."));
}

void Form1::runningChanged(bool running)
{
    m_pushButton2->setText(running ? QStringLiteral("&Stop") : kStartCaption);
    // Enter after the end's box must not start the next run: the focus leaves Start.
    if (!running && focusWidget() == m_pushButton2)
        m_list->setFocus(Qt::OtherFocusReason);
}

void Form1::documentsTaken(int count) { m_list->markRunPlaces(count); }

void Form1::documentState(int place, const DocumentState &state) { ShowDocumentState(*m_list, place, state); }

void Form1::centreOnScreen()
{
    // Before the window has a native handle its frame is unknown and taken as zero.
    const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
    if (QScreen *s = screen())
        placeOnScreen(s->availableGeometry(), frame);
}

void Form1::placeOnScreen(const QRect &available, const QMargins &frame)
{
    // The title bar and frame the window system adds must fit too.
    const QSize frameSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    const QSize room = available.size() - frameSize;
    // Shrunk to the room left on the screen, but never below the minimum size hint, so a very
    // small screen may still be overhung.
    resize(size().boundedTo(room).expandedTo(minimumSizeHint()));
    QRect placed(QPoint(0, 0), size() + frameSize);
    placed.moveCenter(available.center());
    // Clamping top and left after centring keeps the title bar on screen when the window is larger
    // than the room; it then overhangs only on the right and bottom.
    placed.moveTop(std::max(placed.top(), available.top()));
    placed.moveLeft(std::max(placed.left(), available.left()));
    // move() places the frame's top left corner.
    move(placed.topLeft());
}

void Form1::showCentred()
{
    centreOnScreen();
    show();
    // The frame is often known only after showing, so the first move that reports a frame centres
    // the window again.
    m_placeWhenFramed = true;
    // A window system that adds no frame never says so: after a while the first place stands.
    QTimer::singleShot(2000, this, [this] { m_placeWhenFramed = false; });
}

void Form1::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    // Cleared before centring, so the move that centring causes does not centre once more.
    if (m_placeWhenFramed && windowHandle() && !windowHandle()->frameMargins().isNull()) {
        m_placeWhenFramed = false;
        centreOnScreen();
    }
}

void Form1::AddCommandLineFiles(const QStringList &arguments)
{
    QStringList paths;
    QStringList missing;
    for (const QString &argument : arguments) {
        // Relative arguments are made absolute against the current working folder.
        const QString path = QFileInfo(argument).absoluteFilePath();
        (FileExists(path) ? paths : missing) << path;
    }
    // Missing paths are reported together in one box before the existing ones are added.
    if (!missing.isEmpty())
        m_env.prompt->message(QStringLiteral("These files or folders do not exist and were not added:\r\r")
                                  + missing.join(u'\r'),
                              ApplicationTitle(), Prompt::Icon::Warning);
    // Existing paths take the same route as dropped ones, each ending as a list entry.
    DropPaths(paths, *m_env.prompt, [this](const QString &path) { m_list->addEntry(path); });
}

int Form1::entryCount() { return m_list->count(); }
QString Form1::entryText(int position) { return m_list->entryText(position); }

ConversionOptions Form1::conversionOptions()
{
    ConversionOptions options;
    // With neither placement button checked, images go to the working folder.
    options.placement = m_option1->isChecked()   ? OutputPlacement::Folder
                        : m_option2->isChecked() ? OutputPlacement::BesideSource
                                                 : OutputPlacement::WorkingFolder;
    // ExpandHome is applied to the folder text before it becomes the output folder.
    options.outputFolder = ExpandHome(m_text1->text());
    options.dpi = m_resolution->value();
    // The follow-links box may not exist; then links are not followed.
    options.followLinks = m_followLinks && m_followLinks->isChecked();
    options.maxTimeSeconds = m_maxTimeSeconds;
    return options;
}

void Form1::documentStarted(const QString &path, int position, int count)
{
    // The progress model is updated first, then the bar is redrawn from it.
    m_progress.documentStarted(path, position, count);
    showProgress();
    // The user sees which entry is at work even in a long list.
    m_list->ensureVisible(m_list->positionOfRunPlace(position));
}

void Form1::pageDone(const QString &path, int done, int count)
{
    m_progress.pageDone(path, done, count);
    showProgress();
}

void Form1::runEnded()
{
    m_progress.runEnded();
    showProgress();
}

void Form1::showProgress()
{
    // While a document is being opened the bar moves without a value; otherwise the percent is
    // clamped to 0..100 and rounded, so 99.6 shows 100.
    m_progressBar->setBusy(m_progress.opening());
    if (!m_progress.opening())
        m_progressBar->setValue(static_cast<int>(std::lround(qBound(0.0, m_progress.percent(), 100.0))));
    m_progressBar->setCaption(m_progress.caption());
}

Prompt &Form1::prompt() { return *m_env.prompt; }

void Form1::setPointer(PointerCode code)
{
    m_pointer = code;
    switch (code) {
    case PointerCode::Hourglass:
        setCursor(Qt::WaitCursor);
        break;
    case PointerCode::Custom:
        // Without a loaded hand picture the custom pointer looks like the default one.
        setCursor(m_handCursor.value_or(QCursor(Qt::ArrowCursor)));
        break;
    case PointerCode::Default:
        unsetCursor();
        break;
    }
}

void Form1::ButtonHover()
{
    // While busy the pointer is left as it is, so the hourglass stays over buttons and background
    // alike.
    if (!isBusy())
        setPointer(PointerCode::Custom);
}

void Form1::BackgroundHover()
{
    if (!isBusy())
        setPointer(PointerCode::Default);
}

bool Form1::eventFilter(QObject *watched, QEvent *event)
{
    // Key presses and mouse moves of the watched children come here.
    if (event->type() == QEvent::KeyPress) {
        // Enter presses a focused button, as Space does.
        const int key = static_cast<QKeyEvent *>(event)->key();
        auto *button = qobject_cast<QPushButton *>(watched);
        // A disabled button does not take Enter; the key goes on as usual.
        if (button && (key == Qt::Key_Return || key == Qt::Key_Enter) && button->isEnabled()) {
            button->click();
            return true;
        }
    }
    if (event->type() == QEvent::MouseMove) {
        // The two frames count as background and get the default pointer.
        if (watched == m_frame1 || watched == m_frame3)
            BackgroundHover();
        else if (qobject_cast<QPushButton *>(watched))
            ButtonHover();
    }
    // The event is passed on in every case not handled above, so the children still get their
    // mouse moves.
    return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    BackgroundHover();
    QWidget::mouseMoveEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once; in the middle of a run only when the user says so.
    const QString document = m_batchRun->currentDocument();
    // The question is asked only during a run; otherwise the window closes at once.
    if (m_batchRun->Converting()
        && !m_env.prompt->askYesNo(
            QStringLiteral("Folivane is converting %1. Close anyway?\r\n\r\n%1 will be left unfinished, with the "
                           "pages written so far, and the documents after it will not be converted.")
                .arg(document.isEmpty() ? QStringLiteral("the list") : FileNameOf(document)),
            ApplicationTitle())) {
        // A no keeps the window open and the run going.
        event->ignore();
        return;
    }
    event->accept();
    // Accepting the close is not enough: the whole program is ended with status 0.
    m_env.endProgram(0);
}

void Form1::PushButton5_Click()
{
    Procedure proc(*m_env.prompt, QStringLiteral("in Folivane2021/08/31.Form1.PushButton5_Click "));
    // LoadSampleFiles runs as a step of the Procedure, which is given the window's prompt.
    proc.step(100, [&] { LoadSampleFiles(*m_list, *m_env.settings, *m_env.prompt, m_env.programFolder); });
}

} // namespace folivane
