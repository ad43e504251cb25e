#pragma once

#include <QComboBox>
#include <QLabel>

#include <functional>

class QDialog;
class QDialogButtonBox;

// Pieces the database dialogs share.

// OK and Cancel in the language's words, wired to accept and reject.
QDialogButtonBox* OkCancelButtons(QDialog* dialog);

// A drop-down that asks for its entries just before it opens (server and
// database lists are read only when the user looks at them).
class FillOnPopupCombo : public QComboBox
{
public:
    using QComboBox::QComboBox;
    std::function<void()> beforePopup;
    void showPopup() override
    {
        if (beforePopup)
            beforePopup();
        QComboBox::showPopup();
    }
};

// A line of text that takes the width its layout gives and never asks for
// more: a long text (a file path) is shown with its middle left out, whole in
// the tool tip, instead of widening the dialog past the screen. text() keeps
// the whole text.
class ElidedLabel : public QLabel
{
public:
    explicit ElidedLabel(QWidget* parent = nullptr);
    void setText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
};
