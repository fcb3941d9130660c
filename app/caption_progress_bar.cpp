#include "app/caption_progress_bar.h"

#include <QFontMetrics>

namespace folivane {

namespace {
// Room left free at each end of the bar so the text never touches its frame.
constexpr int kSideMargin = 6;
} // namespace

CaptionProgressBar::CaptionProgressBar(QWidget *parent) : QProgressBar(parent)
{
    setRange(0, 100);
    setValue(0);
    setTextVisible(true);
    setAlignment(Qt::AlignCenter);
}

void CaptionProgressBar::setBusy(bool busy)
{
    if (busy != this->busy())
        setRange(0, busy ? 0 : 100);
}

void CaptionProgressBar::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

QString CaptionProgressBar::text() const
{
    QString line = m_caption;
    // A file name may hold line breaks; the bar has room for one line only.
    for (QChar &c : line)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = u' ';
    return fontMetrics().elidedText(line, Qt::ElideMiddle, qMax(0, width() - 2 * kSideMargin));
}

} // namespace folivane
