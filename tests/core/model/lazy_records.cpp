#include "model/LazyRecord.h"

#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/CellAlarms.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/TreeParams.h"
#include "model/dbinterface/CellItemRec.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

// Cells keep their default records unmade until first asked for. What a
// reader gets must not depend on whether the record was made.

namespace {

TEST(LazyRecordPtr, PendingDefaultIsMadeOnceNullStaysNull)
{
    auto pending = LazyRecordPtr<GraphView>::Default();
    EXPECT_TRUE(pending);
    EXPECT_TRUE(pending.IsPending());
    EXPECT_EQ(pending.IfMade(), nullptr);
    GraphView* made = pending.get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->ToText(), GraphView().ToText());
    EXPECT_FALSE(pending.IsPending());
    EXPECT_EQ(pending.get(), made);
    EXPECT_EQ(pending.IfMade(), made);

    LazyRecordPtr<GraphView> none;
    EXPECT_FALSE(none);
    EXPECT_EQ(none.get(), nullptr);
    none = std::move(pending);
    EXPECT_EQ(none.get(), made);
    EXPECT_FALSE(pending);

    // A stored record is replaced (and freed) by a pending default, and the
    // default made later is a fresh one.
    none->Grid = 4;
    none.SetDefault();
    EXPECT_TRUE(none.IsPending());
    EXPECT_EQ(none->Grid, GraphView().Grid);

    auto taken = LazyRecordPtr<Labels>::Default();
    std::unique_ptr<Labels> labels = taken.Take();
    ASSERT_TRUE(labels);
    EXPECT_EQ(labels->vLabels.GetCount(), 0);
    EXPECT_FALSE(taken);
    taken = nullptr;
    EXPECT_FALSE(taken);
}

// Graph workers may ask a cell for its view at the same time: one record is
// made and every thread gets it.
TEST(LazyRecordPtr, ThreadsAskingAtOnceGetTheSameRecord)
{
    constexpr int kThreads = 8;
    for (int round = 0; round < 50; ++round) {
        auto view = LazyRecordPtr<GraphView>::Default();
        std::atomic<int> ready{0};
        std::vector<GraphView*> seen(kThreads, nullptr);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                ++ready;
                while (ready.load() < kThreads) {
                }
                seen[size_t(t)] = view.get();
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (GraphView* record : seen)
            ASSERT_EQ(record, view.IfMade());
        ASSERT_NE(view.IfMade(), nullptr);
    }
}

class LazyCellRecords : public ::testing::Test
{
protected:
    void SetUp() override
    {
        point = new CBranch(&db, nullptr, kBranchMeasPoint1D);
        db.TreeRoot.Reset(point);
        CellItemRec row;
        row.ID = 7;
        row.Name = QStringLiteral("Cell 7");
        row.DataType = DCK_Spec;
        row.MeasConditions[0] = DCK_Spec;
        row.GraphView = GraphView().ToText();
        row.Labels = Labels().ToText();
        row.Bands = BandsXml().ToText();
        row.Limits = LimPackVect().ToText();
        row.XmlParams = XmlCellParams().ToText();
        cell = CreateDataCellFromRow(&db, row);
        ASSERT_NE(cell, nullptr);
        cell->Parent = point;
        point->AddChild(cell);
    }

    bool NothingMade() const
    {
        return cell->View.IsPending() && cell->UserLabels.IsPending() && cell->Bands.IsPending() &&
               cell->Limits.IsPending() && cell->Params.IsPending();
    }

    FakeDb db;
    CBranch* point = nullptr; // owned by db
    CDataCell* cell = nullptr;
};

QString Count(size_t n) { return QString::number(qulonglong(n)); }

// Every reader that need not make a record answers the defaults while it is
// pending, and the changed record once it was made through the cell's own
// accessors.
TEST_F(LazyCellRecords, ReadersAnswerTheDefaultsBeforeFirstUseAndTheChangeAfter)
{
    struct Case
    {
        const char* what;
        std::function<QString(CDataCell&)> read;
        std::function<void(CDataCell&)> change;
        QString before;
        QString after;
    };
    const std::vector<Case> cases = {
        {"confirmation time", [](CDataCell& c) { return QString::number(c.GetConfirmDtTm()); },
         [](CDataCell& c) { c.GetCellParams()->ConfirmDtTm = 5000.0; }, "0", "5000"},
        {"confirmation backup", [](CDataCell& c) { return QString::number(c.GetConfirmDtTmBckp()); },
         [](CDataCell& c) { c.GetCellParams()->ConfirmDtTm_Bckp = 250.0; }, "0", "250"},
        {"online collection", [](CDataCell& c) { return QString::number(c.GetEnableInOnline()); },
         [](CDataCell& c) { c.GetCellParams()->EnableInOnline = 0; }, "1", "0"},
        {"view detector", [](CDataCell& c) { return QString::number(c.GetViewDetectType(false)); },
         [](CDataCell& c) { c.GetGraphView()->ViewDetectTp = 2; }, "0", "2"},
        {"limit packs",
         [](CDataCell& c) {
             std::vector<LimitsPack*> packs;
             GetLimitPacks(&c, packs, true);
             return Count(packs.size()) + QLatin1Char('/') + Count(CloneLimPackVect(&c)->limVect.GetCount());
         },
         [](CDataCell& c) { c.GetLimits()->limVect.AddNew()->name = QStringLiteral("ISO"); }, "0/0", "1/1"},
        {"bands",
         [](CDataCell& c) {
             BandList bands;
             c.GetBands(bands, true);
             const bool found = FindBandByGuid(&c, QStringLiteral("{B}")) != nullptr;
             return Count(bands.size()) + QLatin1Char('/') + Count(c.CloneBands()->BandVect.GetCount()) +
                    (found ? QStringLiteral(" found") : QString());
         },
         [](CDataCell& c) { c.GetBandsXml()->BandVect.AddNew()->guid = QStringLiteral("{B}"); }, "0/0", "1/1 found"},
        {"labels", [](CDataCell& c) { return Count(c.CloneLabels()->vLabels.GetCount()); },
         [](CDataCell& c) { c.GetLabels()->vLabels.AddNew()->guid = QStringLiteral("{L}"); }, "0", "1"},
        {"output assignments",
         [](CDataCell& c) {
             std::vector<OutputAssignment> outputs;
             static_cast<CBranch*>(c.Parent)->CollectOutputAssignments(outputs);
             return outputs.empty() ? QStringLiteral("none") : QString::number(outputs.front().LoopNumber);
         },
         [](CDataCell& c) { c.GetCellParams()->Loop.LoopNumber = 3; }, "none", "3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.read(*cell), c.before) << c.what;
    EXPECT_TRUE(NothingMade());
    for (const Case& c : cases) {
        c.change(*cell);
        EXPECT_EQ(c.read(*cell), c.after) << c.what;
    }
}

// Changes that go through the cell's operations rather than the record.
TEST_F(LazyCellRecords, OperationsOnAPendingRecordStartFromTheDefaults)
{
    EXPECT_TRUE(cell->SetConfirmDtTm(9000.0));
    EXPECT_EQ(cell->GetConfirmDtTm(), 9000.0);
    EXPECT_EQ(cell->GetConfirmDtTmBckp(), 0.0);
    EXPECT_TRUE(cell->SetEnableInOnline(0));
    EXPECT_EQ(cell->GetEnableInOnline(), 0);

    // A copy of a cell whose view and labels were never made reads the
    // defaults; one of a changed cell copies the change.
    std::unique_ptr<CDataCell> copy(cell->Clone(&db, point));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetGraphView()->ToText(), GraphView().ToText());
    cell->GetGraphView()->Grid = 9;
    cell->GetLabels()->vLabels.AddNew()->text = QStringLiteral("peak");
    copy->CopyViewFrom(cell);
    EXPECT_EQ(copy->GetGraphView()->Grid, 9);
    ASSERT_EQ(copy->GetLabels()->vLabels.GetCount(), 1);
    EXPECT_EQ(copy->GetLabels()->vLabels.GetAt(0)->text, QStringLiteral("peak"));
    // Copying defaults over a changed view gives the defaults again.
    std::unique_ptr<CDataCell> fresh(CreateDataCell(DCK_Spec, &db, point));
    ASSERT_TRUE(fresh);
    copy->CopyViewFrom(fresh.get());
    EXPECT_EQ(copy->GetGraphView()->ToText(), GraphView().ToText());
    EXPECT_EQ(copy->GetLabels()->vLabels.GetCount(), 0);

    // A record taken away stays away: the cell has no parameters then.
    cell->Params.reset();
    EXPECT_EQ(cell->GetCellParams(), nullptr);
    EXPECT_FALSE(cell->SetConfirmDtTm(1.0));
    EXPECT_EQ(cell->GetConfirmDtTm(), 0.0);
    EXPECT_EQ(cell->GetEnableInOnline(), 0);
}

} // namespace
