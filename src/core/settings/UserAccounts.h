#pragma once

#include "settings/PasswordHash.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

// One right category of the account store, or one right an account holds.
// A check looks only at the id; a granted right uses all three fields.
// Levels: 2 read only, 3 write only, 4 read and write, anything else no access.
struct RightRequest
{
    QString name;
    int level = 0;
    int id = 0;
};

// The six right categories, each with level 0.
extern const RightRequest RIGHT_ACCNT;  // 1: user accounts
extern const RightRequest RIGHT_DTBASE; // 2: databases
extern const RightRequest RIGHT_DATA;   // 3: measured data and cell settings
extern const RightRequest RIGHT_TREE;   // 4: plant tree
extern const RightRequest RIGHT_ROUTE;  // 5: routes and instruments
extern const RightRequest RIGHT_ONLINE; // 6: online monitoring

// Whether the current user may read or change data of the request's category:
// no before the store is loaded, yes while accounts are off, no without a user,
// yes for an administrator, else by the user's level of that category.
// Callers that get false show the "Common" text msgNoPremision with the caption
// Warning and stop. User-interface thread only.
bool HasReadRight(RightRequest request);
bool HasWriteRight(RightRequest request);

// The rights of one account, one member per category in the order ACCNT, DTBASE,
// DATA, TREE, ROUTE, ONLINE, each with its category's name and id (level 0 when new).
struct UserRights
{
    RightRequest ACCNT = RIGHT_ACCNT;
    RightRequest DTBASE = RIGHT_DTBASE;
    RightRequest DATA = RIGHT_DATA;
    RightRequest TREE = RIGHT_TREE;
    RightRequest ROUTE = RIGHT_ROUTE;
    RightRequest ONLINE = RIGHT_ONLINE;

    // The six members in order.
    std::vector<RightRequest*> GetList();
    std::vector<const RightRequest*> GetList() const;
    // The first member with the request's id, or null.
    const RightRequest* Find(int id) const;
    RightRequest* FindByName(const QString& name);
};

class UserAccount
{
public:
    QString GetName() const { return Name; }

    QString Name;     // login name
    QString Password; // stored form (PasswordHash.h), empty for no password
    QString FullName;
    int IsAdmin = 0;  // not 0: administrator
    UserRights Rights;
};

// Installation settings of the store, from the program's data folder.
struct AccountInstallSettings
{
    int iterations = kDefaultPasswordIterations;
    QString initialPassword = QStringLiteral("5907");
};

// The account store: the accounts in file order, the accounts-enabled flag and the
// logged-in user, kept in "uaccap.rem" of the data folder. One object for the
// program (GetUserAccounts); user-interface thread only (the passwords of a first
// start are hashed on threads of the store's own, see BeginLoad).
class CUserAccounts
{
public:
    static inline const QString kFileName = QStringLiteral("uaccap.rem");
    static constexpr int kMinPasswordLength = 8;

    CUserAccounts();
    ~CUserAccounts();
    CUserAccounts(const CUserAccounts&) = delete;
    CUserAccounts& operator=(const CUserAccounts&) = delete;

    // Reads "install.ini" of the folder, section "UserAccounts", keys
    // "PasswordIterations" and "InitialPassword"; absent, empty or invalid values
    // keep the defaults (600000, "5907").
    void LoadInstallSettings(const QString& folder);
    void SetInstallSettings(const AccountInstallSettings& settings) { m_install = settings; }
    const AccountInstallSettings& GetInstallSettings() const { return m_install; }

    // A first start need not wait for the default passwords: when the folder has no
    // account file, their hashing starts now on threads of their own, and the Load
    // of the same folder that follows takes them over without waiting. Whenever
    // they are ready, whenReady is called on one of those threads (it may only
    // post to the user-interface thread, which then calls FinishPendingPasswords).
    // Nothing happens when the file exists or hashing is already under way.
    void BeginLoad(const QString& folder, std::function<void()> whenReady = {});
    // Waits for the passwords Load took over from BeginLoad, gives them to the
    // default accounts and writes the file Load put off; true when nothing was
    // pending or it was written. Hashing no Load took yet goes on for it. Every
    // operation that reads or changes accounts or passwords (Find, GetAccounts,
    // AddAccount, LogIn, CheckPassword, SetPassword, Save, DeleteAllAccounts, a
    // new Load) does this first.
    bool FinishPendingPasswords();
    // Finishes as above, then waits for and discards hashing no Load took (the
    // program ends without loading, or Reset).
    void DropPendingPasswords();
    bool HasPendingPasswords() const { return m_pending != nullptr; }

    // Loads the store from the folder's account file; always 1. A missing file gives
    // the default accounts with accounts off, saved at once (after BeginLoad: once
    // their passwords are ready, see FinishPendingPasswords). A file that exists but
    // cannot be read is kept aside with a ".bad" suffix and the store holds the
    // default accounts with accounts ON; the error text (null otherwise) says so and
    // is meant to be shown to the user once.
    int Load(const QString& folder, QString* error = nullptr);
    // Writes the store to its file: the folder and file readable by the owner only,
    // through a temporary file renamed over the old one. False when never loaded, when
    // there is no account or when writing fails.
    bool Save();

    UserAccount* Find(const QString& loginName) const;
    // Only while accounts are enabled: makes the account the current user when the
    // password matches; a failed log-in keeps the user as it was.
    bool LogIn(const QString& loginName, QString password);
    void LogOut();
    // After a successful log-in: the account still holds the initial password and
    // must set a new one now.
    bool MustChangePassword() const { return m_mustChangePassword; }
    // Sets a new password: at least kMinPasswordLength characters and not the initial
    // password; false with the reason in error otherwise. Clears the change request
    // when the account is the current user.
    bool SetPassword(UserAccount& account, QString password, QString* error = nullptr);
    // Checks a password against an account without logging in.
    bool CheckPassword(const UserAccount& account, QString password) const;

    bool CreateDefaultAccounts();
    // The built-in accounts get their full names in the current language; true
    // when one of them changed (the file then needs writing).
    bool RefreshBuiltInAccountNames();
    void DeleteAllAccounts();

    bool HasReadRight(const RightRequest& request) const;
    bool HasWriteRight(const RightRequest& request) const;

    int GetAccountsEnabled() const { return m_enabled; }
    void SetAccountsEnabled(int enabled) { m_enabled = enabled; }
    UserAccount* GetCurrentUser() const { return m_current; }
    // The user must be one of the store's accounts, or null.
    void SetCurrentUser(UserAccount* user);
    bool IsLoaded() const { return m_loaded; }
    int GetVersion() const { return m_version; }
    QString GetFilePath() const { return m_path; }
    const std::vector<std::unique_ptr<UserAccount>>& GetAccounts() const;
    UserAccount* AddAccount(); // appended, empty, no rights

    // Back to the state before any load: no accounts, not loaded, every check no.
    void Reset();

private:
    struct PendingPasswords;

    bool LogInChecked(UserAccount* account, QString& password);
    // The default accounts; their passwords are hashed at once unless pending ones
    // of the same settings are there, which then wait for FinishPendingPasswords.
    bool MakeDefaultAccounts(bool wait);

    std::vector<std::unique_ptr<UserAccount>> m_accounts;
    int m_enabled = 0;
    UserAccount* m_current = nullptr;
    bool m_loaded = false;
    bool m_mustChangePassword = false;
    QString m_path;
    int m_version = 0;
    AccountInstallSettings m_install;
    std::unique_ptr<PendingPasswords> m_pending; // hashing under way for a first start
};

// The program's one account store.
CUserAccounts& GetUserAccounts();

// The store's operations for the program's store. LoadUserAccounts and
// BeginLoadUserAccounts first read the installation settings from the program's
// data folder.
void BeginLoadUserAccounts(const QString& folder, std::function<void()> whenReady = {});
int LoadUserAccounts(const QString& folder, QString* error = nullptr);
bool SaveUserAccounts();
UserAccount* FindUserAccount(const QString& loginName);
bool LogInUser(const QString& loginName, QString password);
bool CreateDefaultAccounts();
bool RefreshBuiltInAccountNames();
void DeleteAllAccounts();
