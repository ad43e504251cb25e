/*
 * Tests the log-in and user accounts dialogs at two levels: most tests run the rules classes
 * without widgets against scripted prompts, and the last one builds the real dialogs. Each test
 * sets up a ScopedAccountStore first, then, where the last logged user matters, a LastUserGuard,
 * and only then the prompts and the rules that use them. Outcomes are read from the return values,
 * the recorded messages, the store and the global user settings. The tables that change passwords
 * build a new store for each row, so no row sees the passwords of the one before.
 */
#include "app/AccountDialogRules.h"
#include "app/IconTheme.h"
#include "app/LogInDlg.h"
#include "app/UserAccountsDlg.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"

#include "support/AccountsTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <deque>

namespace {

using accountstest::ScopedAccountStore;

// The password admin holds in a new store: rows in which a change is refused check that it still
// works. It has fewer than the eight characters a new password needs.
const QString kInitial = QStringLiteral("5907");

// Answers the password box from a script; an exhausted script cancels.
class FakePrompts : public IAccountPrompts
{
public:
    // The caption is dropped. Text and icon are stored together, so messages[i] and icons[i]
    // belong to the same box.
    void ShowMessage(const QString& text, const QString&, Icon icon) override
    {
        messages.push_back(text);
        icons.push_back(icon);
    }
    // Hands out the next scripted answer. With none left it returns false and leaves password
    // untouched, which the rules see as a cancelled box; the call is counted all the same.
    bool AskPassword(const QString&, const QString&, QString& password) override
    {
        ++asked;
        if (answers.empty())
            return false;
        password = answers.front();
        answers.pop_front();
        return true;
    }
    // The new-password box closes only on two equal texts: one answer stands for both.
    bool AskNewPassword(const QString& caption, const QString& prompt, QString& password) override
    {
        // Goes through AskPassword, so both counters rise and both kinds of box draw on the same
        // queue.
        ++newAsked;
        return AskPassword(caption, prompt, password);
    }
    // Taken from the front in the order the rules ask, whichever box it is: with {kInitial,
    // strong} the question for admin's password gets the first and the new-password box the
    // second.
    std::deque<QString> answers;
    int newAsked = 0;
    std::vector<QString> messages;
    std::vector<Icon> icons;
    int asked = 0;
};

// Position of the account in GetEntries(), the index that OnSelect() and LogIn() take; -1 when
// there is none. Callers that index the entries with the result must name an account the store
// has.
int IndexOf(const CLogInRules& rules, const QString& loginName)
{
    for (size_t i = 0; i < rules.GetEntries().size(); ++i)
        if (rules.GetEntries()[i].account->Name == loginName)
            return int(i);
    return -1;
}

// Sets the last logged user for a scope and puts the old one back. The setting is global and a
// successful log-in writes it, so a test that logs in needs the guard even when it starts from an
// empty name.
struct LastUserGuard
{
    // The old value is saved in the initialiser, before the body overwrites it.
    LastUserGuard(const QString& user) : saved(GetUserSettings().LastLoggedUser) { GetUserSettings().LastLoggedUser = user; }
    ~LastUserGuard() { GetUserSettings().LastLoggedUser = saved; }
    QString saved;
};

TEST(LogInRules, OpensOnTheLastUserAndFollowsTheSelection)
{
    ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
    // last is the setting before Open(), selected the login name expected after it. An unknown or
    // an empty name falls back to the first account, whose name is read from the store rather than
    // written here.
    struct Row
    {
        QString last;
        QString selected;
        bool passwordEnabled;
    } rows[] = {
        {QStringLiteral("route"), QStringLiteral("route"), true},
        {QStringLiteral("view"), QStringLiteral("view"), false},
        {QStringLiteral("nobody"), store.Store().GetAccounts().front()->Name, true},
        {QString(), store.Store().GetAccounts().front()->Name, true},
    };
    for (const Row& row : rows) {
        LastUserGuard last(row.last);
        FakePrompts prompts;
        CLogInRules rules(prompts);
        rules.Open();
        // An assertion, because the next line indexes the entries.
        ASSERT_EQ(rules.GetEntries().size(), store.Store().GetAccounts().size());
        EXPECT_EQ(rules.GetEntries()[size_t(rules.GetSelected())].account->Name, row.selected) << row.last.toStdString();
        EXPECT_EQ(rules.IsPasswordEnabled(), row.passwordEnabled) << row.last.toStdString();
    }
    // The guards of the loop are gone, so the opening selection depends on the setting outside the
    // test; the checks below rest only on the explicit selections.
    FakePrompts prompts;
    CLogInRules rules(prompts);
    rules.Open();
    // False means the typed password may stay: admin's edit remains enabled.
    EXPECT_FALSE(rules.OnSelect(IndexOf(rules, QStringLiteral("admin"))));
    EXPECT_TRUE(rules.IsPasswordEnabled());
    EXPECT_TRUE(rules.OnSelect(IndexOf(rules, QStringLiteral("view")))); // empties the edit
    EXPECT_FALSE(rules.IsPasswordEnabled());
}

TEST(LogInRules, LogInOutcomes)
{
    const QString strong = QStringLiteral("correct-horse");
    struct Row
    {
        const char* what;
        bool accountsOn;
        QString login;
        QString password;
        // False passes a text other than the entry's full name to LogIn(). Even with the right
        // password this ends in an error message and no user.
        bool listTextMatches;
        // Answers for the forced change of the initial password; an empty list cancels at the
        // first question.
        std::deque<QString> newPasswords;
        // CloseOk says only that the dialog closes, not that somebody is logged in: the row with
        // the differing list text closes without a user.
        CLogInRules::Result result;
        bool loggedIn;
        // Number of boxes shown. A cancelled change shows none, while each refused new password
        // adds one: short, then the initial one, then a good one makes two.
        int messages;
    } rows[] = {
        {"view without password", true, QStringLiteral("view"), QString(), true, {}, CLogInRules::Result::CloseOk, true, 0},
        {"right password", true, QStringLiteral("route"), strong, true, {}, CLogInRules::Result::CloseOk, true, 0},
        {"wrong password", true, QStringLiteral("route"), QStringLiteral("nope"), true, {}, CLogInRules::Result::StayOpen, false, 1},
        {"empty password", true, QStringLiteral("route"), QString(), true, {}, CLogInRules::Result::StayOpen, false, 1},
        {"accounts off", false, QStringLiteral("route"), strong, true, {}, CLogInRules::Result::StayOpen, false, 1},
        {"list text differs", true, QStringLiteral("route"), strong, false, {}, CLogInRules::Result::CloseOk, false, 1},
        // The initial password takes a new one: a short and the initial one are
        // refused with a warning each before a good one is taken.
        {"initial password changed", true, QStringLiteral("admin"), kInitial, true,
         {QStringLiteral("short"), kInitial, strong}, CLogInRules::Result::CloseOk, true, 2},
        {"initial password, change cancelled", true, QStringLiteral("admin"), kInitial, true, {},
         CLogInRules::Result::StayOpen, false, 0},
        // Blanks alone are no password, however many.
        {"blank new password refused", true, QStringLiteral("admin"), kInitial, true,
         {QStringLiteral("        "), QStringLiteral(" \t        "), strong}, CLogInRules::Result::CloseOk, true, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
        // Starts empty, so that a failed log-in can be seen to leave the setting alone.
        LastUserGuard last{QString()};
        // Only route gets a known password; admin keeps the initial one, which sends its rows
        // through the forced change.
        ASSERT_TRUE(store.Store().SetPassword(*store.Store().Find(QStringLiteral("route")), strong));
        // Comes after the password is set, so the row with the accounts off fails for that reason
        // alone and not for a wrong password.
        store.Store().SetAccountsEnabled(row.accountsOn ? 1 : 0);
        FakePrompts prompts;
        prompts.answers = row.newPasswords;
        CLogInRules rules(prompts);
        rules.Open();
        const int index = IndexOf(rules, row.login);
        rules.OnSelect(index);
        const QString listText = row.listTextMatches ? rules.GetEntries()[size_t(index)].fullName : QStringLiteral("x");
        EXPECT_EQ(rules.LogIn(row.password, listText, index), row.result);
        const UserAccount* user = store.Store().GetCurrentUser();
        EXPECT_EQ(user != nullptr, row.loggedIn);
        if (row.loggedIn) {
            EXPECT_EQ(user->Name, row.login);
            EXPECT_EQ(GetUserSettings().LastLoggedUser, row.login);
            // Holds for admin's rows too: the log-in completes only once the initial password has
            // been replaced.
            EXPECT_FALSE(store.Store().MustChangePassword());
        } else {
            EXPECT_TRUE(GetUserSettings().LastLoggedUser.isEmpty());
        }
        EXPECT_EQ(int(prompts.messages.size()), row.messages);
        // No message may repeat the typed password. The empty one is left out because every string
        // contains the empty string.
        for (const QString& message : prompts.messages)
            EXPECT_FALSE(message.contains(row.password) && !row.password.isEmpty()) << message.toStdString();
        // Three scripted answers mark the rows in which the change succeeds. A new row with three
        // answers must therefore also end with strong.
        if (row.newPasswords.size() == 3) {
            // The new password counts from now on, the initial one no longer.
            EXPECT_TRUE(store.Store().CheckPassword(*store.Store().Find(row.login), strong));
            EXPECT_FALSE(store.Store().CheckPassword(*store.Store().Find(row.login), kInitial));
        }
    }
}

// The forced change of the initial password says why a password of blanks is
// refused, and the account keeps only the good one typed after it.
TEST(LogInRules, ABlankNewPasswordIsRefusedWithItsReason)
{
    const QString strong = QStringLiteral("correct-horse");
    ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
    LastUserGuard last{QString()};
    store.Store().SetAccountsEnabled(1);
    FakePrompts prompts;
    // Eight blanks satisfy the minimum length, so only the rule against blanks can refuse them.
    prompts.answers = {QStringLiteral("        "), strong};
    CLogInRules rules(prompts);
    rules.Open();
    const int index = IndexOf(rules, QStringLiteral("admin"));
    rules.OnSelect(index);
    EXPECT_EQ(rules.LogIn(kInitial, rules.GetEntries()[size_t(index)].fullName, index), CLogInRules::Result::CloseOk);
    // Comparing the whole list also shows that the good password brought no further message.
    EXPECT_EQ(prompts.messages, std::vector<QString>{QStringLiteral("The password must not be blank.")});
    EXPECT_EQ(prompts.icons, std::vector<IAccountPrompts::Icon>{IAccountPrompts::Icon::Warning});
    const UserAccount* admin = store.Store().Find(QStringLiteral("admin"));
    EXPECT_FALSE(store.Store().CheckPassword(*admin, QStringLiteral("        ")));
    EXPECT_TRUE(store.Store().CheckPassword(*admin, strong));
}

// With no entry to select, LogIn() gets whatever GetSelected() gives for an empty list; it must
// report the error and close rather than keep open a dialog in which nothing can be chosen.
TEST(LogInRules, StoreWithoutAccountsClosesWithTheSelectionError)
{
    ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
    store.Store().DeleteAllAccounts();
    // Set after the deletion, so that the attempt is not turned away because the accounts are off.
    store.Store().SetAccountsEnabled(1);
    FakePrompts prompts;
    CLogInRules rules(prompts);
    rules.Open();
    EXPECT_TRUE(rules.GetEntries().empty());
    EXPECT_EQ(rules.LogIn(QString(), QString(), rules.GetSelected()), CLogInRules::Result::CloseOk);
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0], QStringLiteral("#Log in failed error #noSelPtr"));
    EXPECT_EQ(store.Store().GetCurrentUser(), nullptr);
}

// Each row is one OK in the accounts dialog: the state before it, the box and the edits, the
// scripted answers, and the state after it. In the refused rows the accounts switch and admin's
// password stay as they were.
TEST(UserAccountsRules, OkRules)
{
    const QString strong = QStringLiteral("correct-horse");
    const QString other = QStringLiteral("battery-staple");
    struct Row
    {
        const char* what;
        bool startOn;
        QString loggedIn;
        bool boxOn;
        // One text per account edit, admin's first. An empty text leaves that password unchanged:
        // {{}, other, {}} changes the second account only.
        std::vector<QString> typed;
        std::deque<QString> answers; // admin's password, then a new one
        // What Apply() returns, which is not the same as the accounts being on. When admin's
        // password is right but the new one is cancelled, Apply() returns true and the accounts
        // stay off; a wrong admin password returns false.
        bool accepted;
        bool endOn;
        // Empty for nobody. Switching on without a user logs admin in, a user already logged in
        // stays, and switching off logs the user out.
        QString endUser;
        QString adminPassword; // what admin's password is afterwards
    } rows[] = {
        // First switch-on with empty edits: admin's (initial) password is asked,
        // then a new one, and admin is logged in.
        {"first switch-on", false, QString(), true, {{}, {}, {}}, {kInitial, strong}, true, true,
         QStringLiteral("admin"), strong},
        {"first switch-on, wrong admin password", false, QString(), true, {{}, {}, {}}, {QStringLiteral("guess")},
         false, false, QString(), kInitial},
        {"first switch-on, change refused", false, QString(), true, {{}, {}, {}}, {kInitial}, true, false, QString(),
         kInitial},
        {"switch-on with a new admin password", false, QString(), true, {strong, {}, {}}, {}, true, true,
         QStringLiteral("admin"), strong},
        {"three characters, box on", false, QString(), true, {QStringLiteral("abc"), {}, {}}, {}, false, false,
         QString(), kInitial},
        // Typed before unticking: still held to the minimum.
        {"three characters, box off", true, QString(), false, {QStringLiteral("abc"), {}, {}}, {}, false, true,
         QString(), kInitial},
        {"initial password typed", false, QString(), true, {kInitial, {}, {}}, {}, false, false, QString(), kInitial},
        {"blanks only", true, QString(), false, {QStringLiteral("        "), {}, {}}, {}, false, true, QString(),
         kInitial},
        {"good password, box off", true, QString(), false, {other, {}, {}}, {}, true, false, QString(), other},
        {"unticking logs route out", true, QStringLiteral("route"), false, {{}, {}, {}}, {}, true, false, QString(),
         kInitial},
        {"on with a user stays with that user", true, QStringLiteral("route"), true, {{}, other, {}}, {}, true, true,
         QStringLiteral("route"), kInitial},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ScopedAccountStore store(row.startOn ? ScopedAccountStore::Mode::AccountsOn
                                             : ScopedAccountStore::Mode::AccountsOff);
        LastUserGuard last{QString()};
        if (!row.loggedIn.isEmpty()) {
            // The accounts are on for the log-in itself and then go back to the row's starting
            // state, before the rules are built.
            store.Store().SetAccountsEnabled(1);
            ASSERT_TRUE(store.LogIn(row.loggedIn));
            store.Store().SetAccountsEnabled(row.startOn ? 1 : 0);
        }
        FakePrompts prompts;
        prompts.answers = row.answers;
        CUserAccountsRules rules(prompts);
        // Ties index 0 to admin, on which the typed lists of the rows rely.
        EXPECT_EQ(rules.FullName(0), store.Store().Find(QStringLiteral("admin"))->FullName);
        EXPECT_EQ(rules.Apply(row.boxOn, row.typed), row.accepted);
        EXPECT_EQ(store.Store().GetAccountsEnabled() != 0, row.endOn);
        const UserAccount* user = store.Store().GetCurrentUser();
        EXPECT_EQ(user ? user->Name : QString(), row.endUser);
        EXPECT_TRUE(store.Store().CheckPassword(*store.Store().Find(QStringLiteral("admin")), row.adminPassword));
        if (row.endUser == QStringLiteral("admin") && row.accepted) {
            // An assertion, because back() on an empty vector is undefined.
            ASSERT_FALSE(prompts.messages.empty());
            EXPECT_EQ(prompts.messages.back(), QStringLiteral("You are logged as admin"));
            EXPECT_EQ(GetUserSettings().LastLoggedUser, QStringLiteral("admin"));
        }
        // With the accounts off nobody is logged in, yet the right to the accounts must still be
        // granted.
        if (!row.endOn) {
            EXPECT_TRUE(HasWriteRight(RIGHT_ACCNT));
        }
        // Checks all three passwords in every row, since they can come from the edits as well as
        // from the prompts.
        for (const QString& message : prompts.messages)
            for (const QString& secret : {strong, other, kInitial})
                EXPECT_FALSE(message.contains(secret)) << message.toStdString();
    }
}

// The refusal names the length the rule asks, so a password the message calls
// long enough is never refused.
TEST(UserAccountsRules, PasswordLengthRuleAndItsMessageAgree)
{
    const QString expected =
        QStringLiteral("All accounts must have a password of at least 8 characters, other than the initial password");
    // Three and five characters are refused; exactly eight, the length the message names, is
    // accepted.
    const struct
    {
        QString typed;
        bool accepted;
    } rows[] = {
        {QStringLiteral("abc"), false},
        {QStringLiteral("abcde"), false},
        {QStringLiteral("abcdefgh"), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.typed.toStdString());
        ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
        LastUserGuard last{QString()};
        FakePrompts prompts;
        CUserAccountsRules rules(prompts);
        // The box is off so that an accepted password logs nobody in and shows no box; with it on,
        // admin's log-in message would break the check for no messages.
        EXPECT_EQ(rules.Apply(false, {row.typed, {}, {}}), row.accepted);
        const UserAccount* admin = store.Store().Find(QStringLiteral("admin"));
        EXPECT_TRUE(store.Store().CheckPassword(*admin, row.accepted ? row.typed : kInitial));
        if (row.accepted) {
            EXPECT_TRUE(prompts.messages.empty());
        } else {
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_EQ(prompts.messages.front(), expected);
            EXPECT_EQ(prompts.icons.front(), IAccountPrompts::Icon::Warning);
        }
    }
}

TEST(AccountDialogs, WidgetsHideTheirPasswordsAndRender)
{
    ScopedAccountStore store(ScopedAccountStore::Mode::AccountsOn);
    // view logs in without a password, so the dialog opens with its password edit disabled;
    // choosing the first account then has to enable it.
    LastUserGuard last(QStringLiteral("view"));
    SetUpIconTheme();
    LogInDlg logIn;
    EXPECT_EQ(logIn.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(logIn.PasswordEdit()->isEnabled());
    logIn.AccountList()->setCurrentIndex(0);
    EXPECT_TRUE(logIn.PasswordEdit()->isEnabled());
    // The dialog is never shown, so it is given its size here, before the picture takes its
    // dimensions from it.
    logIn.adjustSize();
    QImage picture(logIn.size(), QImage::Format_ARGB32_Premultiplied);
    logIn.render(&picture);
    EXPECT_TRUE(picture.save(QStringLiteral("login_dialog.png")));

    UserAccountsDlg accounts;
    EXPECT_TRUE(accounts.AccountsBox()->isChecked());
    for (int i = 0; i < CUserAccountsRules::kAccountCount; ++i) {
        EXPECT_EQ(accounts.PasswordEdit(i)->echoMode(), QLineEdit::Password);
        // The edits open empty although the accounts have passwords: nothing stored is shown, and
        // an untouched edit changes nothing on OK.
        EXPECT_TRUE(accounts.PasswordEdit(i)->text().isEmpty());
    }
    accounts.AccountsBox()->setChecked(false);
    EXPECT_FALSE(accounts.PasswordEdit(0)->isEnabled());
    // Ticked again so that the picture shows the dialog with the accounts on.
    accounts.AccountsBox()->setChecked(true);
    accounts.adjustSize();
    QImage picture2(accounts.size(), QImage::Format_ARGB32_Premultiplied);
    accounts.render(&picture2);
    EXPECT_TRUE(picture2.save(QStringLiteral("accounts_dialog.png")));
}

} // namespace
