#pragma once

#include <QString>

#include <vector>

class UserAccount;

// What the two account dialogs need from the user besides their own controls.
// The dialogs answer with message boxes and a password box; tests script them.
class IAccountPrompts
{
public:
    enum class Icon { Information, Warning, Error };

    virtual ~IAccountPrompts() = default;
    virtual void ShowMessage(const QString& text, const QString& caption, Icon icon) = 0;
    // A hidden-text password box; false when the user cancels.
    virtual bool AskPassword(const QString& caption, const QString& prompt, QString& password) = 0;
    // A new password, typed twice into hidden-text edits: the box closes only
    // once both agree (CheckPasswordRepeat), so a typing slip cannot set a
    // password nobody knows. False when the user cancels.
    virtual bool AskNewPassword(const QString& caption, const QString& prompt, QString& password) = 0;
};

// The new-password box's OK: empty when the repeat equals the password, else the
// warning that refuses it.
QString CheckPasswordRepeat(const QString& password, const QString& repeat);
// The label of the repeat edit.
QString PasswordRepeatLabel();

// The rules of the log-in dialog over the program's account store.
// User-interface thread only.
class CLogInRules
{
public:
    struct Entry
    {
        QString fullName;
        UserAccount* account = nullptr;
    };
    enum class Result { StayOpen, CloseOk };

    explicit CLogInRules(IAccountPrompts& prompts) : m_prompts(prompts) {}

    // Fills the list from the store; the item to select and the password
    // edit's state follow the last logged-in user.
    void Open();
    const std::vector<Entry>& GetEntries() const { return m_entries; }
    int GetSelected() const { return m_selected; }
    bool IsPasswordEnabled() const { return m_passwordEnabled; }

    // A new item in the list: true when the password edit is to be emptied.
    bool OnSelect(int index);

    // The log-in button. An account that still holds the initial password
    // must choose a new one before the log-in counts.
    Result LogIn(const QString& password, const QString& listText, int selected);

private:
    IAccountPrompts& m_prompts;
    std::vector<Entry> m_entries;
    int m_selected = -1;
    bool m_passwordEnabled = true;
};

// The rules of the user-accounts dialog: the on switch and new passwords of
// the three built-in accounts that have one.
class CUserAccountsRules
{
public:
    static constexpr int kAccountCount = 3;
    // "admin", "poweruser", "route" in the dialog's order.
    static QString LoginName(int index);

    explicit CUserAccountsRules(IAccountPrompts& prompts) : m_prompts(prompts) {}

    // State at opening: the box, and the labels' names (empty for an account
    // the store lacks).
    bool IsAccountsOn() const;
    QString FullName(int index) const;

    // OK: false keeps the dialog open with nothing changed. passwords holds
    // the three edits' texts in the dialog's order.
    bool Apply(bool accountsOn, const std::vector<QString>& passwords);

private:
    bool CheckPasswords(bool accountsOn, const std::vector<QString>& passwords) const;

    IAccountPrompts& m_prompts;
};
