/*
 * Checks how tree items deal with the cells below them: where a cell may be dropped, how cells are
 * collected and searched, and how alarms, confirmations and output assignments work over a
 * subtree. TestCell replaces the data and alarm answers of a real cell with values the test sets,
 * and RecordingWindow keeps the progress reports for comparison. Most tests start from a fresh
 * Plant, whose shape and order of insertion fix the expected results, so a change there affects
 * many of them.
 */
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "platform/InfoWnd.h"
#include "support/FakeDb.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A cell of a chosen kind whose data and alarm answers the test sets.
class TestCell : public CDataCell
{
public:
    // The kind alone decides the two type queries below: 6 answers as speed, 4 as DC, and others
    // such as 1 and 7 as neither.
    TestCell(I_Db* db, I_DB_TreeItem* parent, int kind) : CDataCell(db, parent), m_kind(kind) {}
    int GetKind() const override { return m_kind; }
    bool IsSpeed() const override { return m_kind == 6; }
    bool IsDC() const override { return m_kind == 4; }
    bool HasDataInTimeFilter() override { return InFilter; }
    bool RecalcSeverity(I_InfoWnd*, double fromPercent, double toPercent) override
    {
        // Recorded on every call, so a test can see both how often the cell was evaluated and
        // which share of the progress it was given.
        Ranges.emplace_back(fromPercent, toPercent);
        SetSeverityId(NewSeverity);
        return RecalcOk;
    }

    bool InFilter = false;
    bool RecalcOk = true;
    // Severity that an evaluation leaves on the cell; -1 stands for none.
    int NewSeverity = -1;
    std::vector<std::pair<double, double>> Ranges;

private:
    int m_kind;
};

// Stores the reports in the order they arrive. A combined report adds to both lists, so a text and
// its percentage share an index as long as nothing else is reported.
class RecordingWindow : public I_InfoWnd
{
public:
    void SetText(const QString& text) override { Texts << text; }
    void SetProgress(double percent) override { Progress.push_back(percent); }
    void SetTextAndProgress(const QString& text, double percent) override
    {
        Texts << text;
        Progress.push_back(percent);
    }
    void SetCaption(const QString&) override {}

    QStringList Texts;
    std::vector<double> Progress;
};

// The new branch takes its database from the parent and belongs to the tree once it is added;
// callers keep the returned pointer for access, not for deleting.
CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
{
    auto* b = new CBranch(parent->GetDb(), parent, type);
    b->Name = name;
    parent->AddChild(b);
    return b;
}

TestCell* AddCell(I_DB_TreeItem* parent, int kind)
{
    auto* c = new TestCell(parent->GetDb(), parent, kind);
    parent->AddChild(c);
    return c;
}

// Plant: M1 {P1 {wideband, spectrum}, speed}, F {M2 {P2 {DC}}}, M3 {P3 {wideband}}
struct Plant
{
    // Declared before root and so destroyed after it, because the items hold a pointer to this
    // database.
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch *m1, *p1, *f, *m2, *p2, *m3, *p3;
    TestCell *wideband, *spectrum, *speed, *dc, *wideband3;

    Plant()
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        m1 = AddBranch(root.get(), kBranchMachine, QStringLiteral("M1"));
        p1 = AddBranch(m1, kBranchMeasPoint2D, QStringLiteral("P1"));
        wideband = AddCell(p1, 1);
        spectrum = AddCell(p1, 7);
        speed = AddCell(m1, 6);
        f = AddBranch(root.get(), kBranchPlain, QStringLiteral("F"));
        m2 = AddBranch(f, kBranchMachine, QStringLiteral("M2"));
        p2 = AddBranch(m2, kBranchMeasPoint1D, QStringLiteral("P2"));
        dc = AddCell(p2, 4);
        m3 = AddBranch(root.get(), kBranchMachine, QStringLiteral("M3"));
        p3 = AddBranch(m3, kBranchMeasPoint3D, QStringLiteral("P3"));
        wideband3 = AddCell(p3, 1);
    }
};

} // namespace

TEST(TreeItemCells, DropRulesWithCells)
{
    Plant t;
    const struct {
        const I_DB_TreeItem* item;
        const I_DB_TreeItem* target;
        bool allowed;
        const char* what;
    } rows[] = {
        {t.wideband, t.p2, true, "cell under point"},
        {t.wideband, t.m2, false, "wideband cell under machine"},
        {t.speed, t.m2, true, "speed cell under machine"},
        {t.dc, t.m1, true, "DC cell under machine"},
        {t.wideband, t.f, false, "cell under folder"},
        {t.wideband, t.dc, true, "cell onto cell"},
        {t.m2, t.dc, false, "branch onto cell"},
    };
    // A machine takes speed and DC cells directly, while a wideband cell needs a measuring point.
    // Folders take no cell at all. A cell may be dropped onto another cell, but a branch may not.
    for (const auto& r : rows)
        EXPECT_EQ(I_DB_TreeItem::CanPlaceUnder(r.item, r.target), r.allowed) << r.what;

    EXPECT_TRUE(t.p2->CanAcceptItems({t.wideband, t.spectrum}));
    // One refused entry is enough to refuse the list: the speed cell could go under M2, the
    // wideband cell could not.
    EXPECT_FALSE(t.m2->CanAcceptItems({t.speed, t.wideband}));
}

TEST(TreeItemCells, CollectCellsInTreeOrderWithoutDuplicates)
{
    Plant t;
    std::vector<CDataCell*> cells = {t.dc};
    // The qualified name calls the base class form and not the one CBranch has. It leaves out
    // cells already in the list, so the DC cell stays in front and does not appear again at its
    // place in the tree.
    t.root->I_DB_TreeItem::CollectCells(cells);
    EXPECT_EQ(cells, (std::vector<CDataCell*>{t.dc, t.wideband, t.spectrum, t.speed, t.wideband3}));

    cells = {t.dc};
    t.p2->CollectCells(cells); // the branch's form appends without a duplicate test
    EXPECT_EQ(cells, (std::vector<CDataCell*>{t.dc, t.dc}));

    // The speed cell is listed beforehand and keeps that place; the walk then adds M1 itself and
    // the rest below it, parents before children.
    std::vector<I_DB_TreeItem*> items = {t.speed};
    t.m1->CollectSubtree(items);
    EXPECT_EQ(items, (std::vector<I_DB_TreeItem*>{t.speed, t.m1, t.p1, t.wideband, t.spectrum}));

    EXPECT_EQ(t.spectrum->GetMeasPointAbove(), t.p1);
    // The speed cell hangs directly on the machine, so the climb to the root meets no measuring
    // point.
    EXPECT_EQ(t.speed->GetMeasPointAbove(), nullptr);
}

TEST(TreeItemCells, SearchByKindAndMachineWithData)
{
    Plant t;
    EXPECT_EQ(I_DB_TreeItem::FindNext(t.p1, 0, kItemClassCell, 7), t.spectrum);
    EXPECT_EQ(I_DB_TreeItem::FindNext(t.p1, 0, kItemClassCell, 6), t.speed); // after climbing into M1
    EXPECT_EQ(t.wideband->FindNextMachine(), t.m2);
    EXPECT_EQ(t.wideband->FindNextMeasPoint(), t.p2);

    EXPECT_EQ(t.m1->FindNextMachineWithData(), nullptr);
    t.wideband3->InFilter = true;
    // M2 is passed over because its DC cell still has no data in the time filter.
    EXPECT_EQ(t.m1->FindNextMachineWithData(), t.m3);
    EXPECT_EQ(t.m3->FindNextMachineWithData(), nullptr); // never the start item
    t.dc->InFilter = true;
    // M2 comes before M3 in tree order, so it is found first now that both have data.
    EXPECT_EQ(t.root->FindNextMachineWithData(), t.m2);
}

TEST(TreeItemCells, ReevaluateAlarmsSplitsTheRangeOverTheCells)
{
    FakeDb db;
    CBranch machine(&db, nullptr, kBranchMachine);
    CBranch* point = AddBranch(&machine, kBranchMeasPoint1D, QStringLiteral("P"));
    std::vector<TestCell*> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(AddCell(point, 1));
    // The failing cell sits in the middle, so that cells after it show whether the loop goes on.
    cells[2]->RecalcOk = false;

    RecordingWindow window;
    EXPECT_FALSE(machine.ReevaluateAlarms(20.0, 70.0, &window));
    // The span of 50 is divided among five cells, 10 each. What is reported is the start of a
    // cell's share, so 70.0% never appears.
    EXPECT_EQ(window.Texts, (QStringList{"20.0%", "30.0%", "40.0%", "50.0%", "60.0%"}));
    EXPECT_EQ(window.Progress, (std::vector<double>{20.0, 30.0, 40.0, 50.0, 60.0}));
    for (TestCell* cell : cells)
        ASSERT_EQ(cell->Ranges.size(), 1u); // a failure does not stop the loop
    EXPECT_DOUBLE_EQ(cells[4]->Ranges[0].first, 60.0);
    EXPECT_DOUBLE_EQ(cells[4]->Ranges[0].second, 70.0);

    CBranch empty(&db, nullptr, kBranchMachine);
    // Without cells there is nothing to fail, so the result is true; the window may be null.
    EXPECT_TRUE(empty.ReevaluateAlarms(0.0, 100.0, nullptr));
}

TEST(TreeItemCells, RecalcSeverityOfTheSubtree)
{
    Plant t;
    t.db.Severities = {{11, QStringLiteral("ok"), 0, 1}, {12, QStringLiteral("alert"), 0, 3}};
    t.wideband->SeverityId = 11;
    t.dc->SeverityId = 12;
    t.m3->SeverityId = 12; // stale: recomputed from its empty-state cells
    // The alert reaches the root from the DC cell through P2, M2 and F. The cells' own severities
    // are taken as they stand: evaluating a TestCell here would have set it to -1, and P1 could
    // not end with 11.
    EXPECT_EQ(t.root->RecalcSeverity(), 12);
    EXPECT_EQ(t.p1->GetSeverityId(), 11);
    EXPECT_EQ(t.m1->GetSeverityId(), 11);
    EXPECT_EQ(t.f->GetSeverityId(), 12);
    EXPECT_EQ(t.m3->GetSeverityId(), -1);
}

TEST(TreeItemCells, ConfirmAndUndoConfirmCells)
{
    Plant t;
    ASSERT_TRUE(t.m1->ConfirmCells(1000.0));
    // The second confirmation moves 1000 into the backup field, from where the undo below brings
    // it back.
    ASSERT_TRUE(t.m1->ConfirmCells(2000.0));
    EXPECT_EQ(t.wideband->GetConfirmDtTm(), 2000.0);
    EXPECT_EQ(t.speed->GetConfirmDtTmBckp(), 1000.0);
    EXPECT_EQ(t.dc->GetConfirmDtTm(), 0.0); // outside the subtree
    ASSERT_TRUE(t.m1->UndoConfirmCells());
    EXPECT_EQ(t.wideband->GetConfirmDtTm(), 1000.0);

    t.spectrum->Params.reset(); // a cell without parameters cannot be confirmed
    EXPECT_FALSE(t.m1->ConfirmCells(3000.0));
    EXPECT_EQ(t.wideband->GetConfirmDtTm(), 3000.0); // the others still are
}

TEST(TreeItemCells, InitConfirmTimesFromNotes)
{
    Plant t;
    // The note belongs to M1, so it reaches the cells of P1 and the speed cell but not the DC cell
    // under M2.
    ASSERT_TRUE(t.m1->AddConfirmationNote(5000.0));
    RecordingWindow window;
    EXPECT_TRUE(t.root->InitConfirmTimesFromNotes(&window, 0.0, 100.0));
    EXPECT_EQ(t.wideband->GetConfirmDtTm(), 5000.0);
    EXPECT_EQ(t.speed->GetConfirmDtTm(), 5000.0);
    EXPECT_EQ(t.dc->GetConfirmDtTm(), 0.0);
    ASSERT_FALSE(window.Progress.empty());
    EXPECT_EQ(window.Progress.front(), 0.0);
    // The whole tree is saved afterwards.
    EXPECT_NE(std::find(t.db.Saved.begin(), t.db.Saved.end(), t.root.get()), t.db.Saved.end());

    t.db.FailSave.insert(t.m3);
    EXPECT_FALSE(t.root->InitConfirmTimesFromNotes(nullptr, 0.0, 100.0)); // the failed save is reported
}

TEST(TreeItemCells, OutputAssignments)
{
    Plant t;
    t.p1->SetOnlineInstrumentGuid(QStringLiteral("unit-1"));
    t.wideband->GetCellParams()->Loop.LoopNumber = 2;
    // Relay 0 is a real relay and must be reported; -1 is the value for none.
    t.spectrum->GetCellParams()->Relay.RelayNumber = 0;
    // The instrument is known through the measuring point, so this cell is left out in spite of
    // its loop number.
    t.speed->GetCellParams()->Loop.LoopNumber = 1; // no measuring point above
    std::vector<OutputAssignment> out;
    t.root->CollectOutputAssignments(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].Cell, t.wideband);
    EXPECT_EQ(out[0].InstrumentGuid, QStringLiteral("unit-1"));
    EXPECT_EQ(out[0].LoopNumber, 2);
    EXPECT_EQ(out[0].RelayNumber, -1);
    EXPECT_EQ(out[1].Cell, t.spectrum);
    EXPECT_EQ(out[1].RelayNumber, 0);

    std::vector<CDataCell*> cells;
    t.root->CollectCellsOfInstrument(QStringLiteral("unit-1"), &cells);
    // P1 carries the instrument, and both cells below it belong to that instrument.
    EXPECT_EQ(cells, (std::vector<CDataCell*>{t.wideband, t.spectrum}));
}
