#include "app/resolution_box.h"

#include "common/resolution.h"

#include <QToolTip>

namespace folivane {

ResolutionBox::ResolutionBox(QWidget *parent) : QSpinBox(parent)
{
    setObjectName(QStringLiteral("Resolution"));
    setRange(kMinDpi, kMaxDpi);
    setValue(kDefaultDpi);
    setSuffix(QStringLiteral(" dpi"));
    // A value below the range becomes the least one, in sight, rather than silently the old one.
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    setToolTip(rangeHint());
}

QString ResolutionBox::rangeHint() const
{
    return QStringLiteral("Resolution: %1 to %2 dpi").arg(minimum()).arg(maximum());
}

QValidator::State ResolutionBox::validate(QString &input, int &pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state == QValidator::Invalid)
        QToolTip::showText(mapToGlobal(QPoint(0, height())), rangeHint(), nullptr, QRect(), 5000);
    return state;
}

} // namespace folivane
