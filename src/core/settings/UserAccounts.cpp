/*
 * Keeps the user accounts, checks passwords and rights, and stores everything in one file that is
 * replaced as a whole. Load fills the store from the file or makes default accounts, whose
 * passwords are hashed on threads owned by PendingPasswords. BeginLoad can start that hashing
 * early; Load takes it over, and FinishPendingPasswords joins the threads, copies the hashes into
 * the accounts and writes a file that was put off. Until then those password fields are empty,
 * which otherwise means "no password", so passwords are read only after pending work is finished.
 */
#include "settings/UserAccounts.h"

#include "common/DataPaths.h"
#include "platform/FileCreate.h"
#include "platform/Profile.h"
#include "settings/AccountFile.h"
#include "settings/PasswordHash.h"
#include "settings/StrCommon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <random>
#include <vector>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

// Each constant holds name, level and id. New UserRights members are copied from them, so a global
// in another source file must not build a UserRights during its own initialization: the order
// between files is not fixed.
const RightRequest RIGHT_ACCNT{QStringLiteral("ACCNT"), 0, 1};
const RightRequest RIGHT_DTBASE{QStringLiteral("DTBASE"), 0, 2};
const RightRequest RIGHT_DATA{QStringLiteral("DATA"), 0, 3};
const RightRequest RIGHT_TREE{QStringLiteral("TREE"), 0, 4};
const RightRequest RIGHT_ROUTE{QStringLiteral("ROUTE"), 0, 5};
const RightRequest RIGHT_ONLINE{QStringLiteral("ONLINE"), 0, 6};

namespace {

bool ReadAll(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    // readAll reports a failure only through error(), so a read that broke off is caught here;
    // bytes may then hold a part of the file.
    return file.error() == QFileDevice::NoError;
}

// write may take fewer bytes than asked. With 100 bytes to write and 60 taken, p moves on by 60
// and the loop goes round again for the other 40. A call interrupted by a signal is repeated, and
// empty input succeeds at once.
bool WriteAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, static_cast<size_t>(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// The file goes to a new owner-only temporary file in the same folder, is flushed
// to the disc and renamed over the old one: a crash leaves the old file or the new
// one, never a part.
bool SaveAtomically(const QString& path, const QByteArray& bytes)
{
    // The temporary file has to be in the target's folder because rename replaces a file in one
    // step only within a file system.
    const QString folder = QFileInfo(path).absolutePath();
    thread_local std::mt19937_64 random{std::random_device{}()};
    QByteArray temp;
    int fd = -1;
    // Only a name that is already taken leads to another attempt, 16 at the most; any other error
    // ends the save at once. O_EXCL makes open fail rather than reuse an existing file.
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temp = QFile::encodeName(folder + QStringLiteral("/.") + QFileInfo(path).fileName() + u'.'
                                 + QString::number(random() & 0xFFFFFFFFFFull, 36) + QStringLiteral(".tmp"));
        fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return false;
    }
    if (fd < 0)
        return false;
    // The umask may only take bits away; make sure nothing else was left.
    bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // close stands on the left of the && so that it runs even after a failed write; otherwise the
    // descriptor would leak. Its own error counts as a failed save.
    ok = (::close(fd) == 0) && ok;
    // Reached only once the data has been flushed, so the new name never points at content that is
    // still unwritten. On failure the old file stays and the temporary one is removed.
    ok = ok && ::rename(temp.constData(), QFile::encodeName(path).constData()) == 0;
    if (!ok) {
        ::unlink(temp.constData());
        return false;
    }
    // Flushing the folder makes the rename itself last through a power cut. The new file is
    // already in place, so an error here does not turn the save into a failure.
    const int dir = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A free name beside the file for keeping an unreadable file: "<file>.bad", then
// "<file>.1.bad" and on.
QString BadFileName(const QString& path)
{
    QString name = path + QStringLiteral(".bad");
    // The search ends at ".999.bad" and returns that name even if it is taken. QFile::rename does
    // not overwrite, so Load then finds that the file could not be kept aside.
    for (int i = 1; QFileInfo::exists(name) && i < 1000; ++i)
        name = path + u'.' + QString::number(i) + QStringLiteral(".bad");
    return name;
}

// The full name is a member pointer, not a text, so it is read from g_strCommon in the language in
// force when the account is made. The levels follow the order of UserRights::GetList.
struct DefaultAccount
{
    const char16_t* name;
    QString strCommon::*fullName;
    bool password;
    int admin;
    int levels[6];
};
const DefaultAccount kDefaults[] = {
    {u"admin", &strCommon::UsrGrpAdmin, true, 1, {4, 4, 4, 4, 4, 4}},
    {u"poweruser", &strCommon::UsrGrpPwrUsr, true, 0, {2, 2, 4, 4, 4, 4}},
    {u"route", &strCommon::UsrGrpRoute, true, 0, {2, 2, 4, 2, 4, 2}},
    {u"view", &strCommon::UsrGrpView, false, 0, {2, 2, 2, 2, 2, 2}},
};

// This count sizes the hashing that BeginLoad starts. It must equal the number of accounts
// MakeDefaultAccounts collects for a password, since results are handed out by index; both come
// from the password flag in kDefaults.
int DefaultPasswordCount()
{
    int n = 0;
    for (const DefaultAccount& d : kDefaults)
        n += d.password ? 1 : 0;
    return n;
}

// The array type fixes the length at six, matching the six rights in GetList. For "route", {2, 2,
// 4, 2, 4, 2} gives read and write for DATA and ROUTE and read only for the other four.
void SetLevels(UserRights& rights, const int (&levels)[6])
{
    int i = 0;
    for (RightRequest* right : rights.GetList())
        right->level = levels[i++];
}

} // namespace

// The default passwords hashed side by side, one thread each (each hash takes long
// by design); each thread has a copy of the password of its own to wipe.
struct CUserAccounts::PendingPasswords
{
    QString path; // the account file they are for
    int iterations = 0;
    QString initial;
    std::function<void()> whenReady;
    std::vector<QString> stored;
    std::vector<std::thread> workers;
    std::atomic<int> left{0};
    // Set once Load took them over: the accounts that get them, in order, and
    // whether the file is to be written then.
    std::vector<UserAccount*> accounts;
    // Set by MakeDefaultAccounts together with the account pointers. While it is false,
    // FinishPendingPasswords leaves the hashing alone.
    bool taken = false;
    bool saveWhenDone = false;

    PendingPasswords(int count, int rounds, const QString& password, std::function<void()> ready)
        : iterations(rounds), initial(password), whenReady(std::move(ready)), stored(size_t(count)), left(count)
    {
        for (int i = 0; i < count; ++i) {
            // Built from pointer and length to force a real copy. Copying the QString would share
            // one buffer between the threads.
            QString plain(initial.constData(), initial.size());
            try {
                workers.emplace_back([this, i, plain = std::move(plain)]() mutable { Hash(i, std::move(plain)); });
            } catch (const std::system_error&) {
                // No thread to be had: this one is hashed here.
                Hash(i, std::move(plain));
            }
        }
    }
    ~PendingPasswords()
    {
        // The threads write into stored, so they must end before it is wiped. Destroying a
        // std::thread that is still joinable would also terminate the program.
        Join();
        for (QString& text : stored)
            WipeText(text);
        WipeText(initial);
    }
    void Hash(int i, QString plain)
    {
        stored[size_t(i)] = HashPassword(std::move(plain), iterations);
        // Each call writes only its own slot, so the slots need no lock. fetch_sub returns the
        // value before the subtraction: with three passwords the calls see 3, 2 and 1, and only
        // the last one runs whenReady. That callback runs inside a worker, so it must not join the
        // workers itself.
        if (left.fetch_sub(1) == 1 && whenReady)
            whenReady();
    }
    void Join()
    {
        for (std::thread& worker : workers) {
            // The check lets Join run twice, first from FinishPendingPasswords and again from the
            // destructor.
            if (worker.joinable())
                worker.join();
        }
    }
};

// SetLevels depends on this order, so a change here must be matched in the levels of kDefaults.
std::vector<RightRequest*> UserRights::GetList()
{
    return {&ACCNT, &DTBASE, &DATA, &TREE, &ROUTE, &ONLINE};
}

std::vector<const RightRequest*> UserRights::GetList() const
{
    return {&ACCNT, &DTBASE, &DATA, &TREE, &ROUTE, &ONLINE};
}

const RightRequest* UserRights::Find(int id) const
{
    for (const RightRequest* right : GetList()) {
        if (right->id == id)
            return right;
    }
    return nullptr;
}

RightRequest* UserRights::FindByName(const QString& name)
{
    for (RightRequest* right : GetList()) {
        if (right->name == name)
            return right;
    }
    return nullptr;
}

// Defined here because the header only declares PendingPasswords, and deleting it through the
// unique_ptr needs the complete type.
CUserAccounts::CUserAccounts() = default;

CUserAccounts::~CUserAccounts()
{
    // Finishes hashing that Load took over, including the file it put off. Hashing nobody took is
    // joined when m_pending is destroyed.
    DeleteAllAccounts();
}

void CUserAccounts::LoadInstallSettings(const QString& folder)
{
    const QString file = folder + QStringLiteral("/install.ini");
    const QString section = QStringLiteral("UserAccounts");
    AccountInstallSettings settings;
    bool ok = false;
    const int iterations =
        platform::ReadProfileString(file, section, QStringLiteral("PasswordIterations"), QString(), 32).toInt(&ok);
    // An absent or non-numeric value leaves ok false, and zero or a negative number fails the
    // second test, so the default stays. Settings start from the defaults on each call, not from
    // the previous values.
    if (ok && iterations > 0)
        settings.iterations = iterations;
    const QString initial = platform::ReadProfileString(file, section, QStringLiteral("InitialPassword"), QString(), 256);
    if (!initial.isEmpty())
        settings.initialPassword = initial;
    m_install = settings;
}

void CUserAccounts::Reset()
{
    // Must come first: finishing may still write the file, which needs the accounts, m_loaded and
    // m_path that are cleared below. The installation settings are kept.
    DropPendingPasswords();
    DeleteAllAccounts();
    m_enabled = 0;
    m_loaded = false;
    m_mustChangePassword = false;
    m_path.clear();
    m_version = 0;
}

int CUserAccounts::Load(const QString& folder, QString* error)
{
    if (error)
        *error = QString();
    // Defaults an earlier Load took over are finished (their file written) first;
    // hashing begun for this folder is kept for the defaults below.
    if (m_pending && m_pending->taken)
        FinishPendingPasswords();
    std::unique_ptr<PendingPasswords> begun = std::move(m_pending);
    DeleteAllAccounts();
    // Set before anything is read because Save and RefreshBuiltInAccountNames refuse to work on a
    // store that is not loaded.
    m_loaded = true;
    m_path = folder + u'/' + kFileName;
    m_pending = std::move(begun);

    const bool exists = QFileInfo(folder).isDir() && QFileInfo::exists(m_path);
    QByteArray bytes;
    int version = 0;
    QString text;
    int enabled = 0;
    if (exists && ReadAll(m_path, bytes) && accountfile::Decode(bytes, version, text)
        && accountfile::ParseText(text, enabled, m_accounts)) {
        m_enabled = enabled;
        bool hashed = false;
        // In files up to version 1 the password field is plain text. Each non-empty one is
        // replaced by its hash, and the file is then written in the current version; an empty one
        // stays empty and still means no password.
        if (version <= 1) {
            for (const auto& account : m_accounts) {
                if (account->Password.isEmpty())
                    continue;
                QString plain = account->Password;
                WipeText(account->Password);
                account->Password = HashPassword(std::move(plain), m_install.iterations);
                hashed = true;
            }
        }
        m_version = accountfile::kVersion;
        // The file supplied the accounts, so hashes begun for default accounts are not needed.
        // This waits for their threads to end.
        DropPendingPasswords();
        // The refresh stands first so that it always runs; behind a true hashed it would be
        // skipped.
        if (RefreshBuiltInAccountNames() || hashed)
            Save();
        WipeText(text);
        return 1;
    }
    WipeText(text);
    begun = std::move(m_pending);
    // Clears whatever a failed parse may have left, so that the defaults start from an empty
    // store.
    DeleteAllAccounts();
    m_pending = std::move(begun);
    m_version = accountfile::kVersion;
    if (!exists) {
        // After BeginLoad the start-up goes on while the passwords are hashed; the
        // file follows once they are ready.
        const bool begunHere = m_pending && m_pending->path == m_path;
        MakeDefaultAccounts(!begunHere);
        m_enabled = 0;
        // A folder made here follows the one rule (the owner's alone); an
        // existing one keeps its mode.
        platform::CreateFolderPath(folder);
        // Without early hashing the passwords are complete by now, and the accounts-enabled flag
        // and the folder are set up, so the file can be written at once.
        if (!begunHere) {
            Save();
            return 1;
        }
        // MakeDefaultAccounts(false) leaves m_pending set, so it can carry the order to save.
        m_pending->saveWhenDone = true;
        // Hashed already (while the language was chosen): nothing to wait for.
        if (m_pending->left.load() == 0)
            FinishPendingPasswords();
        return 1;
    }
    // Somebody may log in next: the accounts are complete first.
    MakeDefaultAccounts(true);
    // The file is there but cannot be read: it may hold the only copy of the
    // accounts, and turning accounts off would open every right. Keep it, and stay
    // closed with the default accounts.
    m_enabled = 1;
    const QString bad = BadFileName(m_path);
    const bool keptAside = QFile::rename(m_path, bad);
    // Writes the defaults only when the unreadable file has moved away. If the rename failed, the
    // defaults exist in memory only and the file is left as it is.
    if (keptAside)
        Save();
    if (error) {
        *error = keptAside
            ? QStringLiteral("The user accounts file could not be read and was kept as %1. User accounts are "
                             "on with the default accounts only.").arg(QDir::toNativeSeparators(bad))
            : QStringLiteral("The user accounts file %1 could not be read. User accounts are on with the default "
                             "accounts only.").arg(QDir::toNativeSeparators(m_path));
    }
    return 1;
}

bool CUserAccounts::Save()
{
    // The text built below must contain the finished hashes. If this call writes a put-off file,
    // the store is simply written a second time.
    FinishPendingPasswords();
    // Refusing an empty store keeps an existing account file from being replaced by one without
    // accounts.
    if (!m_loaded || m_accounts.empty())
        return false;
    QString text = accountfile::BuildText(m_enabled, m_accounts);
    const QByteArray bytes = accountfile::Encode(accountfile::kVersion, text);
    WipeText(text);
    return SaveAtomically(m_path, bytes);
}

const std::vector<std::unique_ptr<UserAccount>>& CUserAccounts::GetAccounts() const
{
    // Readers see whole accounts; the store is never const itself.
    const_cast<CUserAccounts*>(this)->FinishPendingPasswords();
    return m_accounts;
}

// The match is exact, including upper and lower case, and the first account wins. The pointer
// belongs to the store and ends with DeleteAllAccounts.
UserAccount* CUserAccounts::Find(const QString& loginName) const
{
    const_cast<CUserAccounts*>(this)->FinishPendingPasswords();
    for (const auto& account : m_accounts) {
        if (account->Name == loginName)
            return account.get();
    }
    return nullptr;
}

UserAccount* CUserAccounts::AddAccount()
{
    FinishPendingPasswords();
    // Accounts are held by unique_ptr, so pointers to the others stay valid when the vector grows.
    m_accounts.push_back(std::make_unique<UserAccount>());
    return m_accounts.back().get();
}

bool CUserAccounts::CheckPassword(const UserAccount& account, QString password) const
{
    const_cast<CUserAccounts*>(this)->FinishPendingPasswords();
    // An account without a stored password, such as the default "view", accepts only an empty
    // password.
    if (account.Password.isEmpty()) {
        const bool empty = password.isEmpty();
        WipeText(password);
        return empty;
    }
    return VerifyPassword(std::move(password), account.Password, m_install.iterations);
}

bool CUserAccounts::LogIn(const QString& loginName, QString password)
{
    FinishPendingPasswords();
    // While accounts are off no account is looked up, so the log-in fails whatever the password
    // is.
    UserAccount* account = m_enabled ? Find(loginName) : nullptr;
    const bool ok = account && LogInChecked(account, password);
    WipeText(password);
    return ok;
}

bool CUserAccounts::LogInChecked(UserAccount* account, QString& password)
{
    // Compared before CheckPassword, which takes the password away. An account without a password
    // never counts as holding the initial one.
    const bool initial = !account->Password.isEmpty() && password == m_install.initialPassword;
    if (!CheckPassword(*account, std::move(password)))
        return false;
    m_current = account;
    m_mustChangePassword = initial;
    return true;
}

void CUserAccounts::LogOut()
{
    m_current = nullptr;
    m_mustChangePassword = false;
}

void CUserAccounts::SetCurrentUser(UserAccount* user)
{
    m_current = user;
    m_mustChangePassword = false;
}

// Changes the account in memory only; the caller has to call Save to keep it.
bool CUserAccounts::SetPassword(UserAccount& account, QString password, QString* error)
{
    FinishPendingPasswords();
    QString reason;
    if (password.size() < kMinPasswordLength)
        reason = QStringLiteral("The password must have at least %1 characters.").arg(kMinPasswordLength);
    else if (password == m_install.initialPassword)
        reason = QStringLiteral("The new password must differ from the initial password.");
    if (!reason.isEmpty()) {
        WipeText(password);
        if (error)
            *error = reason;
        return false;
    }
    const QString stored = HashPassword(std::move(password), m_install.iterations);
    // An empty hash means hashing failed. Storing it would turn the account into one without a
    // password.
    if (stored.isEmpty()) {
        if (error)
            *error = QStringLiteral("The password could not be stored.");
        return false;
    }
    account.Password = stored;
    if (&account == m_current)
        m_mustChangePassword = false;
    return true;
}

void CUserAccounts::BeginLoad(const QString& folder, std::function<void()> whenReady)
{
    const QString path = folder + u'/' + kFileName;
    // The installation settings must be in place before this point, because the hashing below uses
    // them at once.
    if (m_pending || QFileInfo::exists(path))
        return;
    m_pending = std::make_unique<PendingPasswords>(DefaultPasswordCount(), m_install.iterations,
                                                   m_install.initialPassword, std::move(whenReady));
    // The workers are already running, but Hash does not use the path; it is compared later on the
    // calling thread.
    m_pending->path = path;
}

bool CUserAccounts::FinishPendingPasswords()
{
    if (!m_pending || !m_pending->taken)
        return true;
    // Let go of it first: the save below must not come back here.
    const std::unique_ptr<PendingPasswords> pending = std::move(m_pending);
    pending->Join();
    bool all = true;
    for (size_t i = 0; i < pending->accounts.size(); ++i) {
        pending->accounts[i]->Password = pending->stored[i];
        all = all && !pending->stored[i].isEmpty();
    }
    if (pending->saveWhenDone)
        all = Save() && all;
    return all;
}

void CUserAccounts::DropPendingPasswords()
{
    FinishPendingPasswords();
    // Running hashes cannot be cancelled, so this blocks until the threads have ended.
    m_pending.reset();
}

bool CUserAccounts::CreateDefaultAccounts()
{
    FinishPendingPasswords();
    return MakeDefaultAccounts(true);
}

// Appends the default accounts to those already in the store, so a caller wanting only the
// defaults empties it first. With wait false the accounts exist but their passwords are still to
// come.
bool CUserAccounts::MakeDefaultAccounts(bool wait)
{
    std::vector<UserAccount*> withPassword;
    for (const DefaultAccount& d : kDefaults) {
        m_accounts.push_back(std::make_unique<UserAccount>());
        UserAccount* account = m_accounts.back().get();
        account->Name = QString::fromUtf16(d.name);
        account->FullName = g_strCommon.*d.fullName;
        account->IsAdmin = d.admin;
        SetLevels(account->Rights, d.levels);
        if (d.password)
            withPassword.push_back(account);
    }
    // Hashes begun early fit only if file, iteration count and initial password are unchanged. If
    // the iteration count differs from the one they were started with, they are dropped and new
    // hashing starts.
    const bool usable = m_pending && !m_pending->taken && m_pending->path == m_path
        && m_pending->iterations == m_install.iterations && m_pending->initial == m_install.initialPassword;
    if (!usable) {
        DropPendingPasswords();
        m_pending = std::make_unique<PendingPasswords>(int(withPassword.size()), m_install.iterations,
                                                       m_install.initialPassword, std::function<void()>{});
        m_pending->path = m_path;
    }
    // Index i here matches stored[i]: admin, poweruser and route take 0, 1 and 2, while view has
    // no entry. These are plain pointers into m_accounts, so accounts must not be removed before
    // the hashes are handed out.
    m_pending->accounts = std::move(withPassword);
    m_pending->taken = true;
    return wait ? FinishPendingPasswords() : true;
}

bool CUserAccounts::RefreshBuiltInAccountNames()
{
    if (!m_loaded || m_accounts.empty())
        return false;
    struct BuiltIn
    {
        const char16_t* name;
        QString strCommon::*fullName;
    };
    static const BuiltIn kBuiltIn[] = {
        {u"admin", &strCommon::UsrGrpAdmin},
        {u"poweruser", &strCommon::UsrGrpPwrUsr},
        {u"route", &strCommon::UsrGrpRoute},
        {u"view", &strCommon::UsrGrpView},
    };
    bool any = false;
    for (const auto& account : m_accounts) {
        for (const BuiltIn& b : kBuiltIn) {
            // Accounts are matched by login name, so a full name entered by hand for a built-in
            // account is replaced as well. Nothing is saved here.
            if (account->Name == QStringView(b.name) && account->FullName != g_strCommon.*b.fullName) {
                account->FullName = g_strCommon.*b.fullName;
                any = true;
            }
        }
    }
    return any;
}

void CUserAccounts::DeleteAllAccounts()
{
    // Must run before the accounts go, as pending hashes are written through pointers to them.
    // m_current points into the same list and is cleared too.
    FinishPendingPasswords();
    m_current = nullptr;
    m_mustChangePassword = false;
    for (const auto& account : m_accounts)
        WipeText(account->Password);
    m_accounts.clear();
}

bool CUserAccounts::HasReadRight(const RightRequest& request) const
{
    if (!m_loaded)
        return false;
    if (!m_enabled)
        return true;
    if (!m_current)
        return false;
    if (m_current->IsAdmin != 0)
        return true;
    // Only the id of the request counts; its level is ignored. The default "route" account has
    // level 2 for TREE, so it passes here and fails in HasWriteRight.
    const RightRequest* right = m_current->Rights.Find(request.id);
    return right && (right->level == 4 || right->level == 2);
}

bool CUserAccounts::HasWriteRight(const RightRequest& request) const
{
    if (!m_loaded)
        return false;
    if (!m_enabled)
        return true;
    if (!m_current)
        return false;
    if (m_current->IsAdmin != 0)
        return true;
    const RightRequest* right = m_current->Rights.Find(request.id);
    // Level 3 grants writing without reading, so a caller that needs both must ask both questions.
    return right && (right->level == 4 || right->level == 3);
}

CUserAccounts& GetUserAccounts()
{
    // Constructed on first use, which makes it independent of the order in which globals are
    // initialized.
    static CUserAccounts store;
    return store;
}

bool HasReadRight(RightRequest request)
{
    return GetUserAccounts().HasReadRight(request);
}

bool HasWriteRight(RightRequest request)
{
    return GetUserAccounts().HasWriteRight(request);
}

void BeginLoadUserAccounts(const QString& folder, std::function<void()> whenReady)
{
    GetUserAccounts().LoadInstallSettings(GetExeDataFolder());
    GetUserAccounts().BeginLoad(folder, std::move(whenReady));
}

int LoadUserAccounts(const QString& folder, QString* error)
{
    // Read again in the same way as in BeginLoadUserAccounts; with unchanged values the hashes
    // begun there can be taken over.
    GetUserAccounts().LoadInstallSettings(GetExeDataFolder());
    return GetUserAccounts().Load(folder, error);
}

bool SaveUserAccounts()
{
    return GetUserAccounts().Save();
}

UserAccount* FindUserAccount(const QString& loginName)
{
    return GetUserAccounts().Find(loginName);
}

bool LogInUser(const QString& loginName, QString password)
{
    return GetUserAccounts().LogIn(loginName, std::move(password));
}

bool CreateDefaultAccounts()
{
    return GetUserAccounts().CreateDefaultAccounts();
}

bool RefreshBuiltInAccountNames()
{
    // True means that names changed in memory; SaveUserAccounts then writes them.
    return GetUserAccounts().RefreshBuiltInAccountNames();
}

void DeleteAllAccounts()
{
    GetUserAccounts().DeleteAllAccounts();
}
