#pragma once
#include <QRadioButton>

// An option button whose caption stays inside its box when it is wider than the
// box: it wraps onto a second line where the box is tall enough, otherwise it is
// drawn in a smaller size of the font. A click anywhere on the box selects it.
class FittingOption : public QRadioButton {
    Q_OBJECT
public:
    FittingOption(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};
