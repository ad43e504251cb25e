#pragma once

// Header-only helper of the tests that link the settings library: puts the
// program's account store into a known state and back to the unloaded state when
// the test ends.

#include "settings/UserAccounts.h"

#include <QTemporaryDir>

namespace accountstest {

// Far below the installation default: the tests hash many passwords.
inline constexpr int kTestIterations = 1000;

class ScopedAccountStore
{
public:
    // AccountsOff: loaded with the default accounts and accounts switched off, so
    // every right check answers yes. AccountsOn: the same with accounts on and
    // nobody logged in; LogIn then picks the user.
    enum class Mode { AccountsOff, AccountsOn };

    explicit ScopedAccountStore(Mode mode = Mode::AccountsOff)
    {
        CUserAccounts& store = GetUserAccounts();
        store.Reset();
        store.SetInstallSettings({kTestIterations, QStringLiteral("5907")});
        store.Load(m_dir.path());
        store.SetAccountsEnabled(mode == Mode::AccountsOn ? 1 : 0);
    }
    ~ScopedAccountStore()
    {
        GetUserAccounts().Reset();
        GetUserAccounts().SetInstallSettings({});
    }
    ScopedAccountStore(const ScopedAccountStore&) = delete;
    ScopedAccountStore& operator=(const ScopedAccountStore&) = delete;

    CUserAccounts& Store() const { return GetUserAccounts(); }
    QString Folder() const { return m_dir.path(); }
    // Logs in one of the default accounts with the initial password ("view": none).
    bool LogIn(const QString& loginName) const
    {
        return GetUserAccounts().LogIn(loginName, loginName == QStringLiteral("view") ? QString()
                                                                                      : QStringLiteral("5907"));
    }

private:
    QTemporaryDir m_dir;
};

} // namespace accountstest
