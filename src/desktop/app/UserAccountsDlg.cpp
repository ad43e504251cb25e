/*
 * Lays out one switch and a masked password field per built-in account, with array slot i and grid
 * row i + 1 both standing for account index i. The switch enables or greys the fields, and OK
 * hands their texts to the rules object in that same index order.
 */
#include "app/UserAccountsDlg.h"

#include "app/AppTexts.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

// m_rules is built from m_prompts, so m_prompts has to stay declared before it in the class.
UserAccountsDlg::UserAccountsDlg(QWidget* parent) : QDialog(parent), m_prompts(this), m_rules(m_prompts)
{
    setWindowTitle(AppText("Common", "UserAccnts", "User Permissions"));
    m_on = new QCheckBox(AppText("Common", "EnableUserAccnts", "Enable User Permissions"), this);
    auto* layout = new QGridLayout(this);
    layout->addWidget(m_on, 0, 0, 1, 2);
    for (int i = 0; i < CUserAccountsRules::kAccountCount; ++i) {
        m_labels[size_t(i)] = new QLabel(m_rules.FullName(i), this);
        auto* edit = new QLineEdit(this);
        edit->setEchoMode(QLineEdit::Password);
        m_edits[size_t(i)] = edit;
        layout->addWidget(m_labels[size_t(i)], i + 1, 0);
        layout->addWidget(edit, i + 1, 1);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons, CUserAccountsRules::kAccountCount + 1, 0, 1, 2);
    connect(buttons, &QDialogButtonBox::accepted, this, &UserAccountsDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &UserAccountsDlg::reject);

    m_on->setChecked(m_rules.IsAccountsOn());
    // Called directly because setChecked(false) on a fresh box changes nothing and would emit no
    // toggled signal.
    EnableFields(m_rules.IsAccountsOn());
    connect(m_on, &QCheckBox::toggled, this, &UserAccountsDlg::EnableFields);
}

void UserAccountsDlg::EnableFields(bool on)
{
    for (int i = 0; i < CUserAccountsRules::kAccountCount; ++i) {
        m_labels[size_t(i)]->setEnabled(on);
        m_edits[size_t(i)]->setEnabled(on);
    }
}

void UserAccountsDlg::accept()
{
    std::vector<QString> passwords;
    for (QLineEdit* edit : m_edits)
        passwords.push_back(edit->text());
    // The texts go along even with the switch off; a false result keeps the dialog open with what
    // was typed.
    if (m_rules.Apply(m_on->isChecked(), passwords))
        QDialog::accept();
}
