#pragma once

#include "app/KeyboardShortcuts.h"

#include <QDialog>
#include <QLineEdit>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

// The new-key field: shows the one combination pressed last. Escape alone
// clears it; Tab alone moves the focus on.
class CShortcutKeyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CShortcutKeyEdit(QWidget* parent = nullptr);
    std::optional<QKeyCombination> Keys() const { return m_keys; }
    void Clear();

Q_SIGNALS:
    void KeysChanged();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    std::optional<QKeyCombination> m_keys;
};

// The ribbon's keyboard dialog: pick a tab and a command, see its keys, press
// a new combination and assign it, remove a key or go back to the built-in
// table. Changes go to the shortcuts object at once; the caller stores and
// applies them after the dialog. The rules live in CKeyboardShortcuts.
class CRibbonKeyboardCustomizeDlg : public QDialog
{
    Q_OBJECT
public:
    using Question = std::function<bool(QWidget* parent, const QString& text, const QString& caption)>;

    CRibbonKeyboardCustomizeDlg(CKeyboardShortcuts& shortcuts, QWidget* parent = nullptr);

    // Tests answer the reset question themselves.
    void SetQuestion(Question ask) { m_ask = std::move(ask); }

    QComboBox* Categories() const { return m_categories; }
    QListWidget* Commands() const { return m_commands; }
    QListWidget* CurrentKeys() const { return m_currentKeys; }
    CShortcutKeyEdit* NewKey() const { return m_newKey; }
    QLabel* AssignedToLabel() const { return m_assignedToLabel; }
    QLabel* AssignedTo() const { return m_assignedTo; }
    QComboBox* View() const { return m_view; }
    QPushButton* AssignButton() const { return m_assign; }
    QPushButton* RemoveButton() const { return m_remove; }
    QPushButton* ResetButton() const { return m_reset; }

private:
    void FillCommands();
    void FillCurrentKeys();
    void CheckNewKey();
    void OnAssign();
    void OnRemove();
    void OnResetAll();
    int SelectedCommand() const;

    CKeyboardShortcuts& m_shortcuts;
    std::vector<ShortcutCategory> m_categoryList;
    Question m_ask;
    QComboBox* m_categories = nullptr;
    QListWidget* m_commands = nullptr;
    QComboBox* m_view = nullptr;
    QListWidget* m_currentKeys = nullptr;
    CShortcutKeyEdit* m_newKey = nullptr;
    QLabel* m_assignedToLabel = nullptr;
    QLabel* m_assignedTo = nullptr;
    QLabel* m_description = nullptr;
    QPushButton* m_assign = nullptr;
    QPushButton* m_remove = nullptr;
    QPushButton* m_reset = nullptr;
};
