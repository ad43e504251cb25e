/*
 * Route and online settings of data cells are checked here on an in-memory tree, without a window.
 * A test puts cells under measuring points, builds a rows object from them, changes its fields as
 * text the way a page would, and lets Check and Apply judge and write them. The online rows also
 * take a list of the outputs in use, gathered from the whole tree, so loop and relay numbers must
 * be set on the cells before that list is collected. The instrument of each point decides which
 * cells compete for an output.
 */
#include "support/FakeDb.h"

#include "celldlg/CellOnline.h"
#include "celldlg/DataCellRoute.h"

#include "common/NumberText.h"
#include "model/DataCellFactory.h"
#include "model/TreeParams.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <functional>

namespace {

// An in-memory plant: Plant / M / P1 and P2 on instrument A, P3 on B.
class CellPages : public ::testing::Test
{
protected:
    // P1 and P2 share an instrument so that their outputs can clash, while P3 on another
    // instrument is the counter-example.
    void SetUp() override
    {
        root = new CBranch(&db, nullptr, kBranchPlain);
        root->Name = "Plant";
        CBranch* machine = Branch(root, kBranchMachine, "M");
        p1 = Branch(machine, kBranchMeasPoint1D, "P1");
        p2 = Branch(machine, kBranchMeasPoint1D, "P2");
        p3 = Branch(machine, kBranchMeasPoint1D, "P3");
        p1->SetOnlineInstrumentGuid("A");
        p2->SetOnlineInstrumentGuid("A");
        p3->SetOnlineInstrumentGuid("B");
        db.TreeRoot.Reset(root);
    }
    // Lets go of the tree while db still exists, since its branches and cells were built with a
    // pointer to db.
    void TearDown() override { db.TreeRoot.Reset(nullptr); }

    CBranch* Branch(CBranch* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(&db, parent, type);
        branch->Name = name;
        branch->ID = ++ids;
        parent->AddChild(branch);
        return branch;
    }
    // An ID of -1 marks a cell that was not saved yet. The name uses the counter before it is
    // raised: SetUp leaves ids at 4, so the first saved cell is called "c4" and has ID 5.
    CDataCell* Cell(int kind, CBranch* parent, bool saved = true)
    {
        CDataCell* cell = CreateDataCell(kind, &db, parent);
        cell->Name = QString("c%1").arg(ids);
        cell->ID = saved ? ++ids : -1;
        parent->AddChild(cell);
        return cell;
    }
    // A snapshot of the tree as it is now. Numbers set on a cell afterwards are not in a list
    // collected earlier.
    std::vector<OutputAssignment> Uses() const
    {
        std::vector<OutputAssignment> uses;
        root->CollectOutputAssignments(uses);
        return uses;
    }

    FakeDb db;
    CBranch* root = nullptr;
    CBranch *p1{}, *p2{}, *p3{};
    int ids = 0;
};

QString Various() { return g_strCellDlg.VariousVal; }

TEST_F(CellPages, RouteRowsShowCommonValuesAndWriteOnlyWhatChanged)
{
    struct Case
    {
        const char* what;
        // A function rather than a list, so that the cells of a case are created only when its
        // turn comes.
        std::function<std::vector<CDataCell*>()> cells;
        const char* rows; // T transfer, I interval, M manual entry, L last reading
        QString transfer, count, unit, manual;
    };
    // Type 2 is a week and 3 a month. ToRoute 1 shows as "On" and RouteEntry 3 as "Yes".
    const auto wide = [&](int interval, int type) {
        CDataCell* cell = Cell(DCK_Wideband, p1);
        cell->Interval = interval;
        cell->IntervalType = type;
        cell->ToRoute = 1;
        cell->RouteEntry = 3;
        return cell;
    };
    // In the second case 4 and 6 differ, as do week and month, so count and unit show the marker.
    // Transfer and manual entry are equal in both cells and keep their text.
    const Case cases[] = {
        {"equal settings: their values, no marker", [&] { return std::vector{wide(4, 2), wide(4, 2)}; }, "TIM", "On",
         "4", "Week", "Yes"},
        {"different intervals and units", [&] { return std::vector{wide(4, 2), wide(6, 3)}; }, "TIM", "On", Various(),
         Various(), "Yes"},
        {"a spectrum: no manual entry", [&] { return std::vector{Cell(DCK_Spec, p1)}; }, "TIL", "", "", "", ""},
        {"an image cell in the selection: no route rows",
         [&] { return std::vector{wide(4, 2), Cell(DCK_Img, p1)}; }, "", "", "", "", ""},
        {"a single image cell: only the last reading", [&] { return std::vector{Cell(DCK_Img, p1)}; }, "L", "", "",
         "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CDataCell*> cells = c.cells();
        const RouteSettingsRows rows(cells);
        QString shown;
        if (rows.showTransfer)
            shown += 'T';
        if (rows.showInterval)
            shown += 'I';
        if (rows.showManual)
            shown += 'M';
        if (rows.showLastReading)
            shown += 'L';
        EXPECT_EQ(shown, QString(c.rows));
        // An empty transfer text in the table means that only the set of rows is checked for that
        // case.
        if (!c.transfer.isEmpty()) {
            EXPECT_EQ(rows.transfer, c.transfer);
            EXPECT_EQ(rows.count, c.count);
            EXPECT_EQ(rows.unit, c.unit);
            EXPECT_EQ(rows.manual, c.manual);
            // The marker may be offered only when the units differ. With equal units it would be a
            // choice without meaning.
            EXPECT_EQ(rows.unitChoices.front() == Various(), c.unit == Various()) << "the marker leads its list";
        }

        // OK without a change writes every cell's own values back.
        std::vector<std::array<int, 4>> before;
        for (const CDataCell* cell : cells)
            before.push_back({cell->Interval, cell->IntervalType, cell->ToRoute, cell->RouteEntry});
        // Rows that show the marker must leave the cells alone, or 4 and 6 would be lost in the
        // second case.
        rows.Apply(cells);
        for (size_t i = 0; i < cells.size(); ++i) {
            const std::array<int, 4> after{cells[i]->Interval, cells[i]->IntervalType, cells[i]->ToRoute,
                                           cells[i]->RouteEntry};
            EXPECT_EQ(after, before[i]) << i;
        }
    }

    // Only the unit changed: the rest stays each cell's own.
    std::vector<CDataCell*> cells{wide(4, 2), wide(6, 2)};
    // The count shows the marker for 4 and 6, the unit shows the common week. Choosing the month
    // writes type 3 to both cells, and the counts stay 4 and 6.
    RouteSettingsRows rows(cells);
    rows.unit = g_strCellDlg.Interval_Month;
    rows.Apply(cells);
    EXPECT_EQ(cells[0]->IntervalType, 3);
    EXPECT_EQ(cells[1]->IntervalType, 3);
    EXPECT_EQ(cells[0]->Interval, 4);
    EXPECT_EQ(cells[1]->Interval, 6);
    // The codes for the negative choices are both 2, although their opposites differ: 1 for "On"
    // and 3 for "Yes".
    rows.transfer = g_strCellDlg.RouteOff;
    rows.manual = g_strCommon.No;
    rows.Apply(cells);
    EXPECT_EQ(cells[1]->ToRoute, 2);
    EXPECT_EQ(cells[1]->RouteEntry, 2);
}

TEST_F(CellPages, RouteCountIsClampedAndATextIsRefused)
{
    std::vector<CDataCell*> cells{Cell(DCK_Wideband, p1)};
    RouteSettingsRows rows(cells);
    // Numbers are brought into the range 0 to 50 when the edit ends. A text that is no number is
    // kept as typed, so that Check can still complain about it.
    const std::pair<const char*, QString> edits[] = {
        {"75", "50"}, {"-3", "0"}, {"12", "12"}, {"abc", "abc"},
    };
    for (const auto& [typed, shown] : edits) {
        rows.EndCountEdit(typed);
        EXPECT_EQ(rows.count, shown) << typed;
    }
    QString message;
    // The count still holds "abc", the last of the edits above.
    EXPECT_FALSE(rows.Check(message));
    EXPECT_EQ(message, "'Interval' is not a number!");
    const int interval = cells[0]->Interval;
    // Apply has to withstand a bad count by itself, even when the caller did not heed Check.
    rows.Apply(cells);
    EXPECT_EQ(cells[0]->Interval, interval) << "a refused text writes nothing";
    // The marker is no number either, but it stands for leaving the cells as they are, so both
    // EndCountEdit and Check let it pass.
    rows.EndCountEdit(g_strCommon.PrevValues);
    EXPECT_EQ(rows.count, g_strCommon.PrevValues) << "the blank marker stays";
    EXPECT_TRUE(rows.Check(message));
}

TEST_F(CellPages, RouteRowsOfANewCellAndTheLastReading)
{
    cUserGlobalSettings& settings = GetUserSettings();
    // These settings are shared by the whole process. They are put back right after the rows are
    // built, before the first expectation, so other tests see the old values.
    const int type = settings.RouteIntType, size = settings.RouteIntSize;
    settings.RouteIntType = 3;
    settings.RouteIntSize = 7;
    // Not saved, so its interval comes from the user settings, 7 months here, and not from the
    // cell.
    CDataCell* fresh = Cell(DCK_Wideband, p1, false);
    // On a saved cell 3 would show as "Yes". A new cell must start with "No" all the same.
    fresh->RouteEntry = 3;
    fresh->LastMeasured = SYSTEMTIME{};
    const RouteSettingsRows rows({fresh});
    settings.RouteIntType = type;
    settings.RouteIntSize = size;
    EXPECT_EQ(rows.count, "7");
    EXPECT_EQ(rows.unit, g_strCellDlg.Interval_Month);
    EXPECT_EQ(rows.manual, g_strCommon.No) << "a new cell starts without manual entry";
    EXPECT_EQ(rows.lastReading, g_strCellDlg.NoMeas);
    EXPECT_EQ(fresh->LastMeasured.wYear, 0) << "showing \"No reading\" changes nothing in the cell";

    CDataCell* measured = Cell(DCK_Spec, p1);
    // The time goes in as a SYSTEMTIME, and the row must give the same text as formatting the
    // original number directly.
    measured->LastMeasured = TimeValueToSystemTime(8.0e11);
    EXPECT_EQ(RouteSettingsRows({measured}).lastReading, FormatTimeValue(8.0e11));
}

TEST_F(CellPages, OnlineTransferBoxOfSeveralCells)
{
    CDataCell* on = Cell(DCK_Wideband, p1);
    CDataCell* off = Cell(DCK_Wideband, p1);
    on->SetEnableInOnline(1);
    off->SetEnableInOnline(0);
    OnlineSettingsRows rows({on, off}, Uses());
    EXPECT_EQ(rows.enable, OnlineSettingsRows::kMixed);
    EXPECT_FALSE(rows.showOutputs) << "two cells: only the box";
    // Applying the mixed state writes to neither cell, so 1 and 0 survive.
    rows.Apply({on, off});
    EXPECT_EQ(on->GetEnableInOnline(), 1);
    EXPECT_EQ(off->GetEnableInOnline(), 0);
    // The first click leaves the mixed state for unchecked and the second goes on to checked.
    rows.ClickEnable();
    EXPECT_EQ(rows.enable, OnlineSettingsRows::kUnchecked);
    rows.Apply({on, off});
    EXPECT_EQ(on->GetEnableInOnline(), 0);
    rows.ClickEnable();
    EXPECT_EQ(rows.enable, OnlineSettingsRows::kChecked);

    EXPECT_FALSE(OnlineSettingsRows({Cell(DCK_Spec, p1)}, Uses()).showOutputs) << "a spectrum: only the box";
    EXPECT_FALSE(OnlineSettingsRows({}, Uses()).showEnable);
}

TEST_F(CellPages, OnlineLoopsInUseOnTheSameInstrumentAreNotOffered)
{
    CDataCell* own = Cell(DCK_DC, p1);
    CDataCell* sameInstrument = Cell(DCK_DC, p2);
    CDataCell* otherInstrument = Cell(DCK_DC, p3);
    // Loop numbers count from 0 and their texts from 1, so number 2 is offered as "Loop :  3".
    sameInstrument->GetCellParams()->Loop.LoopNumber = 2;
    otherInstrument->GetCellParams()->Loop.LoopNumber = 3;
    own->GetCellParams()->Loop.LoopNumber = 5;
    const OnlineSettingsRows rows({own}, Uses());
    ASSERT_TRUE(rows.showOutputs);
    EXPECT_FALSE(rows.loopChoices.contains("Loop :  3")) << "loop 2 of the same instrument";
    EXPECT_TRUE(rows.loopChoices.contains("Loop :  4")) << "loop 3 of another instrument";
    EXPECT_EQ(rows.loopChoices.size(), 16) << "Not Assigned and fifteen free loops";
    EXPECT_EQ(rows.loop, "Loop :  6");
    EXPECT_TRUE(rows.LoopControlsEnabled());
    // Goes back from the text to the stored number: "Loop :  6" gives 5 again.
    EXPECT_EQ(OnlineSettingsRows::OutputNumber(rows.loop, g_strCellDlg.Loop_Loop), 5);
}

TEST_F(CellPages, OnlineValuesAndCurrentsAreWrittenAsTheRulesSay)
{
    CDataCell* cell = Cell(DCK_DC, p1);
    // A reference into the cell, so the checks after Apply see what was really written.
    XmlLoop& loop = cell->GetCellParams()->Loop;
    loop.LoopNumber = 0;
    // A current outside the list shows as an empty text. Apply takes the empty text as no choice
    // and keeps the 5.0.
    loop.Val_Lower = 5.0; // none of the list's currents
    loop.Val_Higher = 22.0;
    XmlRelay& relay = cell->GetCellParams()->Relay;
    relay.sec_ToAlarm = 7;

    OnlineSettingsRows rows({cell}, Uses());
    EXPECT_EQ(rows.lower, QString()) << "no entry for a stored 5 mA";
    EXPECT_EQ(rows.higher, OnlineSettingsRows::CurrentText(22.0));
    // Entered the wrong way round on purpose: Apply stores the smaller value for 4 mA, so 100 and
    // 0 come back as 0 and 100.
    rows.val4ma = "100";
    rows.val20ma = "0";
    rows.actDelay = "-4";
    rows.overload = OnlineSettingsRows::CurrentText(3.5);
    rows.Apply({cell});
    // A second object built from the same cell shows what was stored, while rows still holds the
    // typed texts.
    const OnlineSettingsRows again({cell}, Uses());
    EXPECT_EQ(again.val4ma, "0") << "4 mA above 20 mA: the two are swapped";
    EXPECT_EQ(again.val20ma, "100");
    EXPECT_EQ(loop.Val_Lower, 5.0) << "a current the list lacks stays stored";
    EXPECT_EQ(loop.Val_OverLoad, 3.5);
    EXPECT_EQ(relay.sec_ToAlarm, 7) << "a negative delay leaves it";
    // Apply also writes the name that goes with loop number 0.
    EXPECT_EQ(loop.Name, "Loop :  1");

    rows.val4ma = "1,5x";
    QString message;
    EXPECT_FALSE(rows.Check(message));
    // The message names the field by its caption, which for this one is the text of the 4 mA
    // current.
    EXPECT_EQ(message, "'" + OnlineSettingsRows::CurrentText(4.0) + "' is not a number!");
}

TEST_F(CellPages, OnlineRelayHeldByAnotherCellShowsItsSharedSettings)
{
    CDataCell* own = Cell(DCK_Wideband, p1);
    CDataCell* holder = Cell(DCK_Wideband, p2);
    XmlRelay& held = holder->GetCellParams()->Relay;
    // The holder sits on P2, which has the same instrument as P1, so relay 4 is the same physical
    // output for both cells.
    held.RelayNumber = 4;
    held.Latch = 1;
    held.LowerState = 0;
    held.sec_ToAlarm = 1200;
    held.sec_ToDealarm = 3;
    own->GetCellParams()->Relay.Val = 2.5;

    OnlineSettingsRows rows({own}, Uses());
    EXPECT_FALSE(rows.RelayControlsEnabled());
    // "Relay :  5" is number 4, which the holder uses. From here the rows show the holder's latch,
    // state and delays in place of the cell's own.
    rows.OnRelayChanged("Relay :  5");
    EXPECT_TRUE(rows.relayShared);
    EXPECT_TRUE(rows.latch);
    EXPECT_EQ(rows.lowerState, g_strCellDlg.Relay_Energized);
    EXPECT_EQ(rows.actDelay, FormatInteger(1200));
    rows.relayValue = "3";
    rows.Apply({own});
    const XmlRelay& mine = own->GetCellParams()->Relay;
    EXPECT_EQ(mine.RelayNumber, 4);
    // Two cells on one relay have to agree on its settings, so Apply writes the shown ones into
    // this cell too.
    EXPECT_EQ(mine.Latch, 1) << "the shown shared settings are copied";
    EXPECT_EQ(mine.sec_ToAlarm, 1200);
    EXPECT_EQ(mine.LowerState, 0);

    // Number 5 is free, so the rows turn back to the cell's own settings. The delay is still 1200
    // because Apply copied it there.
    rows.OnRelayChanged("Relay :  6");
    EXPECT_FALSE(rows.relayShared) << "a free relay shows the cell's own settings";
    EXPECT_EQ(rows.actDelay, FormatInteger(1200)) << "now the cell's own (copied) delay";
}

TEST_F(CellPages, OnlineOpenAndOkKeepsEveryStoredValueBitIdentical)
{
    CDataCell* cell = Cell(DCK_Wideband, p1);
    // The stored values have far more digits than a rounded text would need, so reading them back
    // from the shown text could change them.
    cell->SetUnit(UnitDesc(UR_InchPerSec, UP_None));
    XmlCellParams& params = *cell->GetCellParams();
    params.Loop.LoopNumber = 1;
    params.Loop.Val_4ma = 0.1234567890123;
    params.Loop.Val_20ma = 9.87654321098765;
    params.Relay.RelayNumber = 2;
    params.Relay.Val = 3.3333333333333;
    struct Stored
    {
        double val4, val20, relayVal, lower;
        int dealarm;
    };
    // Copied before the rows are built, because params refers to the live cell and would follow
    // any change.
    const Stored before{params.Loop.Val_4ma, params.Loop.Val_20ma, params.Relay.Val, params.Loop.Val_Lower,
                        params.Relay.sec_ToDealarm};
    OnlineSettingsRows rows({cell}, Uses());
    QString message;
    ASSERT_TRUE(rows.Check(message));
    rows.Apply({cell});
    // Comparing the bits is stricter than comparing doubles, where 0.0 and -0.0 count as equal.
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    EXPECT_EQ(bits(params.Loop.Val_4ma), bits(before.val4));
    EXPECT_EQ(bits(params.Loop.Val_20ma), bits(before.val20));
    EXPECT_EQ(bits(params.Relay.Val), bits(before.relayVal));
    EXPECT_EQ(params.Loop.Val_Lower, before.lower);
    EXPECT_EQ(params.Relay.sec_ToDealarm, before.dealarm);
}

} // namespace
