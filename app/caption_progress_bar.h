#pragma once

#include <QProgressBar>

namespace folivane {

// A progress bar that shows a free caption on the bar instead of a percentage. The caption is
// shown as it is: a "%" in a file name is not a placeholder.
class CaptionProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CaptionProgressBar(QWidget *parent = nullptr) : QProgressBar(parent)
    {
        setRange(0, 100);
        setValue(0);
        setTextVisible(true);
        setAlignment(Qt::AlignCenter);
    }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption)
    {
        m_caption = caption;
        update();
    }
    QString text() const override { return m_caption; }

private:
    QString m_caption;
};

} // namespace folivane
