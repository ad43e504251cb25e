#include "app/AccountDialogRules.h"

#include "app/AppTexts.h"
#include "app/MainFrame.h"
#include "settings/StrManager.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

namespace {

const QString kView = QStringLiteral("view");
const QString kAdmin = QStringLiteral("admin");

QString NewPasswordPrompt()
{
    return QStringLiteral("The account still has its initial password. Enter a new password of at least %1 characters:")
        .arg(CUserAccounts::kMinPasswordLength);
}

// Blanks alone guard nothing, however many: such a password is refused.
QString BlankPasswordRefusal(const QString& password)
{
    if (!password.isEmpty() && password.trimmed().isEmpty())
        return QStringLiteral("The password must not be blank.");
    return QString();
}

// The account was just logged in with its initial password: it stays logged in
// only once it has a new one. A cancel logs it out again.
bool ChangeInitialPassword(IAccountPrompts& prompts, UserAccount& account)
{
    CUserAccounts& store = GetUserAccounts();
    for (;;) {
        QString password;
        if (!prompts.AskNewPassword(AppText("Common", "LogIn", "Log in"), NewPasswordPrompt(), password)) {
            store.LogOut();
            return false;
        }
        QString error = BlankPasswordRefusal(password);
        if (error.isEmpty() && store.SetPassword(account, password, &error))
            return true;
        prompts.ShowMessage(error, AppText("Common", "Warning", "Warning"), IAccountPrompts::Icon::Warning);
    }
}

// A new password typed into the accounts dialog: the store's own rule, checked
// before anything is applied.
bool AcceptableNewPassword(const QString& password)
{
    return password.size() >= CUserAccounts::kMinPasswordLength && BlankPasswordRefusal(password).isEmpty()
        && password != GetUserAccounts().GetInstallSettings().initialPassword;
}

} // namespace

QString CheckPasswordRepeat(const QString& password, const QString& repeat)
{
    if (password == repeat)
        return QString();
    return QStringLiteral("The two passwords differ. Enter the new password twice.");
}

QString PasswordRepeatLabel()
{
    return QStringLiteral("Repeat the new password:");
}

void CLogInRules::Open()
{
    m_entries.clear();
    m_selected = -1;
    m_passwordEnabled = true;
    const auto& accounts = GetUserAccounts().GetAccounts();
    if (accounts.empty())
        return;
    const QString last = GetUserSettings().LastLoggedUser;
    int select = 0;
    for (size_t i = 0; i < accounts.size(); ++i) {
        m_entries.push_back(Entry{accounts[i]->FullName, accounts[i].get()});
        if (!last.isEmpty() && accounts[i]->Name == last)
            select = int(i); // the last of several matches wins
    }
    m_selected = select;
    m_passwordEnabled = m_entries[size_t(select)].account->Name != kView;
}

bool CLogInRules::OnSelect(int index)
{
    if (index < 0 || index >= int(m_entries.size()) || !m_entries[size_t(index)].account)
        return false;
    m_selected = index;
    m_passwordEnabled = m_entries[size_t(index)].account->Name != kView;
    return !m_passwordEnabled;
}

CLogInRules::Result CLogInRules::LogIn(const QString& password, const QString& listText, int selected)
{
    UserAccount* account = selected >= 0 && selected < int(m_entries.size()) ? m_entries[size_t(selected)].account
                                                                             : nullptr;
    if (!account || account->FullName != listText) {
        m_prompts.ShowMessage(QStringLiteral("#Log in failed error #noSelPtr"), AppText("Common", "Error", "Error"),
                              IAccountPrompts::Icon::Error);
        return Result::CloseOk;
    }
    CUserAccounts& store = GetUserAccounts();
    if (!store.LogIn(account->Name, password)) {
        m_prompts.ShowMessage(AppText("Common", "MsgWrongPasswd", "Incorrect password"),
                              AppText("Common", "Error", "Error"), IAccountPrompts::Icon::Error);
        return Result::StayOpen;
    }
    if (store.MustChangePassword()) {
        if (!ChangeInitialPassword(m_prompts, *account))
            return Result::StayOpen;
        SaveUserAccounts();
    }
    GetUserSettings().LastLoggedUser = account->Name;
    return Result::CloseOk;
}

QString CUserAccountsRules::LoginName(int index)
{
    static const QString names[kAccountCount] = {kAdmin, QStringLiteral("poweruser"), QStringLiteral("route")};
    return index >= 0 && index < kAccountCount ? names[index] : QString();
}

bool CUserAccountsRules::IsAccountsOn() const
{
    return GetUserAccounts().GetAccountsEnabled() != 0;
}

QString CUserAccountsRules::FullName(int index) const
{
    const UserAccount* account = FindUserAccount(LoginName(index));
    return account ? account->FullName : QString();
}

bool CUserAccountsRules::CheckPasswords(bool accountsOn, const std::vector<QString>& passwords) const
{
    for (int i = 0; i < kAccountCount; ++i) {
        const UserAccount* account = FindUserAccount(LoginName(i));
        if (!account)
            continue;
        const QString typed = size_t(i) < passwords.size() ? passwords[size_t(i)] : QString();
        // Typed text is stored whether the box is ticked or not, so it is
        // checked in both cases.
        if (!typed.isEmpty() && !AcceptableNewPassword(typed))
            return false;
        if (typed.isEmpty() && accountsOn && account->Password.isEmpty())
            return false;
    }
    return true;
}

bool CUserAccountsRules::Apply(bool accountsOn, const std::vector<QString>& passwords)
{
    CUserAccounts& store = GetUserAccounts();
    if (!CheckPasswords(accountsOn, passwords)) {
        // The number comes from the rule itself, so the message cannot disagree with it.
        const QString text = FormatPrintf(
            AppText("Common", "MsgCheckPsswdMan",
                    "All accounts must have a password of at least %d characters, other than the initial password"),
            {CUserAccounts::kMinPasswordLength});
        m_prompts.ShowMessage(text, AppText("Common", "Warning", "Warning"), IAccountPrompts::Icon::Warning);
        return false;
    }
    // Switching accounts on with nobody logged in makes "admin" the user: that
    // takes admin's password, asked before anything changes.
    UserAccount* admin = store.Find(kAdmin);
    const QString typedAdmin = passwords.empty() ? QString() : passwords.front();
    QString adminPassword = typedAdmin;
    const bool adminTakesOver = accountsOn && !store.GetCurrentUser() && admin;
    if (adminTakesOver && typedAdmin.isEmpty()) {
        if (!m_prompts.AskPassword(AppText("Common", "LogIn", "Log in"), admin->FullName, adminPassword))
            return false;
        if (!store.CheckPassword(*admin, adminPassword)) {
            m_prompts.ShowMessage(AppText("Common", "MsgWrongPasswd", "Incorrect password"),
                                  AppText("Common", "Error", "Error"), IAccountPrompts::Icon::Error);
            return false;
        }
    }

    if (!accountsOn && store.GetAccountsEnabled() && store.GetCurrentUser()) {
        store.LogOut();
        UpdateMainFrameTitle();
    }
    store.SetAccountsEnabled(accountsOn ? 1 : 0);
    for (int i = 0; i < kAccountCount; ++i) {
        UserAccount* account = store.Find(LoginName(i));
        const QString typed = size_t(i) < passwords.size() ? passwords[size_t(i)] : QString();
        if (account && !typed.isEmpty())
            store.SetPassword(*account, typed);
    }
    if (accountsOn && !store.GetCurrentUser()) {
        bool loggedIn = admin && store.LogIn(kAdmin, adminPassword);
        if (loggedIn && store.MustChangePassword())
            loggedIn = ChangeInitialPassword(m_prompts, *admin);
        if (loggedIn) {
            m_prompts.ShowMessage(AppText("Common", "MsgYouAreLogg", "You are logged as") + QLatin1Char(' ') + kAdmin,
                                  AppText("Common", "Info", "Info"), IAccountPrompts::Icon::Information);
            UpdateMainFrameTitle();
            GetUserSettings().LastLoggedUser = kAdmin;
        } else {
            store.SetAccountsEnabled(0);
        }
    }
    SaveUserAccounts();
    return true;
}
