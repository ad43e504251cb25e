/*
 * Writes small language files into a test folder and checks how they are listed, how the language
 * dialog offers them and what it stores. The fixture builds the files and a saved settings file
 * before each of its tests; the tests then drive a real dialog with clicks and keys and read back
 * the language setting or the settings file. List rows and dialog entries share one index, which
 * the helpers rely on. The last test works without the fixture and checks the choice of the
 * opening row on entries made by hand.
 */
#include "app/IntroDlg.h"

#include "AppTestFolders.h"

#include "common/DataPaths.h"
#include "platform/Profile.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

#include <algorithm>

namespace {

// Writes UTF-16 with the low byte first, after the matching byte order mark FF FE. For example "Č"
// (U+010C) becomes the bytes 0C 01. A failed open is reported and ends just this helper, not the
// test that called it.
void WriteLng(const QString& path, const QString& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray bytes("\xFF\xFE", 2);
    for (QChar c : content) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    f.write(bytes);
}

// A file that can't be opened gives the same empty result as an empty file, so a comparison of two
// results needs at least one that is known to hold something.
QByteArray FileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Joins both halves of the setting so that one comparison covers them, as in "English|eng.lng".
QString Language()
{
    const CStringPair language = GetLanguageSetting();
    return language.first + "|" + language.second;
}

class IntroDlgTest : public ::testing::Test
{
protected:
    // The folders must be made first, because every path below hangs on the language folder asked
    // for next. The files cover a plain name, a name beyond ASCII, no name and an empty name.
    void SetUp() override
    {
        ASSERT_TRUE(folders.Make(false, false));
        lng = GetLngFolder();
        WriteLng(lng + "/eng.lng", "[strGSettings]\r\nThisLang=English\r\n[Common]\r\nOK=OK\r\n");
        WriteLng(lng + "/cz.lng", "[strGSettings]\r\nThisLang=Čeština\r\n");
        // No name of its own: listed under its whole base name, whose last letters
        // also occur in ".lng".
        WriteLng(lng + "/polishng.lng", "[Common]\r\nOK=OK\r\n");
        // The key is there but its value is empty; the list is expected to show "blank", as for a
        // file without the key.
        WriteLng(lng + "/blank.lng", "[strGSettings]\r\nThisLang=\r\n");
        // This file and the folder made next must stay out of the list: one has the wrong ending,
        // the other has the right ending but is no file.
        WriteLng(lng + "/readme.txt", "[strGSettings]\r\nThisLang=Not a language\r\n");
        ASSERT_TRUE(QDir().mkpath(lng + "/folder.lng"));
        // A first start: the settings file has just been made.
        ASSERT_TRUE(CreateUserSettingsIfMissing());
        GetUserSettings().Load();
        // The starting value that the cancelling tests compare with. It is saved too, so memory
        // and file agree before a dialog opens.
        SetLanguageSetting(CStringPair("English", "eng.lng"));
        ASSERT_TRUE(GetUserSettings().Save());
    }

    // Shows the dialog and selects the rows (in the order given).
    void Open(IntroDlg& dialog)
    {
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    }

    // Gives the index within the dialog's entries, which the tests use as the table row as well;
    // -1 if the file isn't listed.
    int RowOf(const IntroDlg& dialog, const QString& file)
    {
        const auto& entries = dialog.Entries();
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const LanguageEntry& e) { return e.fileName == file; });
        return it == entries.end() ? -1 : static_cast<int>(it - entries.begin());
    }

    // Adds the row to the selection without clearing it, so two calls leave two rows selected.
    void Select(IntroDlg& dialog, int row)
    {
        QTableWidget* list = dialog.List();
        list->selectionModel()->select(list->model()->index(row, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    apptest::TestFolders folders;
    QString lng;
};

} // namespace

TEST_F(IntroDlgTest, ListsEveryLanguageFileByItsOwnNameOrItsBaseName)
{
    // Sorted by file name here, so the test doesn't depend on the order in which the function
    // returns the files.
    std::vector<LanguageEntry> entries = ListLanguageEntries(lng);
    std::sort(entries.begin(), entries.end(),
              [](const LanguageEntry& a, const LanguageEntry& b) { return a.fileName < b.fileName; });
    struct Row
    {
        const char* display;
        const char* file;
        const char* base;
    };
    const Row expected[] = {
        {"blank", "blank.lng", "blank"},
        {"Čeština", "cz.lng", "cz"},
        {"English", "eng.lng", "eng"},
        {"polishng", "polishng.lng", "polishng"},
    };
    // Must stop the test on a mismatch, since the loop indexes the expected rows by the number of
    // entries found.
    ASSERT_EQ(entries.size(), std::size(expected));
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].file);
        EXPECT_EQ(entries[i].displayName, QString::fromUtf8(expected[i].display));
        EXPECT_EQ(entries[i].fileName, expected[i].file);
        EXPECT_EQ(entries[i].baseName, expected[i].base);
    }
    // The folder with the language ending is empty itself, so listing it gives no entries.
    EXPECT_TRUE(ListLanguageEntries(lng + "/folder.lng").empty());
}

TEST_F(IntroDlgTest, OkStoresTheFirstSelectedRowAndSavesTheSettings)
{
    // A system language none of the files is for: nothing chosen at opening.
    IntroDlg dialog(nullptr, QString(), QLocale::c());
    Open(dialog);
    EXPECT_EQ(dialog.windowTitle(), "Language");
    QTableWidget* list = dialog.List();
    ASSERT_EQ(list->rowCount(), 4);
    EXPECT_FALSE(list->selectionModel()->hasSelection());
    EXPECT_FALSE(dialog.OkButton()->isEnabled());

    // Rows are looked up by file name because the test doesn't fix the order in which the dialog
    // lists them.
    const int cz = RowOf(dialog, "cz.lng");
    const int polish = RowOf(dialog, "polishng.lng");
    EXPECT_EQ(list->item(cz, 0)->text(), "Čeština");
    EXPECT_EQ(list->item(cz, 1)->text(), "cz.lng");
    ASSERT_NE(list->horizontalHeaderItem(0), nullptr);
    ASSERT_NE(list->horizontalHeaderItem(1), nullptr);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Lng");
    EXPECT_EQ(list->horizontalHeaderItem(1)->text(), "File");
    EXPECT_TRUE(list->horizontalHeader()->isHidden());
    // Two rows selected, the lower one first: the upper row is taken.
    Select(dialog, std::max(cz, polish));
    Select(dialog, std::min(cz, polish));
    EXPECT_TRUE(dialog.OkButton()->isEnabled());
    const LanguageEntry& first = dialog.Entries()[static_cast<size_t>(std::min(cz, polish))];

    // The picture is written just when the variable names a folder; a normal run skips this.
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        dialog.grab().save(QString::fromLocal8Bit(dir) + "/language_choice.png");

    QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Language(), first.displayName + "|" + first.fileName);
    // The settings file holds the choice now.
    SetLanguageSetting(CStringPair());
    // The pair in memory has just been emptied, so the choice found after loading must come from
    // the file.
    GetUserSettings().Load();
    EXPECT_EQ(Language(), first.displayName + "|" + first.fileName);
}

TEST_F(IntroDlgTest, DoubleClickChoosesAndEscapeChangesNothing)
{
    {
        // Read before the dialog is made, so a write while it is built or opened would show up as
        // well as one on Escape.
        const QByteArray before = FileBytes(GetCfgIniPath());
        IntroDlg dialog;
        Open(dialog);
        const int cz = RowOf(dialog, "cz.lng");
        Select(dialog, cz);
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
        EXPECT_EQ(Language(), "English|eng.lng");
        EXPECT_EQ(FileBytes(GetCfgIniPath()), before);
    }
    IntroDlg dialog;
    Open(dialog);
    QTableWidget* list = dialog.List();
    const int cz = RowOf(dialog, "cz.lng");
    // The rectangle is in coordinates of the viewport, which is why the clicks go there and not to
    // the table.
    const QPoint at = list->visualItemRect(list->item(cz, 1)).center();
    // A single click on the same cell comes before the double click, as it would from a real
    // mouse.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(Language(), "Čeština|cz.lng");
}

TEST_F(IntroDlgTest, FolderWithoutLanguageFilesEndsAtOnce)
{
    // The text file and the folder stay behind, so the language folder isn't empty and still
    // offers no language.
    for (const char* name : {"eng.lng", "cz.lng", "polishng.lng", "blank.lng"})
        ASSERT_TRUE(QFile::remove(lng + "/" + name));
    IntroDlg dialog;
    // Returns without an event loop and without showing.
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Language(), "English|eng.lng");
}

TEST(IntroDlgChoice, OpensOnTheSystemsLanguageOrTheOnlyOne)
{
    // Builds an entry from a base name: "cz" gives the file name "cz.lng" and the base name "cz".
    const auto entry = [](const char* file, const char* shown) {
        const QString name = QString::fromUtf8(file);
        return LanguageEntry{QString::fromUtf8(shown), name + ".lng", name};
    };
    // The order matters, as the expected results are indexes into it: cz 0, eng 1, polishng 2, deu
    // 3.
    const std::vector<LanguageEntry> four = {entry("cz", "\u010Ce\u0161tina"), entry("eng", "English"),
                                             entry("polishng", "polishng"), entry("deu", "deu")};
    struct Row
    {
        const char* what;
        std::vector<LanguageEntry> entries;
        QLocale system;
        // The expected index, or -1 for no row. With several files the system language has to
        // match one; a single file is taken whatever the language, so English alone gives 0 on a
        // Japanese system.
        int row;
    } rows[] = {
        {"English by its three-letter code", four, QLocale(QLocale::English, QLocale::UnitedKingdom), 1},
        {"Czech by its own name, any letter case", four, QLocale(QLocale::Czech), 0},
        {"German by its code", four, QLocale(QLocale::German, QLocale::Austria), 3},
        {"a language no file is for", four, QLocale(QLocale::French), -1},
        {"the C locale", four, QLocale::c(), -1},
        {"the only file, another language", {entry("eng", "English")}, QLocale(QLocale::Japanese), 0},
        {"the only file, the C locale", {entry("eng", "English")}, QLocale::c(), 0},
        {"two-letter code", {entry("fr", "fr"), entry("de", "de")}, QLocale(QLocale::German), 1},
        {"English by its name", {entry("fr", "fr"), entry("en1", "english")}, QLocale(QLocale::English), 1},
        {"no file", {}, QLocale(QLocale::English), -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(PreselectedLanguage(row.entries, row.system), row.row);
    }
}
