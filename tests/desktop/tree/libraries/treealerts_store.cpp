// OK of the severity-level dialog on a database file: one transaction, the
// evaluation after a rank change, the rollback of a failed save.

#include "tree/libraries/TreeAlertsStore.h"

#include "tree/libraries/StrAlertsDlg.h"
#include "tree/libraries/TreeAlertsList.h"

#include "desktop/tree/PlantFixture.h"

#include "calc/CellAlarmEvaluation.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/StatValue.h"
#include "settings/StrCommon.h"

namespace {

// Saves the levels, then reports a failure, as a write refused half-way would.
class FailingSaveDb : public DB_SQLite
{
public:
    using DB_SQLite::DB_SQLite;
    // The real save runs first, so the rows have already been changed when the failure is
    // reported. A passing rollback test thus shows that written data was undone.
    bool SaveSeverities(std::vector<SeverityRec>& severities) override
    {
        const bool saved = DB_SQLite::SaveSeverities(severities);
        return failSave ? false : saved;
    }
    // Off at the start, as the fixture itself has to store the default levels.
    bool failSave = false;
};

class AlertsStoreTest : public PlantFixture
{
protected:
    // Replaces the database that the base fixture would create.
    std::unique_ptr<DB_SQLite> CreateDb() override
    {
        auto made = std::make_unique<FailingSaveDb>(QStringLiteral("plant"), &sink);
        // A plain pointer is kept because the ownership goes to the caller with the return. It is
        // valid as long as the fixture holds the database and must not be deleted here.
        failing = made.get();
        return made;
    }
    void SetUp() override
    {
        // This must come first, since the lines below use the db.
        PlantFixture::SetUp();
        RegisterCellAlarmEvaluator();
        ASSERT_TRUE(db->CreateDefaultSeverities());
        // The ids are noted while the levels are still in their default order. Tests later move
        // the ranks, so a position in Severities does not identify a level for long.
        ok = db->Severities[0].ID;
        warning = db->Severities[1].ID;
        alert = db->Severities[2].ID;
        danger = db->Severities[3].ID;
        hooks.message = [this](const QString& caption, const QString& text) { messages << caption + ": " + text; };
    }
    // Makes a saved cell with two stored values, 0.5 and 2.0, on either side of the limit 1.0 that
    // Pack sets. Their alarm ids stay 0 until the cell is evaluated, which is how a test
    // recognises a cell that was left alone.
    CDataCell* CellWith(const QString& name, std::vector<std::unique_ptr<LimitsPack>> packs)
    {
        CDataCell* cell = AddCell(Root(), DCK_Wideband, name);
        cell->SetLimitPacks(std::move(packs));
        EXPECT_TRUE(cell->SaveToDb());
        std::vector<StatValue> values(2);
        values[0].SetTimeValue(1000.0);
        values[0].Value = 0.5;
        values[1].SetTimeValue(2000.0);
        values[1].Value = 2.0;
        int count = 2;
        EXPECT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
        return cell;
    }
    // One limit needs two levels: a value below 1.0 gets ids[0] and one above it gets ids[1]. For
    // {ok, warning}, 0.5 gives ok and 2.0 gives warning.
    static std::unique_ptr<LimitsPack> Pack(std::vector<int> ids, int ignore = 0)
    {
        auto pack = std::make_unique<LimitsPack>();
        pack->name = "p";
        pack->ignore = ignore;
        pack->limits.Add(new SDS_DOUBLE(1.0));
        for (int id : ids)
            pack->alarmId.Add(new SDS_INT(id));
        return pack;
    }
    // A unique_ptr cannot be copied out of an initializer list, so the vector is filled by moving
    // the packs in one at a time.
    static std::vector<std::unique_ptr<LimitsPack>> Packs(std::unique_ptr<LimitsPack> a,
                                                          std::unique_ptr<LimitsPack> b = nullptr)
    {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(a));
        if (b)
            packs.push_back(std::move(b));
        return packs;
    }
    // Reads the alarm ids back through the database and not from the cell. A failed read returns
    // an empty list, which then fails the comparison in the test.
    std::vector<int> StoredIds(CDataCell* cell)
    {
        StatValue* raw = nullptr;
        int count = 0;
        std::vector<int> ids;
        if (db->ReadAllStatValues(cell, raw, count, nullptr, 0.0, 100.0)) {
            for (int i = 0; i < count; ++i)
                ids.push_back(raw[i].AlarmId);
        }
        // The array belongs to the caller after the read. If it is still null, delete[] does
        // nothing.
        delete[] raw;
        return ids;
    }
    // Gives a new working list from the database's levels, without the edits and deletions of an
    // earlier one.
    CTreeAlertsList Working()
    {
        std::vector<SeverityRec> levels;
        return CTreeAlertsList(db->GetSeverities(levels));
    }
    // Queries the file directly, so the cached levels cannot hide a missing write.
    QStringList FileLevels() const
    {
        return dbtest::Query(path, "SELECT ID, Name, Severity FROM Tbl_Severity ORDER BY Severity");
    }

    FailingSaveDb* failing = nullptr;
    TreeAlertsStore::Hooks hooks;
    QStringList messages;
    int ok = 0, warning = 0, alert = 0, danger = 0;
};

} // namespace

TEST_F(AlertsStoreTest, ARankChangeEvaluatesTheCellsWhosePacksNameAChangedLevel)
{
    CDataCell* named = CellWith("named", Packs(Pack({ok, warning})));
    // Ok and Danger keep ranks 1 and 4, so this cell is not touched and its alarm ids remain 0.
    CDataCell* other = CellWith("other", Packs(Pack({ok, danger})));
    // Alert changes rank and is named in an ignored pack. That is enough to have the cell
    // evaluated, but the result comes from the first pack: ok for 0.5 and danger for 2.0.
    CDataCell* ignored = CellWith("ignored", Packs(Pack({ok, danger}), Pack({alert, alert}, 1)));
    CTreeAlertsList list = Working();
    EXPECT_EQ(list.Down(1), 2); // warning and alert change places
    const TreeAlertsStore::Outcome outcome = TreeAlertsStore::Store(db.get(), list, true, hooks);
    EXPECT_EQ(outcome.result, TreeAlertsStore::Result::Stored);
    EXPECT_TRUE(outcome.ranksChanged);
    // The cells called named and ignored.
    EXPECT_EQ(outcome.evaluatedCells, 2);
    EXPECT_EQ(StoredIds(named), (std::vector<int>{ok, warning}));
    EXPECT_EQ(StoredIds(other), (std::vector<int>{0, 0}));
    EXPECT_EQ(StoredIds(ignored), (std::vector<int>{ok, danger}));
    EXPECT_EQ(named->GetSeverityId(), warning);
    // The ids stay with their names; just the ranks of Alert and Warning are exchanged.
    EXPECT_EQ(FileLevels(), (QStringList{QString("%1|Ok|1").arg(ok), QString("%1|Alert|2").arg(alert),
                                         QString("%1|Warning|3").arg(warning), QString("%1|Danger|4").arg(danger)}));
    // The cached levels are in the new order as well.
    EXPECT_EQ(db->Severities[1].ID, alert);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(AlertsStoreTest, RenamesAndTrailingChangesEvaluateNothing)
{
    CDataCell* named = CellWith("named", Packs(Pack({ok, warning})));
    struct Row
    {
        const char* what;
        std::function<void(CTreeAlertsList&)> edit;
    };
    // The rows run one after another on the same database, each starting from what the one before
    // stored: four levels, then three after the delete, then four again.
    const Row rows[] = {
        {"rename", [](CTreeAlertsList& l) { l.Edit(0, "Fine", 0x00FF00); }},
        {"delete the last", [this](CTreeAlertsList& l) { l.Delete({3}, Root()); }},
        {"add after the last", [](CTreeAlertsList& l) { l.Add(l.Count() - 1, "Extra", 0); }},
    };
    for (const Row& row : rows) {
        CTreeAlertsList list = Working();
        row.edit(list);
        const TreeAlertsStore::Outcome outcome = TreeAlertsStore::Store(db.get(), list, true, hooks);
        EXPECT_EQ(outcome.result, TreeAlertsStore::Result::Stored) << row.what;
        EXPECT_FALSE(outcome.ranksChanged) << row.what;
        // Still 0 because no cell was evaluated, although the pack names the level at rank 1 that
        // was renamed.
        EXPECT_EQ(StoredIds(named), (std::vector<int>{0, 0})) << row.what;
    }
    EXPECT_EQ(FileLevels().size(), 4);
    EXPECT_TRUE(FileLevels().first().endsWith("|Fine|1"));
    EXPECT_TRUE(FileLevels().last().endsWith("|Extra|4"));
    // The new level got its row id.
    EXPECT_GT(db->Severities.back().ID, 0);
}

TEST_F(AlertsStoreTest, AFailedSaveRollsBackEverythingAndKeepsTheWorkingList)
{
    const QStringList before = FileLevels();
    CTreeAlertsList list = Working();
    // Row 2 is Alert. Once it is gone the list has three rows, so the add below places the new
    // level in row 3.
    list.Delete({2}, Root());
    list.Edit(0, "Renamed", 1);
    list.Add(2, "New", 2);
    // Set after the edits and just before the store, so the failure hits the save alone.
    failing->failSave = true;
    const TreeAlertsStore::Outcome outcome = TreeAlertsStore::Store(db.get(), list, true, hooks);
    EXPECT_EQ(outcome.result, TreeAlertsStore::Result::Failed);
    EXPECT_EQ(FileLevels(), before);
    // The cache is read again from the file: the deleted level is back.
    ASSERT_EQ(db->Severities.size(), 4u);
    EXPECT_EQ(db->Severities[2].ID, alert);
    // The dialog keeps what the user did, the new level still unsaved.
    EXPECT_EQ(list.DeletedIds(), (std::vector<int>{alert}));
    EXPECT_EQ(list.Levels()[0].Name, "Renamed");
    // The new level keeps -1, so the next attempt still treats it as one to be inserted.
    EXPECT_EQ(list.Levels()[3].ID, -1);
    EXPECT_EQ(messages, QStringList{g_strCommon.Error + ": " + g_strAlertsDlg.Msg_SaveFailed});

    // The next OK stores it.
    failing->failSave = false;
    // The same list is stored again without repeating the edits, which works because the failed
    // attempt left the pending deletion and the new level in it.
    EXPECT_EQ(TreeAlertsStore::Store(db.get(), list, true, hooks).result, TreeAlertsStore::Result::Stored);
    EXPECT_EQ(FileLevels().size(), 4);
    EXPECT_TRUE(FileLevels()[0].endsWith("|Renamed|1"));
    EXPECT_TRUE(FileLevels()[3].endsWith("|New|4") || FileLevels()[2].endsWith("|New|3"));
}

TEST_F(AlertsStoreTest, WithoutTheRightNothingIsWritten)
{
    const QStringList before = FileLevels();
    CTreeAlertsList list = Working();
    // The list holds a deletion and a move, so there is something that a store with the right
    // would have written.
    list.Delete({3}, Root());
    list.Up(2);
    // The third argument is the write right. Without it the result is Refused, which is distinct
    // from Failed, and the user sees one warning.
    const TreeAlertsStore::Outcome outcome = TreeAlertsStore::Store(db.get(), list, false, hooks);
    EXPECT_EQ(outcome.result, TreeAlertsStore::Result::Refused);
    EXPECT_EQ(FileLevels(), before);
    EXPECT_EQ(messages, QStringList{g_strCommon.Warning + ": " + g_strCommon.msgNoPremision});
}
