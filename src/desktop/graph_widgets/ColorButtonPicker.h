#pragma once

#include <QColor>
#include <QPushButton>

#include <functional>

// A button that shows picture 507 and a swatch of its colour; a click opens the
// colour dialog, and OK there sets the colour (a cancel keeps it).
class CColorButtonPicker : public QPushButton
{
public:
    // How the colour is asked: the chosen colour, or an invalid one on cancel.
    using Chooser = std::function<QColor(const QColor& initial, QWidget* parent)>;

    explicit CColorButtonPicker(QWidget* parent = nullptr);

    QColor GetColor() const { return m_colour; }
    void SetColor(const QColor& colour);
    // Tests replace the platform dialog; null restores it.
    void SetChooser(Chooser chooser);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_colour = Qt::black;
    Chooser m_chooser;
};
