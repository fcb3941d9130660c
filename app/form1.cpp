#include "app/form1.h"

#include "app/caption_progress_bar.h"
#include "app/is_installed.h"
#include "app/sample_files.h"
#include "common/error_report.h"
#include "common/paths.h"
#include "common/prompt.h"
#include "common/settings_store.h"
#include "convert/shutdown.h"
#include "filelist/add_files.h"
#include "filelist/add_folder.h"
#include "filelist/clear_list.h"
#include "filelist/file_drop.h"
#include "filelist/file_list_view.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QScreen>

#include <cmath>

namespace folivane {

namespace {

// The window was laid out in twips; 15 twips make one pixel at 96 dots per inch.
QRect Twips(int left, int top, int width, int height)
{
    auto px = [](int twips) { return static_cast<int>(std::lround(twips / 15.0)); };
    return QRect(px(left), px(top), px(width), px(height));
}

QFont Arial(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

Form1Environment DefaultEnvironment(Prompt &prompt, SettingsStore &settings)
{
    Form1Environment env;
    env.prompt = &prompt;
    env.settings = &settings;
    env.programFolder = ProgramFolder();
    env.wordProbe = WhyWordCannotBeDriven;
    env.random = [] { return QRandomGenerator::global()->generateDouble(); };
    env.defaultOutputFolder = settings::kOutputFolder.defaultValue;
    env.endProgram = [](int exitCode) { EndProgramNow(exitCode); };
    env.makeBatchRun = [](RunHost &host) { return std::make_unique<BatchRun>(host); };
    return env;
}

Form1::Form1(Form1Environment environment, QWidget *parent) : QWidget(parent), m_env(std::move(environment))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(536, 446);
    setFont(Arial(9));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setMouseTracking(true);
    buildControls();
    m_batchRun = m_env.makeBatchRun ? m_env.makeBatchRun(*this) : std::make_unique<BatchRun>(*this);
}

Form1::~Form1() = default;

void Form1::buildControls()
{
    auto button = [this](QWidget *parent, const char *name, const QString &caption, QRect geometry) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(geometry);
        b->setFont(Arial(11.25));
        QPalette pal = b->palette();
        pal.setColor(QPalette::Button, Qt::white);
        b->setPalette(pal);
        b->setMouseTracking(true);
        b->setAttribute(Qt::WA_NoMousePropagation);
        b->installEventFilter(this);
        return b;
    };

    m_list = new FileListView(this);
    m_list->setGeometry(Twips(120, 120, 7800, 2535));
    m_list->setWindowPointer(this);
    m_list->setPrompt(m_env.prompt);

    m_pushButton1 = button(this, "PushButton1", QStringLiteral("Add Word File(s)"), Twips(120, 2750, 3840, 405));
    m_pushButton4 = button(this, "PushButton4", QStringLiteral("Add All Word Files In Folder"), Twips(4080, 2750, 3840, 405));
    m_pushButton3 = button(this, "PushButton3", QStringLiteral("Clear List"), Twips(120, 3260, 3840, 405));
    m_pushButton5 = button(this, "PushButton5", QStringLiteral("Load Sample/Example Files"), Twips(4080, 3260, 3840, 405));

    m_frame1 = new QGroupBox(QStringLiteral("Save Option"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_frame1->setGeometry(Twips(120, 3720, 7800, 1815));

    m_option1 = new QRadioButton(QStringLiteral("Save results to this folder:"), m_frame1);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setGeometry(Twips(240, 300, 3615, 255));
    m_option1->setChecked(true);

    m_frame3 = new QGroupBox(m_frame1);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setGeometry(Twips(480, 510, 6840, 810));

    m_text1 = new QLineEdit(m_frame3);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_text1->setGeometry(Twips(240, 300, 5670, 345));

    m_pushButton6 = button(m_frame3, "PushButton6", QStringLiteral("..."), Twips(6000, 300, 600, 345));

    m_option2 = new QRadioButton(QStringLiteral("Save results in folder of original file"), m_frame1);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setGeometry(Twips(240, 1410, 3615, 255));

    m_pushButton2 = button(this, "PushButton2", QStringLiteral("Start Saving As PNG"), Twips(120, 5650, 7800, 405));

    m_progressBar = new CaptionProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setGeometry(Twips(120, 6170, 7800, 405));
    m_progressBar->setCaption(QStringLiteral("Progress Bar"));

    // The drawing surface lies below the client area and is never seen.
    m_creator = new QLabel(this);
    m_creator->setObjectName(QStringLiteral("Creator"));
    m_creator->setGeometry(Twips(120, 7650, 615, 465));
    m_creator->hide();

    // Over these the pointer keeps whatever it last was: their moves must not reach the frames.
    for (QWidget *w : std::initializer_list<QWidget *>{m_option1, m_option2, m_text1, m_progressBar})
        w->setAttribute(Qt::WA_NoMousePropagation);
    for (QGroupBox *frame : {m_frame1, m_frame3}) {
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }

    QWidget *order[] = {m_list, m_pushButton1, m_pushButton4, m_pushButton2, m_pushButton3, m_pushButton5,
                        m_text1, m_pushButton6, m_option1, m_option2};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(m_option1, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(m_option2, &QRadioButton::clicked, this, [this] { Option_Click(); });
    connect(m_text1, &QLineEdit::textChanged, this, [this] { Text1_Change(); });
    connect(m_pushButton1, &QPushButton::clicked, this, [this] { PushButton1_Click(*m_env.prompt, *m_list); });
    connect(m_pushButton3, &QPushButton::clicked, this, [this] { PushButton3_Click(*m_env.prompt, *this, *m_list); });
    connect(m_pushButton4, &QPushButton::clicked, this,
            [this] { PushButton4_Click(*m_env.prompt, *m_env.settings, *this, *m_list); });
    connect(m_pushButton6, &QPushButton::clicked, this, [this] { PushButton6_Click(); });
    connect(m_pushButton5, &QPushButton::clicked, this, [this] { PushButton5_Click(); });
    connect(m_pushButton2, &QPushButton::clicked, this, [this] { m_batchRun->PushButton2_Click(); });
}

void Form1::centreOnScreen()
{
    if (QScreen *s = screen())
        placeOnScreen(s->availableGeometry());
}

void Form1::placeOnScreen(const QRect &available)
{
    move(available.center() - QPoint(width() / 2, height() / 2));
}

void Form1::AddCommandLineFiles(const QStringList &arguments)
{
    QStringList paths;
    for (const QString &argument : arguments)
        paths << QFileInfo(argument).absoluteFilePath();
    DropPaths(paths, *m_env.prompt, [this](const QString &path) { m_list->addEntry(path); });
}

int Form1::entryCount() { return m_list->count(); }
QString Form1::entryText(int position) { return m_list->entryText(position); }
bool Form1::option1Selected() { return m_option1->isChecked(); }
bool Form1::option2Selected() { return m_option2->isChecked(); }
QString Form1::outputFolderText() { return m_text1->text(); }

void Form1::setProgressValue(double percent)
{
    m_progressBar->setValue(static_cast<int>(std::lround(qBound(0.0, percent, 100.0))));
}

void Form1::setProgressCaption(const QString &caption) { m_progressBar->setCaption(caption); }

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
    if (event->type() == QEvent::MouseMove) {
        if (watched == m_frame1 || watched == m_frame3)
            BackgroundHover();
        else if (qobject_cast<QPushButton *>(watched))
            ButtonHover();
    }
    return QWidget::eventFilter(watched, event);
}

void Form1::mouseMoveEvent(QMouseEvent *event)
{
    BackgroundHover();
    QWidget::mouseMoveEvent(event);
}

void Form1::closeEvent(QCloseEvent *event)
{
    // Closing ends the program at once, even in the middle of a run; nothing is asked or saved.
    event->accept();
    m_env.endProgram(0);
}

void Form1::PushButton5_Click()
{
    Procedure proc(*m_env.prompt, QStringLiteral("in Folivane2021/08/31.Form1.PushButton5_Click "));
    proc.step(100, [&] { LoadSampleFiles(*m_list, *m_env.settings, *m_env.prompt, m_env.programFolder); });
}

} // namespace folivane
