/*
 * Lets the user change which keys run which ribbon command. A category choice refills the
 * commands, the selected command refills its keys and the description, and that step ends by
 * checking the typed combination again, so the buttons follow every change. Edits go straight to
 * the CKeyboardShortcuts object and the lists are then rebuilt from it; list items carry the
 * command id or the key text as user data. The key field reports each change by KeysChanged, which
 * leads to the same check.
 */
#include "app/KeyboardCustomizeDlg.h"

#include "app/AppTexts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString Ribbon(const char* key, const char* english)
{
    return AppText("Ribbon", key, english);
}

// For display only: native text follows the platform and the language, so it is not used to read a
// combination back.
QString KeyText(QKeyCombination keys)
{
    return QKeySequence(keys).toString(QKeySequence::NativeText);
}

bool IsModifierKey(int key)
{
    return key == Qt::Key_Shift || key == Qt::Key_Control || key == Qt::Key_Alt || key == Qt::Key_Meta
        || key == Qt::Key_AltGr;
}

} // namespace

// The base class would type characters into the field; read-only stops that, so the text comes
// from keyPressEvent and Clear alone.
CShortcutKeyEdit::CShortcutKeyEdit(QWidget* parent) : QLineEdit(parent)
{
    setReadOnly(true);
}

// Also tells the dialog, whose check of an empty combination turns Assign off and hides the label.
void CShortcutKeyEdit::Clear()
{
    m_keys.reset();
    clear();
    Q_EMIT KeysChanged();
}

bool CShortcutKeyEdit::event(QEvent* event)
{
    // Every combination belongs to the field, not to a shortcut of some window.
    if (event->type() == QEvent::ShortcutOverride) {
        // Accepting the override makes Qt deliver the combination as a plain key press. Otherwise
        // a combination already bound to a QShortcut would run its command instead of appearing in
        // the field.
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

// Pressing Ctrl and then K arrives as two events: the first stores Ctrl with Key_unknown and shows
// the bare modifier, the second overwrites it with Ctrl+K.
void CShortcutKeyEdit::keyPressEvent(QKeyEvent* event)
{
    // Meta and the keypad flag are dropped, so a 5 from the keypad gives the same combination as
    // the 5 of the main row.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (mods == Qt::NoModifier && (key == Qt::Key_Tab || key == Qt::Key_Backtab)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    // Escape is used up here; passed on, it would reach QDialog and close the window. With a
    // modifier held it is recorded like other keys.
    if (mods == Qt::NoModifier && key == Qt::Key_Escape) {
        Clear();
        return;
    }
    // Key_unknown marks the combination as unfinished: IsComplete refuses it, so Assign stays off
    // until a real key follows.
    if (IsModifierKey(key)) {
        // Only modifiers so far: shown, but not yet a combination.
        m_keys = QKeyCombination(mods, Qt::Key_unknown);
        setText(QKeySequence(mods.toInt()).toString(QKeySequence::NativeText));
    } else {
        m_keys = QKeyCombination(mods, Qt::Key(key));
        setText(KeyText(*m_keys));
    }
    Q_EMIT KeysChanged();
}

// The event's modifiers are those left after the release. Letting go of Shift while Ctrl is still
// down therefore keeps the unfinished text, and letting go of Ctrl as well clears it. A complete
// combination stays after the keys are up, ready to be assigned.
void CShortcutKeyEdit::keyReleaseEvent(QKeyEvent* event)
{
    // Letting go of the modifiers of an unfinished combination forgets it.
    if (m_keys && !CKeyboardShortcuts::IsComplete(*m_keys) && IsModifierKey(event->key())
        && (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == Qt::NoModifier)
        Clear();
    event->accept();
}

// Keeps only a reference to the shortcuts, which must outlive the dialog. The categories are read
// once, and the rows of the combo box are indexes into that list.
CRibbonKeyboardCustomizeDlg::CRibbonKeyboardCustomizeDlg(CKeyboardShortcuts& shortcuts, QWidget* parent)
    : QDialog(parent), m_shortcuts(shortcuts), m_categoryList(CKeyboardShortcuts::Categories())
{
    // No is the preselected button, so Return at the question keeps the user's table.
    m_ask = [](QWidget* owner, const QString& text, const QString& caption) {
        return QMessageBox::question(owner, caption, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
            == QMessageBox::Yes;
    };
    setWindowTitle(Ribbon("KB_TITLE", "Shortcuts Setting"));

    auto* categoriesLabel = new QLabel(Ribbon("KB_CATEGORIES", "Menu Items:"), this);
    m_categories = new QComboBox(this);
    for (const ShortcutCategory& category : m_categoryList)
        m_categories->addItem(category.text);
    auto* commandsLabel = new QLabel(Ribbon("KB_COMMANDS", "Commands:"), this);
    m_commands = new QListWidget(this);
    auto* viewLabel = new QLabel(Ribbon("KB_SETACCELERATOR", "Set Accelerator for:"), this);
    m_view = new QComboBox(this);
    m_view->addItem(Ribbon("KB_MSG_DEFAULTVIEW", "Default view"));
    auto* keysLabel = new QLabel(Ribbon("KB_CURRKEYS", "Assigned Keys:"), this);
    m_currentKeys = new QListWidget(this);
    auto* newKeyLabel = new QLabel(Ribbon("KB_PRESSNEWKEY", "Press new shortcut key (Escape to clear):"), this);
    m_newKey = new CShortcutKeyEdit(this);
    m_assignedToLabel = new QLabel(Ribbon("KB_ASSIGNEDTO", "Assigned to:"), this);
    m_assignedTo = new QLabel(this);
    auto* descriptionLabel = new QLabel(Ribbon("KB_DESCRIPTION", "Description:"), this);
    m_description = new QLabel(this);
    m_description->setFrameShape(QFrame::StyledPanel);
    m_description->setMinimumHeight(36);
    m_description->setWordWrap(true);
    m_assign = new QPushButton(Ribbon("KB_BTN_ASSIGN", "Assign"), this);
    m_remove = new QPushButton(Ribbon("KB_BTN_REMOVE", "Remove"), this);
    m_reset = new QPushButton(Ribbon("KB_BTN_RESETALL", "Use Defaults"), this);
    auto* close = new QPushButton(Ribbon("KB_BTN_CLOSE", "Close"), this);
    // Push buttons in a QDialog are auto-default, so Return elsewhere in the dialog would click
    // one of them, for instance Assign.
    m_assign->setAutoDefault(false);
    m_remove->setAutoDefault(false);
    m_reset->setAutoDefault(false);
    close->setAutoDefault(false);

    auto* left = new QVBoxLayout;
    left->addWidget(categoriesLabel);
    left->addWidget(m_categories);
    left->addWidget(commandsLabel);
    left->addWidget(m_commands, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(viewLabel);
    middle->addWidget(m_view);
    middle->addWidget(keysLabel);
    middle->addWidget(m_currentKeys, 1);
    middle->addWidget(newKeyLabel);
    middle->addWidget(m_newKey);
    auto* assigned = new QHBoxLayout;
    assigned->addWidget(m_assignedToLabel);
    assigned->addWidget(m_assignedTo, 1);
    middle->addLayout(assigned);
    auto* buttons = new QVBoxLayout;
    // Pushes the buttons down by one label height, level with the category box rather than its
    // label.
    buttons->addSpacing(categoriesLabel->sizeHint().height());
    buttons->addWidget(m_assign);
    buttons->addWidget(m_remove);
    buttons->addWidget(m_reset);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto* grid = new QGridLayout(this);
    grid->addLayout(left, 0, 0);
    grid->addLayout(middle, 0, 1);
    grid->addLayout(buttons, 0, 2);
    grid->addWidget(descriptionLabel, 1, 0, 1, 3);
    grid->addWidget(m_description, 2, 0, 1, 3);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    resize(560, 400);

    // Connected only after the combo box is filled: its first item makes row 0 current and sends
    // the signal, at a time when the other widgets did not exist yet. The first fill is therefore
    // called by hand below.
    connect(m_categories, &QComboBox::currentIndexChanged, this, &CRibbonKeyboardCustomizeDlg::FillCommands);
    connect(m_commands, &QListWidget::currentRowChanged, this, &CRibbonKeyboardCustomizeDlg::FillCurrentKeys);
    connect(m_currentKeys, &QListWidget::currentRowChanged, this,
            [this]() { m_remove->setEnabled(m_currentKeys->currentRow() >= 0); });
    connect(m_newKey, &CShortcutKeyEdit::KeysChanged, this, &CRibbonKeyboardCustomizeDlg::CheckNewKey);
    connect(m_assign, &QPushButton::clicked, this, &CRibbonKeyboardCustomizeDlg::OnAssign);
    connect(m_remove, &QPushButton::clicked, this, &CRibbonKeyboardCustomizeDlg::OnRemove);
    connect(m_reset, &QPushButton::clicked, this, &CRibbonKeyboardCustomizeDlg::OnResetAll);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);

    FillCommands();
    CheckNewKey();
}

// 0 means that no command is selected. It cannot clash with a listed command, because the category
// list takes ids above 0 only.
int CRibbonKeyboardCustomizeDlg::SelectedCommand() const
{
    const QListWidgetItem* item = m_commands->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : 0;
}

void CRibbonKeyboardCustomizeDlg::FillCommands()
{
    m_commands->clear();
    const int category = m_categories->currentIndex();
    if (category >= 0 && category < static_cast<int>(m_categoryList.size())) {
        for (const ShortcutCommand& command : m_categoryList[static_cast<size_t>(category)].commands) {
            auto* item = new QListWidgetItem(command.text, m_commands);
            item->setData(Qt::UserRole, command.id);
        }
    }
    // Selected after all items have their ids, since the row signal leads to SelectedCommand,
    // which reads the id.
    if (m_commands->count() > 0)
        m_commands->setCurrentRow(0);
    // Called directly too, because an empty category selects no row; the keys and the description
    // of the previous command would otherwise remain.
    FillCurrentKeys();
}

// Ends with CheckNewKey because Assign depends on the selected command as well as on the typed
// keys.
void CRibbonKeyboardCustomizeDlg::FillCurrentKeys()
{
    m_currentKeys->clear();
    const int id = SelectedCommand();
    for (QKeyCombination keys : m_shortcuts.KeysOf(id)) {
        auto* item = new QListWidgetItem(KeyText(keys), m_currentKeys);
        // The portable form, such as Ctrl+S, parses back the same in every language; OnRemove
        // depends on that.
        item->setData(Qt::UserRole, QKeySequence(keys).toString(QKeySequence::PortableText));
    }
    if (m_currentKeys->count() > 0)
        m_currentKeys->setCurrentRow(0);
    m_remove->setEnabled(m_currentKeys->currentRow() >= 0);
    const QListWidgetItem* command = m_commands->currentItem();
    m_description->setText(command ? command->text() : QString());
    CheckNewKey();
}

// Without a complete combination the label is hidden and Assign is off. A taken one shows its
// command with Assign off, and a free one enables Assign if a command is selected.
void CRibbonKeyboardCustomizeDlg::CheckNewKey()
{
    const CKeyboardShortcuts::KeyCheck check = m_shortcuts.Check(m_newKey->Keys());
    m_assignedTo->setText(check.assignedTo);
    m_assignedToLabel->setVisible(check.labelShown);
    m_assign->setEnabled(check.canAssign && SelectedCommand() > 0);
}

// A refusal leaves the field as it is. After success the field is emptied, since the combination
// is now taken and would only be reported as such.
void CRibbonKeyboardCustomizeDlg::OnAssign()
{
    const auto keys = m_newKey->Keys();
    if (!keys || !m_shortcuts.Assign(*keys, SelectedCommand()))
        return;
    m_newKey->Clear();
    FillCurrentKeys();
}

void CRibbonKeyboardCustomizeDlg::OnRemove()
{
    const QListWidgetItem* item = m_currentKeys->currentItem();
    if (!item)
        return;
    const QKeySequence sequence =
        QKeySequence::fromString(item->data(Qt::UserRole).toString(), QKeySequence::PortableText);
    // The count is tested before the first element is read, as an unparsable text gives an empty
    // sequence.
    if (sequence.count() == 1 && m_shortcuts.Remove(sequence[0], SelectedCommand()))
        FillCurrentKeys();
}

void CRibbonKeyboardCustomizeDlg::OnResetAll()
{
    if (!m_ask(this, Ribbon("KB_MSG_RESETKEYB", "Use default shortcuts?"), windowTitle()))
        return;
    m_shortcuts.ResetAll();
    // Also checks the combination still in the field against the restored table, where it may now
    // be taken or free.
    FillCurrentKeys();
}
