#pragma once

#include "app/AccountDialogRules.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;

// Message boxes and a hidden-text password box owned by a dialog.
class CWidgetAccountPrompts : public IAccountPrompts
{
public:
    explicit CWidgetAccountPrompts(QWidget* owner) : m_owner(owner) {}
    void ShowMessage(const QString& text, const QString& caption, Icon icon) override;
    bool AskPassword(const QString& caption, const QString& prompt, QString& password) override;
    bool AskNewPassword(const QString& caption, const QString& prompt, QString& password) override;

private:
    QWidget* m_owner;
};

// A new password and its repeat, both hidden. OK with two different texts
// warns, empties both edits and stays open (CheckPasswordRepeat).
class CNewPasswordDlg : public QDialog
{
    Q_OBJECT
public:
    CNewPasswordDlg(const QString& caption, const QString& prompt, QWidget* parent = nullptr);

    QString Password() const;

    void accept() override;

private:
    QLineEdit* m_password = nullptr;
    QLineEdit* m_repeat = nullptr;
};

// Picks an account and logs it in; the rules live in CLogInRules. Callers look
// at the current user afterwards.
class LogInDlg : public QDialog
{
    Q_OBJECT
public:
    explicit LogInDlg(QWidget* parent = nullptr);

    QComboBox* AccountList() const { return m_accounts; }
    QLineEdit* PasswordEdit() const { return m_password; }

private:
    void OnSelectionChanged(int index);
    void OnLogIn();

    CWidgetAccountPrompts m_prompts;
    CLogInRules m_rules;
    QComboBox* m_accounts = nullptr;
    QLineEdit* m_password = nullptr;
    QPushButton* m_logIn = nullptr;
};
