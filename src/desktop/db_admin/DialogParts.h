#pragma once

#include <QComboBox>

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
