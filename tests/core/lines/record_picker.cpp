// The record picker's choice applied by a record vector: the kept records, the
// current record after OK and an empty choice.
#include "PlantTestKit.h"
#include "support/DbTestSupport.h"

#include "calc/RecVector.h"
#include "lines/TimeRec.h"
#include "db/DbSqlite.h"
#include "graph/RecordPickerModel.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/GraphView.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/PackedFloat.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <vector>

namespace {

// Chooses the rows of the row model whose record ids it holds, as the dialog
// does on OK.
class RowPicker : public IRecordPicker
{
public:
    // Row i of the model is headers[i], since the model is built from the same list; an id that is
    // not in it is passed over. The preselection is recorded before Collect takes the new choice.
    bool PickRecords(CDataCell* cell, const std::vector<DynRecordEntry>& headers,
                     const std::vector<DynRecordEntry>& current, std::vector<DynRecordEntry>& ticked) override
    {
        CDataSelectModel model(cell, headers, current);
        preselected = model.GetPreselectedRows();
        std::vector<int> rows;
        for (int i = 0; i < model.GetRowCount(); ++i) {
            if (std::find(ids.begin(), ids.end(), headers[size_t(i)].Id) != ids.end())
                rows.push_back(i);
        }
        model.Collect(rows);
        ticked = model.GetChosen();
        return true;
    }
    // Set by a test before SelectRecordsByDialog; preselected is filled in return.
    std::vector<int> ids;
    std::vector<int> preselected;
};

// A time cell with 6 waveforms, one second apart.
class RecordPicker : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        CBranch* root = nullptr;
        ASSERT_NO_FATAL_FAILURE(
            plantkit::OpenPlant(tmp.path(), tmp.path() + QStringLiteral("/Plant.wqd"), &sink, db, root));
        cell = new CDataCellTime(db.get(), root);
        cell->Name = QStringLiteral("Wave");
        root->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        // The save fills in id, and the loop keeps the ids in time order, so ids[0] is the oldest
        // record, at 1000, and ids[5] the newest, at 6000.
        for (int r = 0; r < 6; ++r) {
            std::vector<ValueItem> samples(4);
            DynRecordHeader header;
            header.DataLength = 4;
            header.DataStep = 1.0;
            // Starts at 0 in each round, so that each save adds a record.
            int id = 0;
            ASSERT_TRUE(db->SaveTimeRecord(cell, id, TimeValueToFileTime(1000.0 * (r + 1)), header, samples.data()));
            ids.push_back(id);
        }
        params.Cells.AddNew()->DataCellId = cell->ID;
        cUserGlobalSettings& settings = GetUserSettings();
        settings.TimeViewType = 1;
        settings.DispTimeIntType = 5; // the last 2 readings
        settings.DispTimeIntSize = 2;
        // Registered by address, so TearDown has to take it out before the fixture and its picker
        // are destroyed.
        SetRecordPicker(&picker);
    }
    void TearDown() override { SetRecordPicker(nullptr); }

    QTemporaryDir tmp;
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CDataCellTime* cell = nullptr;
    std::vector<int> ids;
    GraphParams params;
    RowPicker picker;
    std::atomic<int32_t> cancel{0};
};

// Order type 1 sorts the oldest first, type 2 the newest. The current record must follow the time
// and not the position: ids[4] is last in one order and first in the other.
TEST_F(RecordPicker, CurrentRecordIsTheNewestChosenForBothOrders)
{
    for (int order : {1, 2}) {
        SCOPED_TRACE(order);
        params.ViewParams.OrderType = order;
        CBuffer_Time buffer(db.get(), &params, &cancel);
        CTimeRecVector* vector = buffer.GetRecVector(0);
        ASSERT_NE(vector, nullptr);
        ASSERT_TRUE(vector->EnsureLoaded());
        // Leaves a gap at row 2 and drops row 5, which was preselected, so the result cannot come
        // from the earlier selection.
        picker.ids = {ids[1], ids[3], ids[4]};
        ASSERT_TRUE(vector->SelectRecordsByDialog());
        // The last 2 were kept before: rows 4 and 5 preselected.
        EXPECT_EQ(picker.preselected, (std::vector<int>{4, 5}));
        ASSERT_EQ(vector->GetCount(), 3);
        CRecTime* current = vector->GetCurrentRecord();
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->Header.Id, ids[4]);
        // The sort follows the order type.
        CRecTime* first = nullptr;
        ASSERT_TRUE(vector->GetRecord(0, first));
        EXPECT_EQ(first->Header.Id, order == 1 ? ids[1] : ids[4]);
    }
}

// An empty choice is a valid result: the call returns true, the vector stays loaded with no
// records, there is no current record, and the buffer gives no lines without failing.
TEST_F(RecordPicker, NothingChosenLeavesTheVectorLoadedButEmpty)
{
    CBuffer_Time buffer(db.get(), &params, &cancel);
    CTimeRecVector* vector = buffer.GetRecVector(0);
    ASSERT_TRUE(vector->EnsureLoaded());
    picker.ids = {};
    ASSERT_TRUE(vector->SelectRecordsByDialog());
    EXPECT_TRUE(vector->IsLoaded());
    EXPECT_EQ(vector->GetCount(), 0);
    EXPECT_EQ(vector->GetCurrentRecord(), nullptr);
    std::vector<IProviderLine*> lines;
    ASSERT_TRUE(buffer.GetProviderLines(lines));
    EXPECT_TRUE(lines.empty());
    // Without a picker nothing changes.
    SetRecordPicker(nullptr);
    // With no picker registered the call returns false, unlike the empty choice above.
    EXPECT_FALSE(vector->SelectRecordsByDialog());
}

} // namespace
