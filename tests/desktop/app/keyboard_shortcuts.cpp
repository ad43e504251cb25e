/*
 * Checks the shortcut table, its store and the dialog that edits it. A combination is first
 * checked, then assigned to a command or removed; saving writes the table to the settings store
 * and loading filters what it finds there. The fixture gives each test its own folders, and the
 * store lies below them. The dialog works on the table object handed to it, so the tests press
 * keys and buttons and then ask that object for the outcome.
 */
#include "app/KeyboardCustomizeDlg.h"
#include "app/AppLook.h"
#include "app/KeyboardShortcuts.h"

#include "AppTestFolders.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <functional>

#include <sys/stat.h>

namespace {

// Takes the first combination of the parsed text. The portable form keeps names such as "Ctrl" the
// same on each platform and in each language.
QKeyCombination Keys(const char* text)
{
    return QKeySequence::fromString(QString::fromLatin1(text), QKeySequence::PortableText)[0];
}

// The store of one test, in a file of the test's own.
class KeyboardTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folders.Make(false, false)); }
    apptest::TestFolders folders;
};

} // namespace

TEST_F(KeyboardTest, NewKeysAreCheckedAgainstCopyPasteAndTheTable)
{
    // Nothing is loaded here: the new object already holds Ctrl+E for Properties, which the
    // "taken" cases rely on.
    CKeyboardShortcuts shortcuts;
    const QString properties = CKeyboardShortcuts::CommandText(RibbonCmd::Properties);
    EXPECT_NE(properties, "????");
    struct Case
    {
        const char* title;
        // Empty when no key was pressed; Assign is then skipped, as it needs a combination.
        std::optional<QKeyCombination> keys;
        bool label;
        QString assignedTo;
        bool canAssign;
    };
    const Case cases[] = {
        {"nothing pressed", std::nullopt, false, "", false},
        {"a modifier alone", QKeyCombination(Qt::ControlModifier, Qt::Key_unknown), false, "", false},
        {"copy", Keys("Ctrl+C"), true, "System shortcut!", false},
        {"paste", Keys("Ctrl+V"), true, "System shortcut!", false},
        {"copy with shift", Keys("Ctrl+Shift+C"), true, "---", true},
        {"paste with alt", Keys("Ctrl+Alt+V"), true, "---", true},
        {"taken", Keys("Ctrl+E"), true, properties, false},
        {"taken, other modifiers", Keys("Ctrl+Shift+E"), true, "---", true},
        {"free", Keys("Ctrl+K"), true, "---", true},
    };
    // The cases share one table, and each accepted one is assigned to Help on the way. A
    // combination listed twice would therefore be taken the second time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        const CKeyboardShortcuts::KeyCheck check = shortcuts.Check(c.keys);
        EXPECT_EQ(check.labelShown, c.label);
        EXPECT_EQ(check.assignedTo, c.assignedTo);
        EXPECT_EQ(check.canAssign, c.canAssign);
        if (c.keys) {
            // Assign has to reach the same verdict as Check: Ctrl+C is refused by both, Ctrl+K
            // accepted by both.
            EXPECT_EQ(shortcuts.Assign(*c.keys, RibbonCmd::Help), c.canAssign);
        }
    }
    // Assigned now: the combination names its command.
    EXPECT_EQ(shortcuts.Check(Keys("Ctrl+K")).assignedTo, CKeyboardShortcuts::CommandText(RibbonCmd::Help));
    // Copy with Shift was free, so its case left it assigned to Help.
    EXPECT_EQ(shortcuts.CommandOf(Keys("Ctrl+Shift+C")), RibbonCmd::Help);
}

TEST_F(KeyboardTest, ChangesSurviveInTheStoreAndResetGoesBackToTheBuiltInTable)
{
    const std::vector<AcceleratorEntry> defaults = CKeyboardShortcuts::Defaults();
    ASSERT_FALSE(defaults.empty());
    {
        CKeyboardShortcuts shortcuts;
        shortcuts.Load();
        EXPECT_EQ(shortcuts.GetTable(), defaults);
        EXPECT_TRUE(shortcuts.Assign(Keys("Ctrl+Shift+K"), RibbonCmd::About));
        EXPECT_TRUE(shortcuts.Remove(Keys("Ctrl+E"), RibbonCmd::Properties));
        // The pair went with the first call, so removing it again reports false.
        EXPECT_FALSE(shortcuts.Remove(Keys("Ctrl+E"), RibbonCmd::Properties));
        shortcuts.Save();
    }
    // A second object, so what it knows of the changes must have passed through the store.
    CKeyboardShortcuts loaded;
    loaded.Load();
    EXPECT_EQ(loaded.CommandOf(Keys("Ctrl+Shift+K")), RibbonCmd::About);
    EXPECT_FALSE(loaded.CommandOf(Keys("Ctrl+E")).has_value());
    // One entry was added and one removed, which leaves the count as it was.
    EXPECT_EQ(loaded.GetTable().size(), defaults.size());

    // A store edited by hand: copy, paste, doubles and broken entries are dropped.
    {
        // The inner scope matters: QSettings writes its pending changes at the latest when it is
        // destroyed, so the entries are in place before the next load.
        QSettings store(QStringLiteral("Velko"), QStringLiteral("PVX2014"));
        // Each entry is a command number, "=" and the keys. Traced in order: Ctrl+C is reserved,
        // 33315 gets Ctrl+L, the second Ctrl+L is a double, "x" is no number, two entries have no
        // keys, and 33314 gets F2. Two entries remain.
        store.setValue("Ribbon/Shortcuts", QStringList{"33315=Ctrl+C", "33315=Ctrl+L", "33314=Ctrl+L", "x=Ctrl+M",
                                                       "33314", "33314=", "33314=F2"});
    }
    loaded.Load();
    EXPECT_EQ(loaded.GetTable(), (std::vector<AcceleratorEntry>{{Keys("Ctrl+L"), RibbonCmd::About},
                                                                {Keys("F2"), RibbonCmd::Help}}));

    // Removing every key is kept as such.
    for (const AcceleratorEntry& entry : std::vector<AcceleratorEntry>(loaded.GetTable()))
        loaded.Remove(entry.keys, entry.id);
    // Saved while empty. The reset that follows fills the memory with the built-in table again, so
    // the empty table found after loading must come from the store.
    loaded.Save();
    loaded.ResetAll();
    loaded.Load();
    EXPECT_TRUE(loaded.GetTable().empty());

    loaded.ResetAll();
    EXPECT_EQ(loaded.GetTable(), defaults);
    // Saving the built-in table leaves no entry at all, which sets "default" apart from "empty" in
    // the store.
    loaded.Save();
    EXPECT_FALSE(QSettings(QStringLiteral("Velko"), QStringLiteral("PVX2014")).contains("Ribbon/Shortcuts"));
}

// The settings file and its folders are the user's alone, whatever the umask,
// whichever of its writers makes them.
TEST_F(KeyboardTest, TheStoreIsTheOwnersAloneUnderUmask022)
{
    // Masks off the file type and keeps the permission bits. A failed stat gives 010000, one above
    // the highest masked value, so a missing path can't pass for a right mode.
    const auto modeOf = [](const QString& path) {
        struct stat st {};
        return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? unsigned(st.st_mode & 07777) : 07777u + 1;
    };
    // Under 022 plain defaults would give 0755 for folders and 0644 for files, so 0700 and 0600
    // must come from the writer itself. The mask belongs to the whole process and is put back at
    // the end.
    const mode_t before = ::umask(022);
    const QString file = QSettings(QStringLiteral("Velko"), QStringLiteral("PVX2014")).fileName();
    const struct Writer
    {
        const char* name;
        std::function<void()> write;
    } writers[] = {
        {"shortcuts",
         [] {
             CKeyboardShortcuts shortcuts;
             // Changes the table first, because the built-in one is stored as no entry.
             shortcuts.Assign(Keys("Ctrl+Shift+K"), RibbonCmd::About);
             shortcuts.Save();
         }},
        {"look", [] { WriteApplicationLook(ReadApplicationLook()); }},
    };
    for (const Writer& w : writers) {
        SCOPED_TRACE(w.name);
        // Removed before each writer, so that each has to make the folders and the file itself and
        // can't inherit the modes set by the one before.
        QDir(folders.root + "/config").removeRecursively();
        w.write();
        EXPECT_EQ(modeOf(folders.root + "/config"), 0700u);
        EXPECT_EQ(modeOf(folders.root + "/config/Velko"), 0700u);
        EXPECT_EQ(file, folders.root + "/config/Velko/PVX2014.conf");
        EXPECT_EQ(modeOf(file), 0600u);
    }
    ::umask(before);
}

TEST_F(KeyboardTest, DialogAssignsRemovesAndResets)
{
    CKeyboardShortcuts shortcuts;
    CRibbonKeyboardCustomizeDlg dialog(shortcuts);
    int questions = 0;
    bool answer = false;
    // Stands in for the message box and reads the answer by reference, so the test can switch from
    // No to Yes later.
    dialog.SetQuestion([&](QWidget*, const QString& text, const QString&) {
        ++questions;
        EXPECT_EQ(text, "Use default shortcuts?");
        return answer;
    });
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Shortcuts Setting");
    EXPECT_EQ(dialog.View()->itemText(0), "Default view");
    EXPECT_EQ(dialog.View()->count(), 1);
    ASSERT_EQ(dialog.Categories()->count(), 7);

    // The Tools tab and its Shortcuts command.
    const auto categories = CKeyboardShortcuts::Categories();
    // Finds the command by its id, so the test survives a new order of tabs or commands. The outer
    // loop ends once a row is found.
    int tools = -1, row = -1;
    for (size_t c = 0; c < categories.size() && row < 0; ++c)
        for (size_t r = 0; r < categories[c].commands.size(); ++r)
            if (categories[c].commands[r].id == RibbonCmd::Shortcuts) {
                tools = static_cast<int>(c);
                row = static_cast<int>(r);
            }
    ASSERT_GE(row, 0);
    dialog.Categories()->setCurrentIndex(tools);
    dialog.Commands()->setCurrentRow(row);
    EXPECT_EQ(dialog.Commands()->currentItem()->text(), "Shortcuts");
    EXPECT_EQ(dialog.CurrentKeys()->count(), 0);
    EXPECT_FALSE(dialog.AssignedToLabel()->isVisible());
    EXPECT_FALSE(dialog.AssignButton()->isEnabled());

    dialog.NewKey()->setFocus();
    // Three presses go through the three verdicts: reserved, taken by another command, free. Each
    // press replaces the one before.
    QTest::keyClick(dialog.NewKey(), Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(dialog.AssignedTo()->text(), "System shortcut!");
    EXPECT_TRUE(dialog.AssignedToLabel()->isVisible());
    EXPECT_FALSE(dialog.AssignButton()->isEnabled());
    QTest::keyClick(dialog.NewKey(), Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(dialog.AssignedTo()->text(), CKeyboardShortcuts::CommandText(RibbonCmd::Properties));
    EXPECT_FALSE(dialog.AssignButton()->isEnabled());
    QTest::keyClick(dialog.NewKey(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(dialog.AssignedTo()->text(), "---");
    // Must hold before going on, since a click on a disabled button does nothing.
    ASSERT_TRUE(dialog.AssignButton()->isEnabled());

    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(dir) + "/keyboard_dialog.png");

    QTest::mouseClick(dialog.AssignButton(), Qt::LeftButton);
    EXPECT_EQ(shortcuts.CommandOf(Keys("Ctrl+Shift+C")), RibbonCmd::Shortcuts);
    ASSERT_EQ(dialog.CurrentKeys()->count(), 1);
    EXPECT_TRUE(dialog.NewKey()->text().isEmpty());
    EXPECT_FALSE(dialog.AssignButton()->isEnabled());

    // Escape clears the field.
    QTest::keyClick(dialog.NewKey(), Qt::Key_K, Qt::ControlModifier);
    EXPECT_TRUE(dialog.AssignButton()->isEnabled());
    QTest::keyClick(dialog.NewKey(), Qt::Key_Escape);
    EXPECT_TRUE(dialog.NewKey()->text().isEmpty());
    EXPECT_FALSE(dialog.AssignedToLabel()->isVisible());
    // An Escape that reached the dialog would close it, so the field has to keep the key for
    // itself.
    EXPECT_TRUE(dialog.isVisible());

    // No key is picked in the list first; the one just assigned is the one that goes.
    QTest::mouseClick(dialog.RemoveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.CurrentKeys()->count(), 0);
    EXPECT_FALSE(shortcuts.CommandOf(Keys("Ctrl+Shift+C")).has_value());

    // Assigned on the table directly, past the dialog, to have a change that a reset would undo.
    shortcuts.Assign(Keys("Ctrl+Shift+C"), RibbonCmd::Shortcuts);
    QTest::mouseClick(dialog.ResetButton(), Qt::LeftButton); // answered No
    EXPECT_EQ(shortcuts.CommandOf(Keys("Ctrl+Shift+C")), RibbonCmd::Shortcuts);
    answer = true;
    QTest::mouseClick(dialog.ResetButton(), Qt::LeftButton);
    // Both clicks asked, but the table went back to the default after the Yes alone.
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(shortcuts.IsDefault());
}
