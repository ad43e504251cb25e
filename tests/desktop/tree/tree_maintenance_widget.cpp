/*
 * Runs the tree's maintenance commands through a real CDBTree widget on a small plant and checks
 * the outcome in the file, in the loaded items and in the rows. Dialogs are replaced by hooks: a
 * test sets answer, typed or choice before a command and afterwards reads messages, questions and
 * the offered texts. Commands act on the current selection, so Select comes first and needs the
 * items to have rows. The last part covers the FFT round trip, first as a plain calculation and
 * then as a command.
 */
#include "PlantFixture.h"
#include "RecordingHost.h"
#include "support/AccountsTestSupport.h"

#include "tree/DBTree.h"
#include "tree/TreeCommands.h"
#include "tree/TreePrompts.h"
#include "tree/itemdlg/TreeDlgPages.h"

#include "app/controls/OneValueDialogs.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/StatValue.h"
#include "settings/EnumTexts.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

// Lets a test switch the collection service on and off, and turns a request for a multigraph into
// one line of calls with the cell names in the order received.
class MaintenanceHost : public RecordingHost
{
public:
    bool IsCollectionServiceRunning() override { return serviceRunning; }
    bool AddMultiGraph(const std::vector<CDataCell*>& cells) override
    {
        QStringList names;
        for (CDataCell* cell : cells)
            names << cell->Name;
        calls << "multigraph " + names.join(',');
        return true;
    }
    bool serviceRunning = false;
};

// Plant / Sorted (folder: b, B, a10, a9) / Empty (folder)
//       / Pump (machine) / P1, P2, P3 (points; P1 and P3 own a sensor in placement 1)
//       / Cells (point): Wide (values), Spec, Wave (records), Wide2
class TreeMaintenanceTest : public PlantFixture
{
protected:
    // The hooks go in before the tree exists and answer from the members of the fixture, so a test
    // can change a reply between two commands without setting a hook again.
    void SetUp() override
    {
        PlantFixture::SetUp();
        SetDialogMessageHook([this](QWidget*, QMessageBox::Icon, const QString& caption, const QString& text) {
            messages << caption + ": " + text;
        });
        TreeDlgPrompts::SetQuestion([this](QWidget*, const QString& caption, const QString& text) {
            questions << caption + ": " + text;
            return answer;
        });
        TreeDlgPrompts::SetAskName([this](QWidget*, const QString&, const QString&, QString& text) {
            offeredText = text;
            text = typed;
            return true;
        });
        TreePrompts::SetChoose([this](QWidget*, const QString& caption, const QString&, const QStringList& choices,
                                      QString& chosen) {
            offeredChoices = caption + ": " + choices.join(',');
            chosen = choice;
            return true;
        });
        sorted = AddBranch(Root(), kBranchPlain, "Sorted");
        for (const char* name : {"b", "B", "a10", "a9"})
            AddBranch(sorted, kBranchPlain, name);
        empty = AddBranch(Root(), kBranchPlain, "Empty");
        pump = AddBranch(Root(), kBranchMachine, "Pump");
        p1 = AddBranch(pump, kBranchMeasPoint1D, "P1");
        p2 = AddBranch(pump, kBranchMeasPoint1D, "P2");
        p3 = AddBranch(pump, kBranchMeasPoint1D, "P3");
        // P1 and P3 get a sensor of their own, P2 none. Channel 7 differs from the numbers the
        // channel test expects, so a command that did nothing would be noticed. The set is saved
        // and also assigned to the point, which keeps the file and the loaded item alike.
        for (CBranch* point : {p1, p3}) {
            TreeSensorSet sensors;
            point->GetSensors(sensors, true);
            sensors.GetPos(1)->SensorId = kSensorIdUser;
            sensors.GetPos(1)->Channel = 7;
            ASSERT_TRUE(db->SaveTreeSensors(point, sensors));
            point->Sensors.Assign(sensors);
        }
        // Cells is a child of Pump, so hiding the machine takes this point and its four cells
        // along.
        cells = AddBranch(pump, kBranchMeasPoint1D, "Cells");
        wide = AddCell(cells, DCK_Wideband, "Wide");
        StatValue values[2];
        for (int i = 0; i < 2; ++i) {
            values[i].SetTimeValue(4.0e11 + i * 1000.0);
            values[i].Value = 1.0 + i;
            values[i].Mark = 1;
        }
        int count = 2;
        ASSERT_TRUE(db->SaveStatValues(wide, values, count, nullptr, 0.0, 100.0));
        spec = AddCell(cells, DCK_Spec, "Spec");
        wave = static_cast<CDataCellDynamic*>(AddCell(cells, DCK_Time, "Wave"));
        ValueItem samples[4] = {};
        // The id starts at 0 for both calls, and the times lie 1000 apart: the tests count on two
        // separate records in Wave.
        for (int i = 0; i < 2; ++i) {
            int id = 0;
            ASSERT_TRUE(wave->StoreTime(&id, 4, 1, samples, 0.0f, 1, TimeValueToFileTime(4.0e11 + i * 1000.0),
                                        0.001, 25.0));
        }
        wide2 = AddCell(cells, DCK_Wideband, "Wide2");
        tree = std::make_unique<CDBTree>(Root(), &host);
        tree->resize(320, 600);
        tree->Reload();
        // Expanding gives the nested items their rows; Select fails for an item without one.
        tree->ExpandAll(Root());
    }
    void TearDown() override
    {
        // The tree was given a pointer to host and goes first. The hooks capture this, so they are
        // cleared before the fixture object ends.
        tree.reset();
        SetDialogMessageHook({});
        TreeDlgPrompts::SetQuestion({});
        TreeDlgPrompts::SetAskName({});
        TreePrompts::SetChoose({});
        PlantFixture::TearDown();
    }
    // The caret goes to the first item passed, whatever its row. A failed ASSERT leaves just this
    // helper, and the calling test continues.
    void Select(std::initializer_list<I_DB_TreeItem*> items)
    {
        tree->Rows().ClearSelection();
        bool first = true;
        for (I_DB_TreeItem* item : items) {
            const int row = tree->FindItemIndex(item);
            ASSERT_GE(row, 0) << item->Name.toStdString();
            tree->Rows().SetRowSelected(row, true);
            if (first)
                tree->Rows().SetCaretRow(row);
            first = false;
        }
    }
    // Queries the file by its path, so a result shows what was stored and not what the loaded
    // items hold.
    QStringList Sql(const QString& query) const { return dbtest::Query(path, query); }
    // ReadAllStatValues hands back an array that the caller has to free, so it goes into a
    // unique_ptr at once. With raw preset to null, a failed read gives an empty list.
    std::vector<int> Marks(CDataCell* cell)
    {
        StatValue* raw = nullptr;
        int count = 0;
        EXPECT_TRUE(db->ReadAllStatValues(cell, raw, count, nullptr, 0.0, 100.0));
        std::unique_ptr<StatValue[]> values(raw);
        std::vector<int> marks;
        for (int i = 0; i < count; ++i)
            marks.push_back(values[i].Mark);
        return marks;
    }
    std::vector<int> Instruments(CDataCellDynamic* cell)
    {
        // The cell may still hold headers from before the command; without dropping them the test
        // could compare old codes.
        cell->DropDataCache();
        DynRecordEntry* raw = nullptr;
        int count = 0;
        EXPECT_TRUE(cell->GetRecordHeaders(raw, count, nullptr, 0.0, 0.0));
        std::unique_ptr<DynRecordEntry[]> entries(raw);
        std::vector<int> codes;
        for (int i = 0; i < count; ++i)
            codes.push_back(entries[i].Header.Instrument);
        return codes;
    }

    accountstest::ScopedAccountStore accounts;
    MaintenanceHost host;
    std::unique_ptr<CDBTree> tree;
    QStringList messages, questions;
    bool answer = true;
    QString typed = "1", offeredText, choice, offeredChoices;
    CBranch *sorted, *empty, *pump, *p1, *p2, *p3, *cells;
    CDataCell *wide, *spec, *wide2;
    CDataCellDynamic* wave;
};

// Names are compared by code unit: B (66) comes before a (97) and b (98), and a10 before a9
// because the character 1 is below 9. The new keys run without gaps from the smallest key the
// children had, so that key is read before the command changes them.
TEST_F(TreeMaintenanceTest, SortingUsesCodeUnitOrderFromTheSmallestKey)
{
    int smallest = sorted->GetChildren().front()->SortId;
    for (I_DB_TreeItem* child : sorted->GetChildren())
        smallest = std::min(smallest, child->SortId);
    Select({sorted});
    tree->OnCommand(TreeCmd::SortChildren);
    QStringList names, keys;
    for (I_DB_TreeItem* child : sorted->GetChildren()) {
        names << child->Name;
        keys << QString::number(child->SortId);
    }
    EXPECT_EQ(names, (QStringList{"B", "a10", "a9", "b"}));
    EXPECT_EQ(keys, (QStringList{QString::number(smallest), QString::number(smallest + 1),
                                 QString::number(smallest + 2), QString::number(smallest + 3)}));
    EXPECT_EQ(Sql(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE Parent = %1 ORDER BY SortId").arg(sorted->ID)),
              (QStringList{"B", "a10", "a9", "b"}));
    // The rows follow.
    const int row = tree->FindItemIndex(sorted);
    EXPECT_EQ(tree->GetItemAt(row + 1)->GetName(), "B");
    EXPECT_EQ(tree->GetItemAt(row + 4)->GetName(), "b");

    // A folder without children has no smallest key, and the command has to leave it as it is.
    Select({empty});
    tree->OnCommand(TreeCmd::SortChildren);
    EXPECT_TRUE(empty->GetChildren().empty());
}

TEST_F(TreeMaintenanceTest, ChangeInstrumentRewritesValuesAndRecords)
{
    choice = GetInstrumentTypeName(4);
    Select({cells});
    tree->OnCommand(TreeCmd::ChangeInstrument);
    QStringList names;
    // The choices are offered in this fixed order, with type 6 between 2 and 3, so a position in
    // the list is not the type code.
    for (int type : {1, 2, 6, 3, 4, 5, 7})
        names << GetInstrumentTypeName(type);
    EXPECT_EQ(offeredChoices, "Change Instrument: " + names.join(','));
    EXPECT_EQ(Marks(wide), (std::vector<int>{4, 4}));
    EXPECT_EQ(Instruments(wave), (std::vector<int>{4, 4}));
    // A name that matches no type gives code 0.
    choice = "nothing";
    // Here the cells are selected themselves, while the first run reached them through their
    // point; both ways have to rewrite values and records.
    Select({wide, wave});
    tree->OnCommand(TreeCmd::ChangeInstrument);
    EXPECT_EQ(Marks(wide), (std::vector<int>{0, 0}));
    EXPECT_EQ(Instruments(wave), (std::vector<int>{0, 0}));
}

// The typed number counts from 1, the stored channel from 0: "1" gives P1 channel 0. P2 has no
// sensor of its own and uses up no number, so P3 gets 1. The selected cell is passed over.
TEST_F(TreeMaintenanceTest, ChannelsAreNumberedForPointsWithTheirOwnSensor)
{
    typed = "1";
    Select({p1, p2, p3, wide});
    tree->OnCommand(TreeCmd::NumberChannels);
    EXPECT_EQ(offeredText, "1");
    EXPECT_EQ(Sql(QStringLiteral("SELECT Channel FROM Tbl_Tree_Sensors WHERE TreeId = %1 AND TreePos = 1").arg(p1->ID)),
              QStringList{"0"});
    EXPECT_EQ(Sql(QStringLiteral("SELECT Channel FROM Tbl_Tree_Sensors WHERE TreeId = %1 AND TreePos = 1").arg(p3->ID)),
              QStringList{"1"});
    EXPECT_EQ(p3->Sensors.GetPos(1)->Channel, 1);
    EXPECT_EQ(p2->Sensors.GetPos(1)->Channel, 0);

    // The number has to be whole and at least 1. A bad one gives the error and leaves the channels
    // of the run before.
    for (const char* bad : {"0", "x", "-3", "1.5"}) {
        messages.clear();
        typed = bad;
        tree->OnCommand(TreeCmd::NumberChannels);
        EXPECT_EQ(messages, QStringList{"Error: Invalid value"}) << bad;
        EXPECT_EQ(p3->Sensors.GetPos(1)->Channel, 1) << bad;
    }
    typed = "40";
    tree->OnCommand(TreeCmd::NumberChannels);
    EXPECT_EQ(p1->Sensors.GetPos(1)->Channel, 39);
}

// The question comes before anything is deleted, so a No leaves both values in place.
TEST_F(TreeMaintenanceTest, ClearDataAsksAndKeepsEverythingOnNo)
{
    Select({cells});
    answer = false;
    tree->OnCommand(TreeCmd::ClearData);
    EXPECT_EQ(questions, QStringList{"Potvrzení: Vymazat data?"});
    int count = 0;
    ASSERT_TRUE(wide->GetDataCount(count));
    EXPECT_EQ(count, 2);
    answer = true;
    tree->OnCommand(TreeCmd::ClearData);
    ASSERT_TRUE(wide->GetDataCount(count));
    EXPECT_EQ(count, 0);
    ASSERT_TRUE(wave->GetDataCount(count));
    EXPECT_EQ(count, 0);

    // Without a cell in the selection there is nothing to confirm: a warning replaces the
    // question. Comparing the whole list also shows that the two runs before gave no message.
    questions.clear();
    Select({empty});
    tree->OnCommand(TreeCmd::ClearData);
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(messages, QStringList{"Varování: Vyberte prvky stromu"});
}

// The right is checked before the command asks anything, hence one message and no question.
// OnCommand still returns true: a refused command counts as handled.
TEST_F(TreeMaintenanceTest, EachCommandIsRefusedWithoutItsRight)
{
    accounts.Store().SetAccountsEnabled(1); // nobody logged in: no right at all
    const int sortKey = sorted->GetChildren().front()->SortId;
    const QString refused = "Warning: Access denied! Insufficient access rights.";
    struct Case
    {
        const char* what;
        int command;
        std::initializer_list<I_DB_TreeItem*> selection;
    };
    const Case cases[] = {
        {"sort", TreeCmd::SortChildren, {sorted}},
        {"force evaluation", TreeCmd::ForceEval, {cells}},
        {"change instrument", TreeCmd::ChangeInstrument, {cells}},
        {"clear data", TreeCmd::ClearData, {cells}},
        {"import", TreeCmd::ImportFile, {wave}},
        {"channels", TreeCmd::NumberChannels, {p1}},
        {"online database", TreeCmd::SetOnlineDb, {cells}},
        {"normal database", TreeCmd::SetNormalDb, {cells}},
        {"unlock", TreeCmd::UnlockDb, {cells}},
    };
    choice = GetInstrumentTypeName(4);
    for (const Case& c : cases) {
        Select(c.selection);
        messages.clear();
        questions.clear();
        EXPECT_TRUE(tree->OnCommand(c.command)) << c.what;
        EXPECT_EQ(messages, QStringList{refused}) << c.what;
        EXPECT_TRUE(questions.isEmpty()) << c.what;
    }
    EXPECT_EQ(sorted->GetChildren().front()->SortId, sortKey);
    EXPECT_EQ(Marks(wide), (std::vector<int>{1, 1}));
    EXPECT_EQ(db->IsOnlineDb(), 0);
}

// Two barriers protect the lock, in this order: a running service refuses the unlock with a
// message and without a question, and otherwise the user has to confirm.
TEST_F(TreeMaintenanceTest, OnlineFlagsAndUnlockRefusedWhileTheServiceRuns)
{
    Select({cells});
    tree->OnCommand(TreeCmd::SetOnlineDb);
    EXPECT_EQ(db->IsOnlineDb(), 1);
    ASSERT_TRUE(db->SetOnlineLock("host-a"));
    host.serviceRunning = true;
    tree->OnCommand(TreeCmd::UnlockDb);
    EXPECT_TRUE(db->IsOnlineLocked());
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(questions.isEmpty());
    host.serviceRunning = false;
    answer = false;
    tree->OnCommand(TreeCmd::UnlockDb);
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(db->IsOnlineLocked());
    answer = true;
    tree->OnCommand(TreeCmd::UnlockDb);
    EXPECT_FALSE(db->IsOnlineLocked());
    tree->OnCommand(TreeCmd::SetNormalDb);
    EXPECT_EQ(db->IsOnlineDb(), 0);
}

// Cells are taken in row order, not in the order of selection. Spec is the first dynamic cell by
// row and sets the kind, so Wave is left out, while the static Wide and Wide2 always fit. Without
// Spec, Wave itself sets the kind.
TEST_F(TreeMaintenanceTest, MultigraphTakesStaticCellsAndTheFirstDynamicKind)
{
    Select({spec, wide, wave, wide2});
    tree->OnCommand(TreeCmd::MultiGraph);
    // Row order: Wide, Spec, Wave, Wide2; the time cell is of another kind.
    EXPECT_EQ(host.calls.filter("multigraph"), QStringList{"multigraph Wide,Spec,Wide2"});
    host.calls.clear();
    Select({wave, wide});
    tree->OnCommand(TreeCmd::MultiGraph);
    EXPECT_EQ(host.calls.filter("multigraph"), QStringList{"multigraph Wide,Wave"});
}

// The result tells whether any row changed, so a call on rows that are already right gives false.
TEST_F(TreeMaintenanceTest, ApplyVisibilityShowsExactlyTheVisibleItems)
{
    const int rows = tree->Rows().RowCount();
    EXPECT_FALSE(tree->ApplyVisibility(nullptr));
    pump->SetVisible(false);
    sorted->GetChildren()[1]->SetVisible(false);
    EXPECT_TRUE(tree->ApplyVisibility(nullptr));
    EXPECT_LT(tree->FindItemIndex(pump), 0);
    EXPECT_LT(tree->FindItemIndex(p1), 0);
    EXPECT_LT(tree->FindItemIndex(sorted->GetChildren()[1]), 0);
    EXPECT_GE(tree->FindItemIndex(sorted->GetChildren()[2]), 0);
    // One row goes for the child of Sorted and nine for the machine: Pump, its four points and the
    // four cells. Their own visible flags stay set; it is the hidden parent that removes them.
    EXPECT_EQ(tree->Rows().RowCount(), rows - 1 - 9);
    pump->SetVisible(true);
    sorted->GetChildren()[1]->SetVisible(true);
    EXPECT_TRUE(tree->ApplyVisibility(nullptr));
    EXPECT_EQ(tree->Rows().RowCount(), rows);
    // Expanded states are kept: the points show again under the pump.
    EXPECT_GE(tree->FindItemIndex(p1), 0);
    EXPECT_FALSE(tree->ApplyVisibility(nullptr));
}

TEST(FftLimitRoundTrip, KeepsTheLinesUpToTheLimit)
{
    const double pi = 3.14159265358979323846;
    ValueItem sine[8];
    for (int t = 0; t < 8; ++t)
        sine[t].Value = float(std::sin(2.0 * pi * t / 8.0));
    struct Case
    {
        double limit;
        bool hann;
        double kept;
        double rms;
    };
    const Case cases[] = {
        {1.0, false, 100.0, 0.0},
        {0.25, false, 25.0, 0.0},  // line 1 of 4 stays: the sine is whole
        {0.0, false, 0.0, 100.0},  // only the mean (0) is left
        {1.0, true, 100.0, 0.0},   // the window is undone where it is not 0
    };
    for (const Case& c : cases) {
        const TreeCommands::FftRoundTrip trip = TreeCommands::FftLimitRoundTrip(sine, 8, c.limit, c.hann);
        ASSERT_EQ(trip.samples.size(), 8u) << c.limit;
        EXPECT_NEAR(trip.keptPercent, c.kept, 1e-9) << c.limit;
        // The samples are stored as float, which is why the error gets a wider tolerance than the
        // kept share.
        EXPECT_NEAR(trip.rmsPercent, c.rms, 1e-3) << c.limit << " " << c.hann;
    }
    // One sample is too short for a round trip and gives an empty result.
    EXPECT_TRUE(TreeCommands::FftLimitRoundTrip(sine, 1, 1.0, false).samples.empty());
}

TEST_F(TreeMaintenanceTest, FftTestMakesACloneWithTheRoundTripOfEachRecord)
{
    // Two records of 4 samples; one of 6 asks first.
    auto* odd = static_cast<CDataCellDynamic*>(AddCell(cells, DCK_Time, "Odd"));
    ValueItem six[6] = {};
    int id = 0;
    ASSERT_TRUE(odd->StoreTime(&id, 6, 1, six, 0.0f, 1, TimeValueToFileTime(4.0e11), 0.001, 25.0));
    // Odd was added after the tree had loaded, so it has no row to select until the reload.
    tree->Reload();
    tree->ExpandAll(Root());
    struct Case
    {
        CDataCell* cell;
        bool yes;
        QString name;
        int records;
        int questions;
    };
    const Case cases[] = {
        {wave, true, "Wave_FFT/IFFT_0.5 - cmp:50 % rms :0 % Hanning", 2, 0},
        {odd, false, "Odd_FFT/IFFT_0.5 - cmp:0 % rms :0 % Hanning", 0, 1},
    };
    for (const Case& c : cases) {
        // A decimal comma is accepted, and the name of the clone shows the value with a point.
        typed = "0,5";
        choice = "Hann";
        answer = c.yes;
        questions.clear();
        Select({c.cell});
        tree->OnCommand(TreeCmd::FftTest);
        EXPECT_EQ(questions.size(), c.questions) << c.name.toStdString();
        // A new clone is expected as the last child of the point. Even after a No it exists, but
        // without records and with cmp:0 in its name. The rms is 0 for Wave because its samples
        // are zeros.
        CDataCell* clone = static_cast<CDataCell*>(cells->GetChildren().back());
        EXPECT_EQ(clone->Name, c.name);
        int count = -1;
        ASSERT_TRUE(clone->GetDataCount(count));
        EXPECT_EQ(count, c.records) << c.name.toStdString();
        EXPECT_GE(tree->FindItemIndex(clone), 0);
    }
    messages.clear();
    Select({wide});
    tree->OnCommand(TreeCmd::FftTest);
    EXPECT_EQ(messages, QStringList{"Chyba: Vyberte bunku casovy zaznam"});
    messages.clear();
    typed = "abc";
    Select({wave});
    tree->OnCommand(TreeCmd::FftTest);
    EXPECT_EQ(messages, QStringList{"Chyba: Nelze prevest 'abc' na cislo"});
}

} // namespace
