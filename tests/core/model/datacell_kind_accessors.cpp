/*
 * Checks that each of the 20 kinds answers just the accessors its conditions hold. A table lists
 * settable accessors with their query, setter, getter, owning kinds and the answer expected
 * elsewhere, and tests run it against all kinds. Cells are made through the factory from a row, so
 * the real kind classes are at work. To prove that a value is truly stored, a test sets it on one
 * cell, takes the conditions out, writes them into a row and reads a second cell from it; the
 * stored bytes are all that carries the value across.
 */
#include "model/dbinterface/CellItemRec.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"

#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace {

// A cell of the kind read from a row that stores def.
std::unique_ptr<CDataCell> CellFromStoredForm(I_Db* db, int kind, const CellMeasDef& def)
{
    CellItemRec row;
    row.ID = 500 + kind;
    row.DataType = kind;
    // Must come before the factory call, which reads the conditions from the row. WriteTo gets a
    // bare pointer, so the row's buffer has to be large enough for the whole stored form.
    def.WriteTo(row.MeasConditions.data());
    // The factory returns a raw pointer that the caller owns, and null for an unknown kind.
    return std::unique_ptr<CDataCell>(CreateDataCellFromRow(db, row));
}

std::unique_ptr<CDataCell> EmptyCell(I_Db* db, int kind) { return CellFromStoredForm(db, kind, CellMeasDef()); }

// Values pass as double so that float, int and double accessors fit one table; the setters cast
// back. A value put through it must therefore be exact in all three types.
struct AccessorCase
{
    const char* name;
    std::function<bool(const CDataCell&)> has;
    std::function<void(CDataCell&, double)> set;
    std::function<double(const CDataCell&)> get;
    std::set<int> kinds; // the kinds that answer it
    double absent;       // what the other kinds give
};

// Every settable accessor with the kinds that keep it in their conditions.
const std::vector<AccessorCase>& AccessorCases()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const std::vector<AccessorCase> cases = {
        {"Length", [](const CDataCell& c) { return c.HasLength(); },
         [](CDataCell& c, double v) { c.SetLength(float(v)); }, [](const CDataCell& c) { return c.GetLength(); },
         {1, 2, 5, 9, 10, 12, 15, 16}, 0.0},
        {"Fmin", [](const CDataCell& c) { return c.HasFmin(); }, [](CDataCell& c, double v) { c.SetFmin(float(v)); },
         [](const CDataCell& c) { return c.GetFmin(); }, {1, 7, 9, 15}, 0.0},
        {"BandFmax", [](const CDataCell& c) { return c.HasBandFmax(); },
         [](CDataCell& c, double v) { c.SetBandFmax(float(v)); }, [](const CDataCell& c) { return c.GetBandFmax(); },
         {1, 5, 9, 12}, 0.0},
        {"Fmax", [](const CDataCell& c) { return c.HasFmax(); }, [](CDataCell& c, double v) { c.SetFmax(float(v)); },
         [](const CDataCell& c) { return c.GetFmax(); }, {7, 8}, 0.0},
        {"Lines", [](const CDataCell& c) { return c.HasLines(); }, [](CDataCell& c, double v) { c.SetLines(int(v)); },
         [](const CDataCell& c) { return c.GetLines(); }, {7, 8}, 0.0},
        {"WindowType", [](const CDataCell& c) { return c.HasWindowType(); },
         [](CDataCell& c, double v) { c.SetWindowType(int(v)); },
         [](const CDataCell& c) { return c.GetWindowType(); }, {7, 8}, 0.0},
        {"Averages", [](const CDataCell& c) { return c.HasAverages(); },
         [](CDataCell& c, double v) { c.SetAverages(int(v)); }, [](const CDataCell& c) { return c.GetAverages(); },
         {1, 2, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 17, 18}, 0.0},
        {"AveragingType", [](const CDataCell& c) { return c.HasAveragingType(); },
         [](CDataCell& c, double v) { c.SetAveragingType(int(v)); },
         [](const CDataCell& c) { return c.GetAveragingType(); }, {1, 2, 4, 5, 6, 7, 8, 11, 13, 14, 17}, 0.0},
        {"Overlap", [](const CDataCell& c) { return c.HasOverlap(); },
         [](CDataCell& c, double v) { c.SetOverlap(float(v)); }, [](const CDataCell& c) { return c.GetOverlap(); },
         {7, 8}, 0.0},
        {"DemodFmin", [](const CDataCell& c) { return c.HasDemodFmin(); },
         [](CDataCell& c, double v) { c.SetDemodFmin(float(v)); },
         [](const CDataCell& c) { return c.GetDemodFmin(); }, {2, 8, 10}, 0.0},
        {"DemodFmax", [](const CDataCell& c) { return c.HasDemodFmax(); },
         [](CDataCell& c, double v) { c.SetDemodFmax(float(v)); },
         [](const CDataCell& c) { return c.GetDemodFmax(); }, {2, 8, 10}, 0.0},
        {"Orders", [](const CDataCell& c) { return c.HasOrders(); },
         [](CDataCell& c, double v) { c.SetOrders(int(v)); }, [](const CDataCell& c) { return c.GetOrders(); },
         {13}, 0.0},
        {"SpeedChannel", [](const CDataCell& c) { return c.HasSpeedChannel(); },
         [](CDataCell& c, double v) { c.SetSpeedChannel(int(v)); },
         [](const CDataCell& c) { return c.GetSpeedChannel(); }, {6}, -1.0},
        {"DetectType", [](const CDataCell& c) { return c.HasDetectType(); },
         [](CDataCell& c, double v) { c.SetDetectType(int(v)); },
         [](const CDataCell& c) { return c.GetDetectType(); }, {1}, 0.0},
        {"EnvDetectType", [](const CDataCell& c) { return c.HasEnvDetectType(); },
         [](CDataCell& c, double v) { c.SetEnvDetectType(int(v)); },
         [](const CDataCell& c) { return c.GetEnvDetectType(); }, {2}, 0.0},
        {"KRYLSampleRate", [](const CDataCell& c) { return c.HasKRYLSampleRate(); },
         [](CDataCell& c, double v) { c.SetKRYLSampleRate(float(v)); },
         [](const CDataCell& c) { return c.GetKRYLSampleRate(); }, {15}, 0.0},
        {"RecordSampleRate", [](const CDataCell& c) { return c.HasRecordSampleRate(); },
         [](CDataCell& c, double v) { c.SetRecordSampleRate(int(v)); },
         [](const CDataCell& c) { return c.GetRecordSampleRate(); }, {16}, 0.0},
        {"PhaseShiftFreq", [](const CDataCell& c) { return c.SupportsPhaseShiftFreq(); },
         [](CDataCell& c, double v) { c.SetPhaseShiftFreq(v); },
         [](const CDataCell& c) { return c.GetPhaseShiftFreq(); }, {18}, 0.0},
        {"BinInputParam", [](const CDataCell& c) { return c.HasBinInputParam(); },
         [](CDataCell& c, double v) { c.SetBinInputParam(int(v)); },
         [](const CDataCell& c) { return c.GetBinInputParam(); }, {20}, -1.0},
    };
    return cases;
}

} // namespace

TEST(DataCellKindAccessors, EveryKindAnswersExactlyItsOwnAccessors)
{
    FakeDb db;
    for (int kind = 1; kind <= 20; ++kind) {
        std::unique_ptr<CDataCell> cell = EmptyCell(&db, kind);
        ASSERT_NE(cell, nullptr) << "kind " << kind;
        for (const AccessorCase& c : AccessorCases())
            EXPECT_EQ(c.has(*cell), c.kinds.count(kind) == 1) << c.name << " kind " << kind;
        // Resolution has no row in the table, so its two kinds are named here.
        EXPECT_EQ(cell->HasResolution(), kind == DCK_APS || kind == DCK_PhaseShift) << "kind " << kind;
    }
}

// A value set through an accessor a kind answers travels in the stored form
// into another cell of the kind; a kind without the accessor stores nothing
// for it and keeps giving the base's answer.
TEST(DataCellKindAccessors, SetValuesTravelInTheStoredFormOnlyForTheirKinds)
{
    FakeDb db;
    // A whole number survives the casts to float and int unchanged, and 37 differs from both
    // absent answers, 0 and -1, so a setter that does nothing can't pass for an owning kind.
    const double value = 37.0;
    for (int kind = 1; kind <= 20; ++kind) {
        for (const AccessorCase& c : AccessorCases()) {
            SCOPED_TRACE(testing::Message() << c.name << " kind " << kind);
            std::unique_ptr<CDataCell> cell = EmptyCell(&db, kind);
            CellMeasDef before;
            // A kind may return false here; the setter must not change that answer.
            const bool stores = cell->GetMeasConditions(before);
            // Called also on kinds that don't have the accessor, where it must have no effect: the
            // block stays the same and the getter keeps giving the absent answer.
            c.set(*cell, value);
            CellMeasDef after;
            EXPECT_EQ(cell->GetMeasConditions(after), stores);
            if (c.kinds.count(kind) == 0) {
                EXPECT_EQ(after.block, before.block);
                EXPECT_DOUBLE_EQ(c.get(*cell), c.absent);
                continue;
            }
            // Shows that the value reached the conditions and isn't just remembered in the cell
            // object.
            EXPECT_NE(after.block, before.block);
            // A second cell built from the bytes alone: if its getter returns 37, writing and
            // reading agree on the value's place in the stored form.
            std::unique_ptr<CDataCell> copy = CellFromStoredForm(&db, kind, after);
            EXPECT_DOUBLE_EQ(c.get(*copy), value);
        }
    }
}

TEST(DataCellKindAccessors, ChannelsOfOneAndTwoInputKindsAndOfTheOthers)
{
    FakeDb db;
    // Together the two sets cover 14 of the 20 kinds; 3, 6, 11, 16, 19 and 20 take no channel and
    // go through the last branch.
    const std::set<int> oneInput{1, 2, 4, 7, 8, 9, 10, 13, 14, 15};
    const std::set<int> twoInputs{5, 12, 17, 18};
    for (int kind = 1; kind <= 20; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        std::unique_ptr<CDataCell> cell = EmptyCell(&db, kind);
        CellMeasDef before;
        cell->GetMeasConditions(before);
        // which 1 names the second input of a two-input kind; one input takes it as its own.
        cell->SetChannel(11, 0);
        cell->SetChannel(12, 1);
        // For one input, 11, 12 and 13 land in the same place and the last one wins. For two
        // inputs, 11 goes to the first, while 12 and then 13 go to the second, so 2 also names the
        // second input when setting. When reading, the second is index 1, and index 2 gives 0.
        cell->SetChannel(13, 2);
        CellMeasDef after;
        cell->GetMeasConditions(after);
        std::unique_ptr<CDataCell> copy = CellFromStoredForm(&db, kind, after);
        if (oneInput.count(kind)) {
            EXPECT_EQ(copy->GetChannel(0), 13);
            EXPECT_EQ(copy->GetChannel(1), 0);
        } else if (twoInputs.count(kind)) {
            EXPECT_EQ(copy->GetChannel(0), 11);
            EXPECT_EQ(copy->GetChannel(1), 13);
            EXPECT_EQ(copy->GetChannel(2), 0);
        } else {
            EXPECT_EQ(after.block, before.block);
            EXPECT_EQ(copy->GetChannel(0), 0);
        }
    }
}

TEST(DataCellKindAccessors, UnitTravelsInTheStoredFormOfTheKindsWithAUnit)
{
    FakeDb db;
    // Not the default in either part, so a stored form that lost the unit or its prefix would
    // show.
    const UnitDesc unit(UR_Meter, UP_Micro);
    for (int kind = 1; kind <= 20; ++kind) {
        SCOPED_TRACE(testing::Message() << "kind " << kind);
        std::unique_ptr<CDataCell> cell = EmptyCell(&db, kind);
        // Also called on 16, 18, 19 and 20, the kinds without a unit, which must ignore it: their
        // copy reads back UR_None.
        cell->SetUnit(unit);
        CellMeasDef def;
        cell->GetMeasConditions(def);
        std::unique_ptr<CDataCell> copy = CellFromStoredForm(&db, kind, def);
        UnitDesc back;
        copy->GetUnit(back, 0);
        // The kinds with a unit are those the kind table names.
        EXPECT_EQ(back.IsEqual(unit), copy->HasUnit());
        if (!copy->HasUnit()) {
            EXPECT_EQ(back.row, UR_None);
        }
    }
}
