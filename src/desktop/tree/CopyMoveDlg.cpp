/*
 * Asks whether a tree item is to be copied or moved, under which name and with or without its
 * readings. CopyMoveRules holds the choices and the state of the controls, and the dialog sends
 * clicks to it and redraws from it through Show. TreeCopyPrompts::Ask is the way in: it calls a
 * function set beforehand, or else runs the dialog and hands the rules back on OK.
 */
#include "tree/CopyMoveDlg.h"

#include "tree/TreeTexts.h"

#include "settings/StrCommon.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Any action other than 1 is stored as 2, so later code meets just these two values: 0 and 7 both
// become a move.
CopyMoveRules::CopyMoveRules(const QString& name, int action, bool pasteMode, bool readingsAvailable)
    : Action(action == 1 ? 1 : 2), Name(name), PasteMode(pasteMode), ReadingsAvailable(readingsAvailable)
{
    if (Action == 1) {
        // When copying, the name is locked only if a paste comes without one; a paste with a name
        // can still be renamed.
        NameEnabled = !(pasteMode && name.isEmpty());
        CopyChecked = true;
        MoveChecked = false;
        ReadingsEnabled = readingsAvailable;
        ReadingsChecked = readingsAvailable;
        WithReadings = readingsAvailable;
    } else {
        NameEnabled = false;
        CopyChecked = false;
        MoveChecked = true;
        ReadingsEnabled = false;
        // For a move the box merely shows whether readings exist, while WithReadings is true
        // regardless. The two can therefore differ.
        ReadingsChecked = readingsAvailable;
        WithReadings = true;
    }
    // When pasting, copy or move was settled beforehand, so the user cannot switch here.
    RadiosEnabled = !pasteMode;
}

QString CopyMoveRules::Caption() const
{
    return PasteMode ? g_strTreeCopy.Paste_cpt : g_strTreeCopy.CopyMove_cpt;
}

void CopyMoveRules::ClickCopy()
{
    NameEnabled = true;
    ReadingsEnabled = true;
    CopyChecked = true;
    MoveChecked = false;
    Action = 1;
}

void CopyMoveRules::ClickMove()
{
    NameEnabled = false;
    ReadingsEnabled = false;
    MoveChecked = true;
    CopyChecked = false;
    Action = 2;
    // A move takes the readings along whatever the box showed.
    WithReadings = true;
}

void CopyMoveRules::SetReadingsChecked(bool checked)
{
    ReadingsChecked = checked;
    WithReadings = checked;
}

CCopyMoveDtCellDlg::CCopyMoveDtCellDlg(const QString& name, int action, bool pasteMode, bool readingsAvailable,
                                       QWidget* parent)
    : QDialog(parent), m_rules(name, action, pasteMode, readingsAvailable)
{
    setWindowTitle(m_rules.Caption());
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    m_copy = new QRadioButton(g_strTreeCopy.CopyMove_copy, group);
    m_move = new QRadioButton(g_strTreeCopy.CopyMove_move, group);
    m_readings = new QCheckBox(g_strTreeCopy.CopyMove_with_data, group);
    groupLayout->addWidget(m_copy);
    groupLayout->addWidget(m_move);
    groupLayout->addWidget(m_readings);
    layout->addWidget(group);
    layout->addWidget(new QLabel(g_strTreeCopy.CopyMove_itemName, this));
    m_name = new QLineEdit(name, this);
    layout->addWidget(m_name);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(g_strCommon.OK.isEmpty() ? QStringLiteral("OK") : g_strCommon.OK);
    buttons->button(QDialogButtonBox::Cancel)
        ->setText(g_strCommon.Cancel.isEmpty() ? QStringLiteral("Cancel") : g_strCommon.Cancel);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_copy, &QRadioButton::clicked, this, [this] {
        m_rules.ClickCopy();
        Show();
    });
    connect(m_move, &QRadioButton::clicked, this, [this] {
        m_rules.ClickMove();
        Show();
    });
    // Reacts to the user's clicks alone, so the setChecked call in Show does not write back into
    // the rules and alter WithReadings.
    connect(m_readings, &QCheckBox::clicked, this, [this](bool on) { m_rules.SetReadingsChecked(on); });
    connect(m_name, &QLineEdit::editingFinished, this, [this] { m_rules.SetName(m_name->text()); });
    Show();
}

// Carries state one way, from the rules to the controls. The name text is left out, so a click on
// a radio button does not undo what was typed.
void CCopyMoveDtCellDlg::Show()
{
    m_copy->setChecked(m_rules.CopyChecked);
    m_move->setChecked(m_rules.MoveChecked);
    m_copy->setEnabled(m_rules.RadiosEnabled);
    m_move->setEnabled(m_rules.RadiosEnabled);
    m_readings->setEnabled(m_rules.ReadingsEnabled);
    m_readings->setChecked(m_rules.ReadingsChecked);
    m_name->setEnabled(m_rules.NameEnabled);
}

void CCopyMoveDtCellDlg::accept()
{
    // The edit reports its text on Enter or loss of focus. Reading it here as well catches a name
    // when the dialog is accepted without either.
    m_rules.SetName(m_name->text());
    QDialog::accept();
}

namespace TreeCopyPrompts {
namespace {
AskCopyMove& Hook()
{
    // One function for the whole program, created at first use and empty until SetAskCopyMove
    // fills it.
    static AskCopyMove hook;
    return hook;
}
} // namespace

void SetAskCopyMove(AskCopyMove ask)
{
    Hook() = std::move(ask);
}

bool Ask(QWidget* parent, CopyMoveRules& rules)
{
    if (Hook())
        return Hook()(parent, rules);
    // The dialog builds fresh rules from these four values, so control states and WithReadings in
    // the caller's object are worked out again.
    CCopyMoveDtCellDlg dialog(rules.Name, rules.Action, rules.PasteMode, rules.ReadingsAvailable, parent);
    // On Cancel the caller's rules stay as they were, since the dialog edits its own copy and
    // hands it over only after OK.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    rules = dialog.Rules();
    return true;
}
} // namespace TreeCopyPrompts
