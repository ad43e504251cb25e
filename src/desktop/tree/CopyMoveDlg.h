#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLineEdit;
class QRadioButton;

// What the copy/move dialog shows and keeps, without its window.
class CopyMoveRules
{
public:
    // action: 1 copy, anything else move.
    CopyMoveRules(const QString& name, int action, bool pasteMode, bool readingsAvailable);

    QString Caption() const;
    void ClickCopy();
    void ClickMove();
    void SetReadingsChecked(bool checked);
    // The edit's text, taken when it loses the focus.
    void SetName(const QString& name) { Name = name; }

    int Action = 1;
    bool WithReadings = false;
    QString Name;
    bool PasteMode = false;
    bool ReadingsAvailable = false;

    // Control states.
    bool NameEnabled = true;
    bool CopyChecked = true;
    bool MoveChecked = false;
    bool RadiosEnabled = true;
    bool ReadingsEnabled = false;
    bool ReadingsChecked = false;
};

// The copy/move dialog: a thin window over CopyMoveRules.
class CCopyMoveDtCellDlg : public QDialog
{
    Q_OBJECT
public:
    CCopyMoveDtCellDlg(const QString& name, int action, bool pasteMode, bool readingsAvailable,
                       QWidget* parent = nullptr);
    CopyMoveRules& Rules() { return m_rules; }
    QLineEdit* NameEdit() const { return m_name; }
    QRadioButton* CopyButton() const { return m_copy; }
    QRadioButton* MoveButton() const { return m_move; }
    QCheckBox* ReadingsBox() const { return m_readings; }
    void accept() override;

private:
    void Show();

    CopyMoveRules m_rules;
    QRadioButton* m_copy = nullptr;
    QRadioButton* m_move = nullptr;
    QCheckBox* m_readings = nullptr;
    QLineEdit* m_name = nullptr;
};

// How the tree asks the dialog; tests answer instead. True on OK, with the
// choices in rules.
namespace TreeCopyPrompts {
using AskCopyMove = std::function<bool(QWidget* parent, CopyMoveRules& rules)>;
// An empty function puts the dialog back.
void SetAskCopyMove(AskCopyMove ask);
bool Ask(QWidget* parent, CopyMoveRules& rules);
} // namespace TreeCopyPrompts
