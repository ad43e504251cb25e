#pragma once

#include "app/AccountDialogRules.h"
#include "app/LogInDlg.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;

// Switches accounts on and off and sets the built-in accounts' passwords; the
// rules live in CUserAccountsRules. OK applies and saves, Cancel changes nothing.
class UserAccountsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit UserAccountsDlg(QWidget* parent = nullptr);

    QCheckBox* AccountsBox() const { return m_on; }
    QLineEdit* PasswordEdit(int index) const { return m_edits[size_t(index)]; }

    void accept() override;

private:
    void EnableFields(bool on);

    CWidgetAccountPrompts m_prompts;
    CUserAccountsRules m_rules;
    QCheckBox* m_on = nullptr;
    std::array<QLabel*, CUserAccountsRules::kAccountCount> m_labels{};
    std::array<QLineEdit*, CUserAccountsRules::kAccountCount> m_edits{};
};
