/*
 * Tests the rules and actions behind the online units dialog without showing a window. A fake user
 * interface returns prepared answers and records messages, questions and texts, and the controller
 * is driven with row numbers and command ids as the dialog would do it. The fixture supplies a
 * SQLite plant with three units, two simulated and one unreachable, the first of them assigned to
 * a measuring point. Tests open the controller, run commands, then compare row texts, recorded
 * messages and the rows in the file. The plain rules for input, file names and column widths are
 * tested separately.
 */
#include "UnitSim.h"
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online/OnlineUnitsController.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <numeric>

namespace {

// Answers as told and remembers what the dialog would have shown.
class FakeUi : public IOnlineUnitsUi
{
public:
    // The box kind is kept as a number before the text, so an expected "1:..." checks both at
    // once.
    void Message(Box box, const QString& text) override { messages << QString::number(int(box)) + ":" + text; }
    bool AskYesNo(const QString& text) override
    {
        questions << text;
        return yes;
    }
    QString AskSaveFile(const QString&, const QString& folder, const QString& name) override
    {
        // Folder and name are joined with a bar so that one string shows the whole proposal.
        proposed << folder + "|" + name;
        return saveAs;
    }
    QString AskOpenFile(const QString&, const QString&) override { return openFile; }
    void ShowText(const QString& caption, const QString& text) override
    {
        shownCaption = caption;
        shown = text;
    }
    void SetWaitCursor(bool) override {}
    // There is no progress window here, so the code under test has to cope with null.
    I_InfoWnd* Progress() override { return nullptr; }
    bool RunEditDialog(const QString& caption, bool addMode, UnitEditValues& values) override
    {
        // Recorded before the values are replaced, so the entry shows the name the dialog was
        // opened with and not the one typed in.
        editCalls << caption + (addMode ? ":add" : ":edit") + ":" + values.name;
        // With no prepared answer left, the dialog behaves as if it had been cancelled.
        if (edits.empty())
            return false;
        values = edits.front();
        edits.pop_front();
        return true;
    }

    QStringList messages, questions, proposed, editCalls;
    QString saveAs, openFile, shown, shownCaption;
    std::deque<UnitEditValues> edits;
    bool yes = true;
};

// A SQLite plant whose units are two stand-ins and one silent address; the
// first unit has a measuring point with two cells.
class UnitsDialog : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterOnlineUnits();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Plant.wqd");
        ASSERT_TRUE(dbtest::CreateAndOpen(db, path));
        auto* root = new CBranch(&db, nullptr, kBranchPlain);
        // The root must be saved first, since AddUnits hangs its point below TreeRoot.
        ASSERT_TRUE(db.SaveTreeItem(root));
    }
    // The first unit's stand-in gets the switches argsFor makes from the cell ids.
    void AddUnits(const std::function<QStringList(const std::vector<int>&)>& argsFor = {})
    {
        auto* point = new CBranch(&db, db.TreeRoot.Get(), 3);
        point->Name = "Motor";
        db.TreeRoot.Get()->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
        for (const char* name : {"Overall", "Bearing"}) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, &db, point);
            cell->Name = name;
            point->AddChild(cell);
            // Saving gives the cell its id, so this has to happen before argsFor is called with
            // the ids.
            ASSERT_TRUE(cell->SaveToDb());
            cellIds.push_back(cell->ID);
            cells.push_back(cell);
        }
        // The simulator takes its files as start switches. This is why it starts after the cells
        // exist, and why the units, named after the simulators' addresses, come later still.
        sims.push_back(std::make_unique<UnitSim>(argsFor ? argsFor(cellIds) : QStringList()));
        sims.push_back(std::make_unique<UnitSim>());
        ASSERT_TRUE(sims[0]->Ready() && sims[1]->Ready());
        OnlineUnitList* list = db.GetOnlineUnits();
        for (const QString& name : {QString::fromLatin1(sims[0]->Address()), QString::fromLatin1(sims[1]->Address()),
                                    QString::fromLatin1(UnitSim::UnusedAddress())}) {
            QString guid;
            // The address serves as the unit's name while the net id stays empty, so the unit
            // finds its host through the name.
            ASSERT_TRUE(list->AddOrUpdate(guid, name, 1, QString(), 1, "comment " + name, QString()));
            guids << guid;
        }
        ASSERT_TRUE(list->Save());
        // The GUIDs are known from here on, so the point gets its unit now and is saved a second
        // time.
        point->SetOnlineInstrumentGuid(guids[0]);
        ASSERT_TRUE(point->SaveToDb());
    }
    // Reads the file itself, so changes that are still in the list don't count.
    int StoredUnits() { return int(dbtest::Query(path, "SELECT Id FROM Tbl_OnlineUnits").size()); }

    // Members are destroyed in reverse order, so the directory goes last, after the database
    // object that has its file open.
    QTemporaryDir dir;
    QString path;
    dbtest::RecordingSink sink;
    // Declared after the sink it points to, and so destroyed before it.
    DB_SQLite db{QStringLiteral("Plant"), &sink};
    std::vector<std::unique_ptr<UnitSim>> sims;
    QStringList guids;
    std::vector<int> cellIds;
    std::vector<CDataCell*> cells;
    FakeUi ui;
};

} // namespace

TEST(UnitEditRules, SerialNumbersEnterAndAddChecks)
{
    struct Serial
    {
        QString typed;
        bool expands;
    };
    for (const Serial& s : {Serial{"123456", true}, Serial{"12345", false}, Serial{"1234567", false},
                            Serial{"12a456", false}, Serial{"", false}}) {
        // The preset texts show that a rejected serial leaves both fields alone. Six digits are
        // required: "123456" gives the net id "K2316-123456" and the name "K2316_123456", while
        // five, seven or a letter among them change nothing.
        QString netId = "kept", name = "kept";
        EXPECT_EQ(OnlineInstrEditRules::ExpandSerial("K2316", s.typed, netId, name), s.expands) << s.typed.toStdString();
        EXPECT_EQ(netId, s.expands ? "K2316-" + s.typed : QString("kept"));
        EXPECT_EQ(name, s.expands ? "K2316_" + s.typed : QString("kept"));
    }
    // Enter closes the dialog when name and net id are both filled in; the comment may be empty.
    EXPECT_TRUE(OnlineInstrEditRules::EnterCloses({1, "Pump", "10.0.0.1", "", 1}));
    EXPECT_FALSE(OnlineInstrEditRules::EnterCloses({1, "", "10.0.0.1", "", 1}));
    EXPECT_FALSE(OnlineInstrEditRules::EnterCloses({1, "Pump", "", "", 1}));

    RegisterOnlineUnits();
    QTemporaryDir dir;
    dbtest::RecordingSink sink;
    DB_SQLite db("Plant", &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath("Plant.wqd")));
    OnlineUnitList list(&db);
    QString pump, old;
    ASSERT_TRUE(list.AddOrUpdate(pump, "Pump", 1, "10.0.0.1", 1, "", ""));
    ASSERT_TRUE(list.AddOrUpdate(old, "Old", 1, "10.0.0.9", 1, "", ""));
    ASSERT_TRUE(list.MarkDeleted(old));
    struct Case
    {
        UnitEditValues values;
        QString message;
        // The field to return to: 0 is the net id, 1 the name.
        int field;
    };
    const Case cases[] = {
        {{1, "Fan", "", "", 1}, "Please enter Net ID", 0},
        {{1, "", "10.0.0.2", "", 1}, "Please enter Name", 1},
        {{1, "Pump", "10.0.0.2", "", 1}, "Unit with same name exists already", 1},
        {{1, "Fan", "10.0.0.1", "", 1}, "Unit with same NetID exists already", 0},
        {{1, "Old", "10.0.0.9", "", 1}, "", 0},
        {{1, "Fan", "10.0.0.2", "", 1}, "", 0},
    };
    for (const Case& c : cases) {
        int field = -1;
        EXPECT_EQ(OnlineInstrEditRules::ValidateAdd(c.values, &list, field), c.message) << c.values.name.toStdString();
        // The field has a meaning only together with a message, so it is not compared for accepted
        // input.
        if (!c.message.isEmpty()) {
            EXPECT_EQ(field, c.field);
        }
    }
}

TEST(UnitsDialogRules, PlainFileNamesAndButtons)
{
    struct Case
    {
        QString remote, plain;
    };
    for (const Case& c : {Case{"C:\\K2316\\data\\online.cfg", "online.cfg"}, Case{"C:\\K2316\\..", "online.cfg"},
                          Case{"/etc/passwd", "passwd"}, Case{"D:evil.cfg", "evil.cfg"}, Case{"", "online.cfg"},
                          Case{"a\\b\\", "online.cfg"}})
        EXPECT_EQ(OnlineUnitsController::PlainFileName(c.remote, "online.cfg"), c.plain) << c.remote.toStdString();
    EXPECT_EQ(OnlineUnitsController::RemoteFolder("C:\\K2316\\data\\online.cfg"), "C:\\K2316\\data");
    struct Buttons
    {
        int selected;
        bool edit, remove;
    };
    // Editing needs exactly one selected row, deleting at least one.
    for (const Buttons& b : {Buttons{0, false, false}, Buttons{1, true, true}, Buttons{2, false, true}}) {
        EXPECT_EQ(OnlineUnitsController::CanEdit(b.selected), b.edit);
        EXPECT_EQ(OnlineUnitsController::CanDelete(b.selected), b.remove);
    }
    int total = 0;
    for (int share : OnlineUnitsController::ColumnShares())
        total += share;
    // The shares are percentages, so they must add up to 100 for the columns to fill the list.
    EXPECT_EQ(total, 100);
}

TEST(UnitsDialogColumns, EveryTitleKeepsItsRoomInsideTheListWhereItCan)
{
    const auto sum = [](const std::vector<int>& v) { return std::accumulate(v.begin(), v.end(), 0); };
    // In the second row the shares of 1000 are 130, 130, 200, 220, 120, 120 and 80. The title of
    // 300 lacks 100 pixels. The others have 80, 80, 170, 70, 70 and 30 to spare, 500 in all, so
    // each gives up a fifth: 16, 16, 34, 14, 14 and 6. That leaves 114, 114, 186, 106, 106 and 74.
    const struct
    {
        int client;
        std::vector<int> titles;
        std::vector<int> widths;
    } rows[] = {
        // Narrow titles: the shares of 1000 pixels.
        {1000, {10, 10, 10, 10, 10, 10, 10}, {130, 130, 200, 220, 120, 120, 80}},
        // The network id's title (300) takes its room from the others, by what each spares.
        {1000, {50, 50, 300, 50, 50, 50, 50}, {114, 114, 300, 186, 106, 106, 74}},
        // Titles wider than the list together: each as wide as its title, the list scrolls.
        {200, {50, 50, 300, 50, 50, 50, 50}, {50, 50, 300, 50, 50, 50, 50}},
        // No titles measured (a list not shown yet): the shares.
        {500, {}, {65, 65, 100, 110, 60, 60, 40}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.client);
        const std::vector<int> widths = OnlineUnitsController::ColumnWidths(row.client, row.titles);
        EXPECT_EQ(widths, row.widths);
        for (size_t i = 0; i < row.titles.size(); ++i)
            EXPECT_GE(widths[i], row.titles[i]);
        // The total can be held within the list only if the titles themselves fit. In the third
        // row they need 600 of 200 pixels, so the widths may exceed it.
        if (sum(row.titles) <= row.client) {
            EXPECT_LE(sum(widths), row.client);
        }
    }
}

TEST_F(UnitsDialog, RowsAndMenusFollowTheUnitsStates)
{
    AddUnits();
    // The computer's name is compared with the lock column further down. An empty name would look
    // the same as no lock and prove nothing.
    ASSERT_TRUE(GetLocalComputerName().size() > 0);
    // A second object with the same parameters plays the foreign user. It sets its locks before
    // Open, so the controller finds them on its first reading.
    CK2316_Unit locker(&db, db.GetOnlineUnits()->FindByGuid(guids[0])->GetParamsText());
    ASSERT_TRUE(locker.LockByComputer("PC-7"));
    ASSERT_TRUE(locker.LockByDb("Plant"));
    OnlineUnitsController units(&db, ui);
    ASSERT_TRUE(units.Open());
    ASSERT_EQ(units.RowCount(), 3);
    const QString silent = QString::fromLatin1(UnitSim::UnusedAddress());
    EXPECT_EQ(units.RowTexts(0), (QStringList{"Connected", units.Unit(0)->GetName(),
                                              units.Unit(0)->GetName(), "comment " + units.Unit(0)->GetName(), "PC-7",
                                              "Plant", "Yes"}));
    // Question marks stand for locks that couldn't be read; an empty text would claim that the
    // unit is not locked.
    EXPECT_EQ(units.RowTexts(2), (QStringList{"Disconnected", silent, silent, "comment " + silent, "???", "???", "Yes"}));
    EXPECT_EQ(units.RowImage(0), 0);
    EXPECT_EQ(units.RowImage(2), 1);

    const std::vector<int> all{OnlineUnitsCmd::Restart, OnlineUnitsCmd::Shutdown, OnlineUnitsCmd::DownloadGlobal,
                               OnlineUnitsCmd::UploadGlobal, OnlineUnitsCmd::DownloadCell, OnlineUnitsCmd::UploadCell,
                               OnlineUnitsCmd::ShowRegulators, OnlineUnitsCmd::ResetRegulators, OnlineUnitsCmd::Lock,
                               OnlineUnitsCmd::Unlock};
    // With more than one row selected, the menu keeps just the commands that can run on several
    // units.
    const std::vector<int> several{OnlineUnitsCmd::Restart, OnlineUnitsCmd::Shutdown, OnlineUnitsCmd::UploadGlobal,
                                   OnlineUnitsCmd::UploadCell};
    // The developer commands are appended after the normal ones, and the comparison below includes
    // this order.
    std::vector<int> developer = all;
    for (int id : {OnlineUnitsCmd::LockByPc, OnlineUnitsCmd::LockByDb, OnlineUnitsCmd::UnlockPc, OnlineUnitsCmd::UnlockDb,
                   OnlineUnitsCmd::StartEngine, OnlineUnitsCmd::StopEngine, OnlineUnitsCmd::SaveLocalConfig})
        developer.push_back(id);
    struct Case
    {
        const char* label;
        std::vector<int> rows;
        bool developerKey;
        std::vector<int> ids;
        // Holds for the whole menu: one connected unit in the selection is enough to enable it,
        // even next to a silent one.
        bool enabled;
    };
    const Case cases[] = {
        {"none", {}, false, {}, false},
        {"one connected", {0}, false, all, true},
        {"one silent", {2}, false, all, false},
        {"two connected", {0, 1}, false, several, true},
        {"connected and silent", {1, 2}, false, several, true},
        // Debug builds and administrators only.
        {"developer key", {0}, true, OnlineUnitsController::DeveloperMenuAllowed() ? developer : all, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::vector<UnitMenuItem> items = units.Menu(c.rows, c.developerKey);
        std::vector<int> ids;
        for (const UnitMenuItem& item : items) {
            ids.push_back(item.id);
            EXPECT_EQ(item.enabled, c.enabled) << item.text.toStdString();
        }
        EXPECT_EQ(ids, c.ids);
    }
    EXPECT_EQ(units.Menu({1}, false)[0].text, "Unit Restart");

    // A foreign computer lock is neither taken over nor removed.
    units.RunCommand(OnlineUnitsCmd::Lock, {0});
    units.RunCommand(OnlineUnitsCmd::Unlock, {0});
    // Both commands ended in a message, in the order they were run; row 0 still belongs to PC-7.
    EXPECT_EQ(ui.messages, (QStringList{"1:Unit is locked already by other user!", "1:Can't remove other user's lock!"}));
    ui.messages.clear();
    // Lock takes the computer lock and drops a database lock; Unlock drops both.
    CK2316_Unit second(&db, units.Unit(1)->GetParamsText());
    ASSERT_TRUE(second.LockByDb("Plant"));
    // The database lock was set through another object, so the controller must read the locks
    // again before it can know of it.
    units.Refresh();
    units.RunCommand(OnlineUnitsCmd::Lock, {1});
    EXPECT_EQ(units.RowTexts(1)[4], GetLocalComputerName());
    EXPECT_EQ(units.RowTexts(1)[5], QString());
    units.RunCommand(OnlineUnitsCmd::Unlock, {1});
    EXPECT_EQ(units.RowTexts(1)[4], QString());
    units.RunCommand(OnlineUnitsCmd::Lock, {2});
    units.RunCommand(OnlineUnitsCmd::Lock, {0, 1});
    // A silent unit and a selection of two rows are each answered with a message, and neither
    // leads to a lock.
    EXPECT_EQ(ui.messages, (QStringList{"0:Connection with " + silent + " unit failed!",
                                        "1:Please, select only one instrument."}));
    // These commands work in some builds and for some users only, so the checks are skipped where
    // they are not allowed.
    if (OnlineUnitsController::DeveloperMenuAllowed()) {
        units.RunCommand(OnlineUnitsCmd::LockByDb, {1});
        EXPECT_EQ(units.RowTexts(1)[5], "Plant");
        units.RunCommand(OnlineUnitsCmd::UnlockDb, {1});
        EXPECT_EQ(units.RowTexts(1)[5], QString());
        ui.messages.clear();
        units.RunCommand(OnlineUnitsCmd::LockByDb, {0, 1});
        EXPECT_EQ(ui.messages, QStringList{"1:Please, select only one instrument."});
    }
}

TEST_F(UnitsDialog, AddEditDeleteReachTheFileOnlyOnOk)
{
    AddUnits();
    ASSERT_EQ(StoredUnits(), 3);
    {
        OnlineUnitsController units(&db, ui);
        ASSERT_TRUE(units.Open());
        ui.edits.push_back({1, "Fan", "10.9.9.9", "new one", 1});
        units.Add();
        EXPECT_EQ(units.RowCount(), 4);
        EXPECT_EQ(units.RowTexts(3)[1], "Fan");
        // Cancel also takes the added row out of the list in memory, so the next controller on the
        // same database starts with three units again.
        units.Cancel();
        EXPECT_EQ(units.RowCount(), 3);
    }
    EXPECT_EQ(StoredUnits(), 3) << "Cancel after adding leaves the file as it was";

    OnlineUnitsController units(&db, ui);
    ASSERT_TRUE(units.Open());
    ui.edits.push_back({1, "Fan", "10.9.9.9", "new one", 0});
    units.Add();
    ui.edits.push_back({1, "Renamed", units.Unit(1)->GetNetAddress(), "edited", 0});
    units.Edit({1});
    // The fake is shared by the whole test: entries 0 and 1 are the two additions, entry 2 is this
    // edit, opened with the unit's old name.
    EXPECT_EQ(ui.editCalls[2], "Edit:edit:" + QString::fromLatin1(sims[1]->Address()));
    // The unit a measuring point names stays, and is named in the warning.
    const QString used = units.Unit(0)->GetName();
    // Row 0 is the unit of the point "Motor" and is refused, while row 2 is removed. One blocked
    // unit doesn't stop the others of the selection, so four rows become three.
    EXPECT_EQ(units.Delete({0, 2}), 0);
    EXPECT_EQ(ui.messages, QStringList{"1:Following instruments are used in tree(can't be deleted).\n" + used});
    ASSERT_EQ(units.RowCount(), 3);
    // Three in the file and three in the list, but not the same three: the file still has the
    // silent unit and lacks "Fan".
    EXPECT_EQ(StoredUnits(), 3) << "nothing written before OK";
    ASSERT_TRUE(units.Ok());
    // Ordered by id, the kept rows come first and the new one last. The edited unit is still
    // second, so it was updated in its own row.
    const QStringList names = dbtest::Query(path, "SELECT Params FROM Tbl_OnlineUnits ORDER BY Id");
    ASSERT_EQ(names.size(), 3);
    EXPECT_TRUE(names[0].contains(used));
    EXPECT_TRUE(names[1].contains("Renamed") && names[1].contains("edited"));
    EXPECT_TRUE(names[2].contains("Fan"));
    units.Edit({});
    EXPECT_EQ(ui.messages.last(), "1:No online instrument is selected!");
}

TEST_F(UnitsDialog, RegulatorReportAndDownloads)
{
    // Cell files on the unit: a 9-byte value for the first cell, a wrong size for
    // the second.
    auto file = [&](const char* name, const QByteArray& bytes) {
        const QString local = dir.filePath(name);
        QFile f(local);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        // The file object closes at the end of the lambda, so the content is complete on disk
        // before the simulator is started with its name.
        f.write(bytes);
        return local;
    };
    const double change = 12.3456;
    // A regulator value is a double in eight bytes followed by one byte, which the report prints
    // as Osc. 12.3456 appears rounded as 12.35.
    QByteArray value(9, '\0');
    std::memcpy(value.data(), &change, 8);
    value[8] = 1;
    const QString regDir = GetUserSettings().K23BinRegDir;
    // Regulator files are named after the cell id, padded to five digits: id 7 becomes "00007".
    auto padded = [](int id) { return QString::number(id).rightJustified(5, '0'); };
    // The switches depend on the cell ids, which exist only once AddUnits has saved the cells,
    // hence a function and not a ready list.
    AddUnits([&](const std::vector<int>& ids) {
        return QStringList{"--file", regDir + "\\" + padded(ids[0]) + "=" + file("r0", value), "--file",
                           regDir + "\\" + padded(ids[1]) + "=" + file("r1", "abc"), "--file",
                           GetUserSettings().K23GlobCnfgAlg + "=" + file("cfg", "[Global]\r\nInterval=60\r\n")};
    });

    OnlineUnitsController units(&db, ui);
    ASSERT_TRUE(units.Open());
    auto* unit = dynamic_cast<CK2316_Unit*>(units.Unit(0));
    ASSERT_TRUE(unit);
    const QString dashes = QString(45, '-') + "\r\n";
    // The second cell's file has three bytes and not nine. It gets a line of its own, yet the
    // summary counts it as loaded, since Failed is about the transfer and not the content. That
    // line ends with a bare line feed, unlike the others, and the comparison is exact.
    const QString expected =
        "Regulator values of Data Cells:\r\n" + dashes
        + QString("Change = 12.35;   Osc = 1;   Id[%1];   Overall;   %2\r\n").arg(cellIds[0]).arg(cells[0]->GetPath(true))
        + "#Wrong regulator[id: " + padded(cellIds[1]) + "] size..\n" + dashes
        + "Online cells 2, Load files 2, Failed 0\r\n";
    EXPECT_EQ(units.RegulatorReport(*unit), expected);
    // The menu command must show the same text that the report function returns.
    units.RunCommand(OnlineUnitsCmd::ShowRegulators, {0});
    EXPECT_EQ(ui.shownCaption, "Display bin. status");
    EXPECT_EQ(ui.shown, expected);

    // A download proposes the plain file name and shows the file in the text viewer.
    ui.saveAs = dir.filePath("got.cfg");
    units.RunCommand(OnlineUnitsCmd::DownloadGlobal, {0});
    EXPECT_EQ(ui.proposed.last(), "C:\\K2316\\data|online.cfg");
    EXPECT_EQ(ui.shown, "[Global]\r\nInterval=60\r\n");
    units.RunCommand(OnlineUnitsCmd::DownloadCell, {0});
    // The simulator was given no cell configuration file, so the unit is connected and the
    // download still fails.
    EXPECT_EQ(ui.messages.last(), "0:File " + GetUserSettings().K23CellCnfgAlg + " failed to download from instrument "
                                      + unit->GetName()
                                      + ". Please check if instrument is connected and file really exists.");
    // The file stored by the download above serves as the upload source, so it is sure to exist.
    ui.openFile = dir.filePath("got.cfg");
    units.RunCommand(OnlineUnitsCmd::UploadCell, {0, 2});
    // The message names the unit that failed. Row 0 is connected, so just the silent row 2 is
    // reported.
    EXPECT_EQ(ui.messages.last(), "0:" + units.Unit(2)->GetName() + ": Connection failed");
    units.RunCommand(OnlineUnitsCmd::UploadCell, {0, 1});
    // With both units reachable, the last message is one success text for the whole selection, in
    // a different kind of box than the failures.
    EXPECT_EQ(ui.messages.last(), "2:File upload was successful.");
}
