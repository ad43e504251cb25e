// The real program with real Access files and what a user types: the old
// database's path typed into "Import PVX2011 MDB" imports it, an empty or
// missing path is said and the dialog stays; the bearing library's "Import from
// service MDB" of a file that is no Access file says which file and why in its
// first box.
#include "ModalSteps.h"
#include "RealProgramKit.h"

#include "common/DataPaths.h"
#include "db/DbRegistry.h"
#include "db_admin/DbAdminTexts.h"
#include "dbwindow/DbCommands.h"
#include "app/MainFrameCommands.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"
#include "support/Jet4Fixture.h"
#include "tree/BearingDialogs.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

#include <cstring>

namespace {

using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::PictureOverFrame;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::TypeInto;

// ModalSteps gets these tests to tell which dialog is up. The first two look for a button by
// object name, which does not depend on the shown language; the third compares the window title.
bool IsOpenDialog(QWidget* modal) { return modal->findChild<QPushButton*>(QStringLiteral("importMdb")) != nullptr; }
bool IsImportDialog(QWidget* modal) { return modal->findChild<QPushButton*>(QStringLiteral("browseDatabase")) != nullptr; }
bool IsNewDbDialog(QWidget* modal) { return modal->windowTitle() == g_strNewDbSQLiteDlg.Title; }

// Clicks the button with the accept role, whatever its caption. The dialog must contain a
// QDialogButtonBox, as the result of the search is used directly.
void ClickOk(QWidget* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    for (QAbstractButton* button : buttons->buttons())
        if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole)
            QTest::mouseClick(button, Qt::LeftButton);
}

// Copies the value's bytes as they lie in memory to offset at, which need not be aligned. The
// array must already be long enough, because nothing here makes it grow.
void Put(QByteArray& b, int at, const void* v, int size) { std::memcpy(b.data() + at, v, std::size_t(size)); }

// A plant of one point with one cell of two measured values, as a real JET4 file.
QString WriteOldPlant(const QString& path)
{
    jet4::Table tree{QStringLiteral("TreeTable"), jet4::layout::TreeTable(), {}, {}};
    const QVariant none;
    tree.rows.push_back({1, 0, 10, QStringLiteral("Works 7"), 0, 0, 0, 0, 0.0, QByteArray(42, '\0'), none, none, none,
                         none, none});
    tree.rows.push_back({2, 1, 20, QStringLiteral("Fan DE"), 0x20, 0, 0, 0, 0.0, QByteArray(42, '\0'), none, none,
                         none, none, none});
    // Filled with zeros, so the unit at offset 6 is the only thing set in the header.
    QByteArray header(278, '\0');
    const int unit = 6; // m/s
    Put(header, 6, &unit, 4);
    // Two records of 32 bytes: seven 16-bit numbers for the date in bytes 0 to 13, the double in
    // bytes 14 to 21, the rest zero. The second record starts at 32, so its value 3.5 lies in
    // bytes 46 to 53.
    QByteArray values(2 * 32, '\0');
    for (int i = 0; i < 2; ++i) {
        const std::uint16_t date[7] = {2011, 5, 6, 7, 8, std::uint16_t(9 + i), 0};
        const double value = 2.5 + i;
        Put(values, i * 32, date, 14);
        Put(values, i * 32 + 14, &value, 8);
    }
    jet4::Table cells{QStringLiteral("TreeBase"), jet4::layout::TreeBase(), {}, {}};
    // The size of the value block, 2 * 32 = 64, is stored next to the block itself, so both must
    // change together.
    cells.rows.push_back({1, 2, 1, 10, 0, QStringLiteral("Velocity"), 0, 8100, 0, header, QByteArray(72, '\0'),
                          int(values.size()), values});
    // The three last tables have no rows but are still written, so the file holds them as empty
    // tables. The caller takes an empty result as success.
    return jet4::WriteFile(path, {tree, cells, {QStringLiteral("StaticTable"), jet4::layout::StaticTable(), {}, {}},
                                  {QStringLiteral("DynamicData"), jet4::layout::DynamicData(), {}, {}},
                                  {QStringLiteral("BandData"), jet4::layout::BandData(), {}, {}}});
}

// The cells' names in a database file.
QStringList CellNames(const QString& path)
{
    // Stays empty when the file cannot be opened or the query fails, so either shows up in the
    // caller as a wrong list of names.
    QStringList names;
    sqlite3* db = nullptr;
    // Opened for reading only, which also keeps SQLite from creating the file when it is missing.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT Name FROM Tbl_Cell ORDER BY ID", -1, &stmt, nullptr) == SQLITE_OK)
            while (sqlite3_step(stmt) == SQLITE_ROW)
                names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
        // The statement has to be finalized before the connection is closed, or sqlite3_close
        // would refuse. After a failed prepare stmt is null and this does nothing.
        sqlite3_finalize(stmt);
    }
    // Also needed after a failed open, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return names;
}

// The open dialog's "Import PVX2011 MDB" up to its dialog, whose steps follow.
std::vector<ModalSteps::Step> ToImportDialog(std::vector<SeenBox>& warning)
{
    // The two steps shared by both import tests. The box goes into its own list, apart from the
    // boxes a test judges, and that list must live until the walk is over because it is filled
    // only then.
    return {{QStringLiteral("the open dialog"), IsOpenDialog,
             [](QWidget* dialog) {
                 QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("importMdb")), Qt::LeftButton);
             }},
            {QStringLiteral("the import warning"), IsBox, Note(warning)}};
}

TEST(RealAccessImport, TypedDatabasePathImports)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString old = GetDataFolder() + QStringLiteral("/Works 7.mdb");
    // An empty string means the fixture file was written; otherwise the text shows up in the
    // failure.
    ASSERT_EQ(WriteOldPlant(old), QString());
    std::vector<SeenBox> warning;
    std::vector<SeenBox> boxes;
    bool backInTheList = false;
    std::vector<ModalSteps::Step> steps = ToImportDialog(warning);
    // The steps follow the order in which the dialogs appear. The new database dialog is accepted
    // with Return and nothing typed, so the proposed name and place are what the checks below rely
    // on.
    steps.insert(steps.end(), {
        {QStringLiteral("the import dialog"), IsImportDialog,
         [&](QWidget* dialog) {
             // The path is typed into the field; the browse button and its file dialog are not
             // used.
             TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("database")), old);
             ClickOk(dialog);
         }},
        {QStringLiteral("the new database dialog"), IsNewDbDialog,
         [](QWidget* dialog) { QTest::keyClick(dialog->findChild<QLineEdit*>(), Qt::Key_Return); }},
        {QStringLiteral("a box"), IsBox, Note(boxes), false, true},
        {QStringLiteral("the open dialog again"), IsOpenDialog,
         [&](QWidget* dialog) {
             // Set only if the walk really gets back to the open dialog, which Escape then closes.
             backInTheList = true;
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
    });
    // The walk has to exist before the ribbon button is clicked, as the click leads to modal
    // dialogs that only the walk can answer.
    ModalSteps walk(std::move(steps));
    ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kOpen));
    // The generous minute covers the whole import; on a timeout the message names the step that
    // was still waited for.
    ASSERT_TRUE(WaitUntil([&] { return walk.Finished(); }, 60000)) << "waiting for " << walk.Waiting().toStdString();
    EXPECT_TRUE(walk.unexpected.isEmpty()) << walk.unexpected.join(" | ").toStdString();
    EXPECT_TRUE(backInTheList);
    // No box is expected after the warning. Each one that came is reported with its text, which
    // tells more than a count.
    for (const SeenBox& box : boxes)
        ADD_FAILURE() << "box: " << box.text.toStdString();
    ASSERT_NE(FindRegisteredDb(g_strNewDbSQLiteDlg.DefDbName), nullptr) << "no new database registered";
    // Where the new database dialog proposed it.
    const QString file = GetDbFolder() + QStringLiteral("/New_Tree.wqd");
    ASSERT_TRUE(QFileInfo::exists(file)) << file.toStdString();
    // Read straight from the new file, without the program: exactly the one cell that
    // WriteOldPlant put into the old database.
    EXPECT_EQ(CellNames(file), QStringList{QStringLiteral("Velocity")});
}

// An empty field and a path to no file: a box says so, the dialog stays open
// with the text, nothing is imported.
class RealAccessImportSizes : public testing::TestWithParam<QSize>
{
};

TEST_P(RealAccessImportSizes, EmptyOrMissingDatabasePathIsSaid)
{
    RealProgram program;
    ASSERT_TRUE(program.Start(GetParam()));
    // Used as the ending of picture names, for example import_mdb_no_path_1366x768, so runs with
    // different frame sizes keep their pictures apart.
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    // This file is never created; only its path is typed.
    const QString missing = GetDataFolder() + QStringLiteral("/Works 8.mdb");
    // Taken before the refusals, to show at the end that nothing was added to the registry.
    const size_t registered = GetRegisteredDbs().size();
    std::vector<SeenBox> warning;
    std::vector<SeenBox> boxes;
    QStringList keptTexts;
    bool backInTheList = false;
    // Builds the step for one refusal box. The picture name is captured by value, because the
    // argument is gone by the time the step runs; the rest refers to locals of the test, which
    // outlive the walk.
    const auto refusal = [&](const QString& picture) {
        return [&, picture](QWidget* modal) {
            // The picture comes first, while the box is certain to be still on the screen.
            PictureOverFrame(program.Frame(), picture + size);
            Note(boxes)(modal);
        };
    };
    std::vector<ModalSteps::Step> steps = ToImportDialog(warning);
    steps.insert(steps.end(), {
        {QStringLiteral("the import dialog, empty"), IsImportDialog, [](QWidget* dialog) { ClickOk(dialog); }},
        {QStringLiteral("the refusal of no path"), IsBox, refusal(QStringLiteral("import_mdb_no_path_"))},
        {QStringLiteral("the import dialog still open"), IsImportDialog,
         [&](QWidget* dialog) {
             // The dialog survived the first refusal, so the second attempt goes on in it without
             // being opened again.
             TypeInto(dialog->findChild<QLineEdit*>(QStringLiteral("database")), missing);
             PictureOverFrame(program.Frame(), QStringLiteral("import_mdb_typed_") + size);
             ClickOk(dialog);
         }},
        {QStringLiteral("the refusal of a missing file"), IsBox, refusal(QStringLiteral("import_mdb_missing_"))},
        {QStringLiteral("the import dialog with the path kept"), IsImportDialog,
         [&](QWidget* dialog) {
             // Read before Escape closes the dialog, to show that a refusal does not clear what
             // the user typed.
             keptTexts << dialog->findChild<QLineEdit*>(QStringLiteral("database"))->text();
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
        {QStringLiteral("the open dialog again"), IsOpenDialog,
         [&](QWidget* dialog) {
             backInTheList = true;
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
    });
    ModalSteps walk(std::move(steps));
    ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kOpen));
    ASSERT_TRUE(WaitUntil([&] { return walk.Finished(); }, 60000)) << "waiting for " << walk.Waiting().toStdString();
    EXPECT_TRUE(walk.unexpected.isEmpty()) << walk.unexpected.join(" | ").toStdString();
    EXPECT_TRUE(backInTheList);
    // Fatal if wrong, because the checks below index both boxes. The import warning is not among
    // them, as it went into its own list.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Database File: no file is given."));
    EXPECT_EQ(boxes[1].text, QStringLiteral("Database File: the file does not exist: ") + missing);
    EXPECT_EQ(keptTexts, QStringList{missing});
    // Neither refusal may leave a trace: the count is unchanged and the default new name is not
    // registered.
    EXPECT_EQ(GetRegisteredDbs().size(), registered);
    EXPECT_EQ(FindRegisteredDb(g_strNewDbSQLiteDlg.DefDbName), nullptr);
}

// The bearing library's import from a service file that is a text file: one
// box, the program's own words first, then the file and the reason.
TEST_P(RealAccessImportSizes, BearingImportOfNoAccessFileNamesTheFileAndWhy)
{
    RealProgram program;
    ASSERT_TRUE(program.Start(GetParam()));
    const QString size = QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height());
    const QString file = GetDataFolder() + QStringLiteral("/pvx2010_srv_en.mdb");
    // The file exists and can be read but holds plain text, so the refusal must come from its
    // content and not from a missing path.
    ASSERT_TRUE(apptest::WriteTestFile(file, "Bearings: 6205, 6206\n"));
    std::vector<SeenBox> boxes;
    bool closed = false;
    // Recognised by its class; used for two steps, before the import and after the refusal.
    const auto isLibrary = [](QWidget* modal) { return qobject_cast<BearingUserDlg*>(modal) != nullptr; };
    ModalSteps walk({
        {QStringLiteral("the bearing library"), isLibrary,
         [](QWidget* dialog) {
             for (QPushButton* button : dialog->findChildren<QPushButton*>())
                 if (realprogram::PlainText(button->text()) == realprogram::PlainText(g_strBearings.ImportFromMDB))
                     QTest::mouseClick(button, Qt::LeftButton);
         }},
        {QStringLiteral("the file dialog"), [](QWidget* modal) { return qobject_cast<QFileDialog*>(modal); },
         [&](QWidget* dialog) {
             // The name Qt gives the file name field of its own file dialog. A native system
             // dialog has no such child, so this step relies on the Qt one being used.
             QLineEdit* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
             TypeInto(name, file);
             QTest::keyClick(name, Qt::Key_Return);
         }},
        {QStringLiteral("the box"), IsBox,
         [&](QWidget* modal) {
             PictureOverFrame(program.Frame(), QStringLiteral("bearing_import_no_access_") + size);
             Note(boxes)(modal);
         }},
        {QStringLiteral("the bearing library again"), isLibrary,
         [&](QWidget* dialog) {
             // Shows that the library is still open after the refusal and was left with Escape.
             closed = true;
             QTest::keyClick(dialog, Qt::Key_Escape);
         }},
    });
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::Bearings));
    ASSERT_TRUE(WaitUntil([&] { return walk.Finished(); }, 60000)) << "waiting for " << walk.Waiting().toStdString();
    EXPECT_TRUE(walk.unexpected.isEmpty()) << walk.unexpected.join(" | ").toStdString();
    EXPECT_TRUE(closed);
    // One box must carry everything: the general message, a blank line, then the reason with the
    // full path. A second box with details would fail here.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, QStringLiteral("Error"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Critical);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Can't connect mdb\n\nThe file is no Access database: %1").arg(file));
}

// Runs both parameterised tests with each frame size, so 2 * 2 = 4 runs.
INSTANTIATE_TEST_SUITE_P(Frames, RealAccessImportSizes, testing::Values(QSize(1366, 768), QSize(1920, 1080)),
                         [](const testing::TestParamInfo<QSize>& info) {
                             // Gives a run a readable name such as 1366x768. GoogleTest accepts
                             // only letters, digits and underscores here, and the names must
                             // differ.
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
