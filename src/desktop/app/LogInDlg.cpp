/*
 * Shows the log-in dialog and the message and password boxes that go with it. The decisions lie in
 * CLogInRules, which reaches the user through the IAccountPrompts object it is given; LogInDlg
 * passes on selections and log-in clicks and then shows the resulting state. Rows of the account
 * list are the indexes that the rules work with. A new password leaves CNewPasswordDlg only after
 * both entries have passed the repeat check.
 */
#include "app/LogInDlg.h"

#include "app/AppTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

// An icon that is neither error nor warning is shown as information.
void CWidgetAccountPrompts::ShowMessage(const QString& text, const QString& caption, Icon icon)
{
    const QMessageBox::Icon boxIcon = icon == Icon::Error     ? QMessageBox::Critical
                                      : icon == Icon::Warning ? QMessageBox::Warning
                                                              : QMessageBox::Information;
    QMessageBox box(boxIcon, caption, text, QMessageBox::Ok, m_owner);
    box.exec();
}

// The return value tells Cancel from an empty password, as both leave an empty text. The caller's
// string is overwritten in either case.
bool CWidgetAccountPrompts::AskPassword(const QString& caption, const QString& prompt, QString& password)
{
    bool ok = false;
    password = QInputDialog::getText(m_owner, caption, prompt, QLineEdit::Password, QString(), &ok);
    return ok;
}

// Unlike AskPassword, a cancelled dialog leaves the caller's string untouched.
bool CWidgetAccountPrompts::AskNewPassword(const QString& caption, const QString& prompt, QString& password)
{
    CNewPasswordDlg dialog(caption, prompt, m_owner);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    password = dialog.Password();
    return true;
}

CNewPasswordDlg::CNewPasswordDlg(const QString& caption, const QString& prompt, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    layout->addWidget(label);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("newPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_password);
    layout->addWidget(new QLabel(PasswordRepeatLabel(), this));
    m_repeat = new QLineEdit(this);
    m_repeat->setObjectName(QStringLiteral("repeatPassword"));
    m_repeat->setEchoMode(QLineEdit::Password);
    layout->addWidget(m_repeat);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CNewPasswordDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CNewPasswordDlg::reject);
    // Room for the prompt on two lines.
    setMinimumWidth(380);
    m_password->setFocus();
}

QString CNewPasswordDlg::Password() const
{
    return m_password->text();
}

// Both OK and Return end here, and the base version, which closes the dialog, runs only when the
// check returns no refusal text.
void CNewPasswordDlg::accept()
{
    const QString refusal = CheckPasswordRepeat(m_password->text(), m_repeat->text());
    if (refusal.isEmpty()) {
        QDialog::accept();
        return;
    }
    QMessageBox box(QMessageBox::Warning, AppText("Common", "Warning", "Warning"), refusal, QMessageBox::Ok, this);
    box.exec();
    // The texts are hidden, so the user could not see which of the two was mistyped; both are
    // entered again.
    m_password->clear();
    m_repeat->clear();
    m_password->setFocus();
}

// The prompts get the unfinished dialog as owner, which they only store here. They are declared
// before the rules, so they exist when the rules receive them.
LogInDlg::LogInDlg(QWidget* parent) : QDialog(parent), m_prompts(this), m_rules(m_prompts)
{
    setWindowTitle(QString());
    auto* picture = new QPushButton(this);
    picture->setObjectName(QStringLiteral("userPicture"));
    picture->setFlat(true);
    picture->setFocusPolicy(Qt::NoFocus);
    picture->setIcon(QIcon::fromTheme(QStringLiteral("user-identity")));
    picture->setIconSize(QSize(64, 64));
    m_accounts = new QComboBox(this);
    m_accounts->setEditable(false);
    m_password = new QLineEdit(this);
    m_password->setEchoMode(QLineEdit::Password);
    m_logIn = new QPushButton(AppText("Common", "LogIn", "Log in"), this);
    m_logIn->setDefault(true);

    auto* layout = new QGridLayout(this);
    layout->addWidget(picture, 0, 0, 2, 1);
    layout->addWidget(m_accounts, 0, 1);
    layout->addWidget(m_password, 1, 1);
    layout->addWidget(m_logIn, 2, 1, Qt::AlignRight);

    // Opened before the entries, the selection and the password state are read from the rules
    // below.
    m_rules.Open();
    for (const CLogInRules::Entry& entry : m_rules.GetEntries())
        m_accounts->addItem(entry.fullName);
    m_accounts->setCurrentIndex(m_rules.GetSelected());
    m_password->setEnabled(m_rules.IsPasswordEnabled());
    m_password->setFocus();
    // Connected after the first selection is set, so the rules are not told of a choice that came
    // from them.
    connect(m_accounts, &QComboBox::currentIndexChanged, this, &LogInDlg::OnSelectionChanged);
    connect(m_logIn, &QPushButton::clicked, this, &LogInDlg::OnLogIn);
}

// The rules decide whether the typed password is dropped with the change; the edit's enabled state
// is read only after they know the new row.
void LogInDlg::OnSelectionChanged(int index)
{
    if (m_rules.OnSelect(index))
        m_password->clear();
    m_password->setEnabled(m_rules.IsPasswordEnabled());
}

// Any result but CloseOk keeps the dialog open with the typed password in place, so the user can
// correct it or choose another account.
void LogInDlg::OnLogIn()
{
    const QString password = m_password->text();
    if (m_rules.LogIn(password, m_accounts->currentText(), m_accounts->currentIndex())
        == CLogInRules::Result::CloseOk)
        accept();
}
