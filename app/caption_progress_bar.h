#pragma once

#include <QProgressBar>

namespace folivane {

// A progress bar that shows a free caption on the bar instead of a percentage. The caption is
// shown as it is (a "%" in a file name is not a placeholder), on one line, shortened in the
// middle when it is wider than the bar, so that both "Processing: ..." and "(Page N of M)"
// stay in sight.
class CaptionProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit CaptionProgressBar(QWidget *parent = nullptr);

    QString caption() const { return m_caption; }
    // A moving bar without a value: the engine works, but no part of the work is known done.
    void setBusy(bool busy);
    bool busy() const { return minimum() == 0 && maximum() == 0; }
    void setCaption(const QString &caption);
    // What the bar shows: the caption, fitted to its width.
    QString text() const override;

private:
    QString m_caption;
};

} // namespace folivane
