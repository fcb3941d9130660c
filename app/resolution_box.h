#pragma once

#include <QSpinBox>

namespace folivane {

// The resolution box: its range in its tooltip, and a hint with the range whenever typing is
// refused (a spin box drops such keys without a word, so 9999 would end as 99).
class ResolutionBox : public QSpinBox {
    Q_OBJECT
public:
    explicit ResolutionBox(QWidget *parent = nullptr);

    QString rangeHint() const;

protected:
    QValidator::State validate(QString &input, int &pos) const override;
};

} // namespace folivane
