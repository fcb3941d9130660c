// The main window's controls, in the arrangement of the original design, built with layouts so
// that the window grows with its fonts, can be resized and fits small or scaled screens.

#include "app/caption_progress_bar.h"
#include "app/form1.h"
#include "app/resolution_box.h"
#include "app/run_progress.h"
#include "filelist/file_list_view.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QVBoxLayout>

namespace folivane {

namespace {

QFont Arial(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSizeF(points);
    font.setBold(true);
    return font;
}

} // namespace

QFont Form1::WindowFont() { return Arial(9); }

void Form1::buildControls()
{
    auto button = [this](QWidget *parent, const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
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
    m_list->setWindowPointer(this);
    m_list->setPrompt(m_env.prompt);
    // The list takes whatever room the window has beyond its few rows (its minimum size hint).

    m_pushButton1 = button(this, "PushButton1", QStringLiteral("&Add Word File(s)"));
    m_pushButton4 = button(this, "PushButton4", QStringLiteral("Add All Word Files In &Folder"));
    m_pushButton3 = button(this, "PushButton3", QStringLiteral("&Clear List"));
    m_pushButton5 = button(this, "PushButton5", QStringLiteral("&Load Sample/Example Files"));

    m_frame1 = new QGroupBox(QStringLiteral("Save Option"), this);
    m_frame1->setObjectName(QStringLiteral("Frame1"));
    m_option1 = new QRadioButton(QStringLiteral("Save results to &this folder:"), m_frame1);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setChecked(true);
    m_frame3 = new QGroupBox(m_frame1);
    m_frame3->setObjectName(QStringLiteral("Frame3"));
    m_frame3->setFlat(true);
    m_text1 = new QLineEdit(m_frame3);
    m_text1->setObjectName(QStringLiteral("Text1"));
    m_pushButton6 = button(m_frame3, "PushButton6", QStringLiteral("..."));
    m_option2 = new QRadioButton(QStringLiteral("Save results in folder of &original file"), m_frame1);
    m_option2->setObjectName(QStringLiteral("Option2"));

    m_resolution = new ResolutionBox(m_frame1);
    auto *resolutionLabel = new QLabel(QStringLiteral("&Resolution:"), m_frame1);
    resolutionLabel->setObjectName(QStringLiteral("ResolutionLabel"));
    resolutionLabel->setBuddy(m_resolution);

    m_pushButton2 = button(this, "PushButton2", kStartCaption);

    m_progressBar = new CaptionProgressBar(this);
    m_progressBar->setObjectName(QStringLiteral("ProgressBar1"));
    m_progressBar->setCaption(RunProgress::kRestCaption);

    // The drawing surface is never seen.
    m_creator = new QLabel(this);
    m_creator->setObjectName(QStringLiteral("Creator"));
    m_creator->hide();

    // The folder box and its "..." in their own frame, indented under the first option.
    auto *folderRow = new QHBoxLayout(m_frame3);
    folderRow->setContentsMargins(0, 0, 0, 0);
    folderRow->addWidget(m_text1, 1);
    folderRow->addWidget(m_pushButton6);
    auto *indent = new QHBoxLayout;
    indent->addSpacing(fontMetrics().height());
    indent->addWidget(m_frame3);
    // Spacing kept tight so that a small screen has room for a few rows of the list.
    auto *options = new QVBoxLayout(m_frame1);
    options->setSpacing(2);
    {
        int left = 0, top = 0, right = 0, bottom = 0;
        options->getContentsMargins(&left, &top, &right, &bottom);
        options->setContentsMargins(left, std::max(0, top - 2), right, std::max(0, bottom - 2));
    }
    // Only the button and its caption take clicks, as before.
    options->addWidget(m_option1, 0, Qt::AlignLeft);
    options->addLayout(indent);
    // The resolution sits at the end of the last option's line: a row of its own would not fit
    // a small screen.
    auto *lastLine = new QHBoxLayout;
    lastLine->addWidget(m_option2, 0, Qt::AlignLeft);
    lastLine->addStretch(1);
    lastLine->addWidget(resolutionLabel);
    lastLine->addWidget(m_resolution);
    options->addLayout(lastLine);

    auto *listButtons = new QGridLayout;
    listButtons->setSpacing(4);
    listButtons->addWidget(m_pushButton1, 0, 0);
    listButtons->addWidget(m_pushButton4, 0, 1);
    listButtons->addWidget(m_pushButton3, 1, 0);
    listButtons->addWidget(m_pushButton5, 1, 1);

    auto *window = new QVBoxLayout(this);
    window->setContentsMargins(6, 4, 6, 4);
    window->setSpacing(3);
    window->addWidget(m_list, 1);
    window->addLayout(listButtons);
    window->addWidget(m_frame1);
    window->addWidget(m_pushButton2);
    window->addWidget(m_progressBar);

    // Over these the pointer keeps whatever it last was: their moves must not reach the frames.
    for (QWidget *w : std::initializer_list<QWidget *>{m_option1, m_option2, m_text1, m_progressBar, m_resolution})
        w->setAttribute(Qt::WA_NoMousePropagation);
    for (QGroupBox *frame : {m_frame1, m_frame3}) {
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }

    // As the window reads: top to bottom, left to right.
    QWidget *order[] = {m_list,    m_pushButton1, m_pushButton4, m_pushButton3, m_pushButton5, m_option1,
                        m_text1,   m_pushButton6, m_option2,     m_resolution,  m_pushButton2};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);

    // Escape stops a run as the "Stop" button does.
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    escape->setObjectName(QStringLiteral("StopShortcut"));
    connect(escape, &QShortcut::activated, this, [this] { m_batchRun->requestStop(); });
}

} // namespace folivane
