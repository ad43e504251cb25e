/*
 * Checks what a selection of measuring cells answers when asked for a value its cells have in
 * common. The fixture builds a small tree, the tests put cells into it and select some of them,
 * and later changes to those cells show in the next query because the selection refers to the
 * cells themselves. A query has two results: the returned bool and the value written to its
 * argument, which holds either the common value or a mark for disagreement. The table from
 * ValueCases drives the same check over many parameters, and the remaining tests cover queries
 * with rules of their own.
 */
#include "model/DataCellSelection.h"

#include "model/Branch.h"
#include "model/DataCellFactory.h"
#include "model/DataCellRecord.h"
#include "support/FakeDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Two measuring points with one sensor and a machine under a root; cells
// made by the factory and owned by the tree.
class MultiCellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        machine = AddBranch(root.get(), kBranchMachine);
        pointA = AddBranch(machine, kBranchMeasPoint1D);
        pointB = AddBranch(machine, kBranchMeasPoint1D);
    }

    // The parent takes over the new branch through AddChild, so callers keep a plain pointer and
    // must not delete it.
    CBranch* AddBranch(CBranch* parent, int type)
    {
        auto* branch = new CBranch(&db, parent, type);
        parent->AddChild(branch);
        return branch;
    }

    // A cell goes under pointA unless a parent is given; a default argument cannot name a member,
    // so null stands for it.
    CDataCell* Make(int kind, CBranch* parent = nullptr)
    {
        if (!parent)
            parent = pointA;
        CDataCell* cell = CreateDataCell(kind, &db, parent);
        // An ASSERT macro returns without a value and cannot be used in a function that returns a
        // pointer. A failure is therefore only recorded here, and the tests assert the returned
        // pointer before using it.
        EXPECT_NE(cell, nullptr) << kind;
        if (cell)
            parent->AddChild(cell);
        return cell;
    }

    // Must stay declared before root: members are destroyed in reverse order, so the tree goes
    // first, while the database its branches and cells were given still exists.
    FakeDb db;
    // The one owner in the fixture; the three pointers below lead into its tree.
    std::unique_ptr<CBranch> root;
    CBranch* machine = nullptr;
    CBranch* pointA = nullptr;
    CBranch* pointB = nullptr;
};

using Setter = std::function<void(CDataCell&, double)>;
using Query = std::function<bool(const CDataCellSelection&, double&)>;

// Brings queries on int, float and double arguments to one signature, so that a single table can
// hold them all.
template <typename T, typename Q>
Query AsDouble(Q query)
{
    return [query](const CDataCellSelection& s, double& out) {
        T value{};
        const bool ok = query(s, value);
        // Copied even when the query returned false, because the value written on failure is
        // checked too.
        out = double(value);
        return ok;
    };
}

// One parameter to examine: a cell kind that has it, how to set it and how to ask for it.
struct ValueCase
{
    std::string name;
    int kind;
    Setter set;
    Query query;
    // Both values are exactly representable in the parameter's own type, so the trip through
    // double loses nothing and can be compared with EXPECT_EQ.
    double a;
    double b;
    // What the query writes when the cells differ: -1 for some parameters, 0 for others.
    double disagreement;
};

std::vector<ValueCase> ValueCases()
{
    using S = CDataCellSelection;
    // Turns a pointer to a member query into a Query; f serves the float parameters and i the int
    // ones. The pointer is captured by value, so the result outlives this function. The
    // phase-shift frequency is a double and calls AsDouble directly.
    auto f = [](bool (S::*q)(float&) const) { return AsDouble<float>([q](const S& s, float& v) { return (s.*q)(v); }); };
    auto i = [](bool (S::*q)(int&) const) { return AsDouble<int>([q](const S& s, int& v) { return (s.*q)(v); }); };
    // Columns are name, kind, setter, query, common value a, differing value b and disagreement
    // mark. For BandFmax the two values are only 0.5 apart, 1000 and 1000.5, and must still count
    // as different.
    return {
        {"Length", DCK_Wideband, [](CDataCell& c, double v) { c.SetLength(float(v)); }, f(&S::GetCommonLength), 1.5, 2.0, -1.0},
        {"Fmin", DCK_Spec, [](CDataCell& c, double v) { c.SetFmin(float(v)); }, f(&S::GetCommonFmin), 10.0, 2.5, -1.0},
        {"BandFmax", DCK_Wideband, [](CDataCell& c, double v) { c.SetBandFmax(float(v)); }, f(&S::GetCommonBandFmax), 1000.0, 1000.5, -1.0},
        {"Fmax", DCK_Spec, [](CDataCell& c, double v) { c.SetFmax(float(v)); }, f(&S::GetCommonFmax), 400.0, 800.0, -1.0},
        {"Overlap", DCK_EnvSpec, [](CDataCell& c, double v) { c.SetOverlap(float(v)); }, f(&S::GetCommonOverlap), 0.5, 0.0, -1.0},
        {"DemodFmin", DCK_EnvWideband, [](CDataCell& c, double v) { c.SetDemodFmin(float(v)); }, f(&S::GetCommonDemodFmin), 500.0, 1000.0, -1.0},
        {"DemodFmax", DCK_EnvTime, [](CDataCell& c, double v) { c.SetDemodFmax(float(v)); }, f(&S::GetCommonDemodFmax), 5000.0, 10000.0, -1.0},
        {"KRYLSampleRate", DCK_KRYL, [](CDataCell& c, double v) { c.SetKRYLSampleRate(float(v)); }, f(&S::GetCommonKRYLSampleRate), 2048.0, 4096.0, -1.0},
        {"Lines", DCK_Spec, [](CDataCell& c, double v) { c.SetLines(int(v)); }, i(&S::GetCommonLines), 800, 1600, -1},
        {"Averages", DCK_Orbit, [](CDataCell& c, double v) { c.SetAverages(int(v)); }, i(&S::GetCommonAverages), 4, 8, -1},
        {"RecordSampleRate", DCK_Record, [](CDataCell& c, double v) { c.SetRecordSampleRate(int(v)); }, i(&S::GetCommonRecordSampleRate), 25600, 51200, -1},
        {"SpeedChannel", DCK_Speed, [](CDataCell& c, double v) { c.SetSpeedChannel(int(v)); }, i(&S::GetCommonSpeedChannel), 2, 3, -1},
        {"DetectType", DCK_Wideband, [](CDataCell& c, double v) { c.SetDetectType(int(v)); }, i(&S::GetCommonDetectType), 1, 2, 0},
        {"EnvDetectType", DCK_EnvWideband, [](CDataCell& c, double v) { c.SetEnvDetectType(int(v)); }, i(&S::GetCommonEnvDetectType), 2, 3, 0},
        {"WindowType", DCK_Spec, [](CDataCell& c, double v) { c.SetWindowType(int(v)); }, i(&S::GetCommonWindowType), 1, 2, 0},
        {"AveragingType", DCK_DC, [](CDataCell& c, double v) { c.SetAveragingType(int(v)); }, i(&S::GetCommonAveragingType), 1, 2, 0},
        {"Orders", DCK_Order, [](CDataCell& c, double v) { c.SetOrders(int(v)); }, i(&S::GetCommonOrders), 10, 20, 0},
        {"IntervalType", DCK_Spec, [](CDataCell& c, double v) { c.IntervalType = int(v); }, i(&S::GetCommonIntervalType), 1, 3, 0},
        {"Interval", DCK_Wideband, [](CDataCell& c, double v) { c.Interval = int(v); }, i(&S::GetCommonInterval), 7, 0, -1},
        {"ToRoute", DCK_Manual, [](CDataCell& c, double v) { c.ToRoute = int(v); }, i(&S::GetCommonToRoute), 1, 0, 0},
        {"Resolution", DCK_PhaseShift, [](CDataCell& c, double v) { c.SetResolution(int(v)); }, i(&S::GetCommonResolution), 4, 8, 0},
        {"PhaseShiftFreq", DCK_PhaseShift, [](CDataCell& c, double v) { c.SetPhaseShiftFreq(v); },
         AsDouble<double>([](const S& s, double& v) { return s.GetCommonPhaseShiftFreq(v); }), 25.0, 50.0, -1.0},
    };
}

TEST_F(MultiCellTest, CommonValueOfCellsOfOneKind)
{
    for (const ValueCase& row : ValueCases()) {
        SCOPED_TRACE(row.name);
        CDataCell* first = Make(row.kind);
        // Placed under the other measuring point, since the cells need not share a parent to have
        // a common value.
        CDataCell* second = Make(row.kind, pointB);
        CDataCell* third = Make(row.kind);
        ASSERT_TRUE(first && second && third);
        const CDataCellSelection selection({first, second, third});

        for (CDataCell* cell : selection)
            row.set(*cell, row.a);
        double out = -99.0;
        EXPECT_TRUE(row.query(selection, out));
        EXPECT_EQ(out, row.a);

        // Only the last cell differs: the examination must reach it.
        row.set(*third, row.b);
        out = -99.0;
        const bool ok = row.query(selection, out);
        // Phase-shift frequency and resolution end at a differing value.
        const bool endsAtDifference = row.name == "Resolution" || row.name == "PhaseShiftFreq";
        // True means that all cells have the parameter, not that they agree: Lines of 800, 800 and
        // 1600 returns true with -1. Resolution of 4, 4 and 8 returns false with 0.
        EXPECT_EQ(ok, !endsAtDifference);
        EXPECT_EQ(out, row.disagreement);
    }
}

// With no cells every yes-or-no question is answered false, including those that ask about all
// cells, where an empty set might be expected to pass.
TEST_F(MultiCellTest, EmptySelectionAnswersNothing)
{
    const CDataCellSelection empty;
    // An empty selection has kind 0, while cells of different kinds give -1.
    EXPECT_EQ(empty.GetCommonKind(), 0);
    QString name = QStringLiteral("x");
    EXPECT_FALSE(empty.GetCommonName(name));
    EXPECT_EQ(name, QStringLiteral("---"));
    EXPECT_FALSE(empty.AllOneChannel());
    EXPECT_FALSE(empty.AllTwoChannel());
    EXPECT_FALSE(empty.AllStatic());
    EXPECT_FALSE(empty.AllSpectrum());
    EXPECT_FALSE(empty.AllImage());
    EXPECT_FALSE(empty.AllSupportAbsLimits());
    EXPECT_FALSE(empty.AllSameQuantity());
    EXPECT_FALSE(empty.AnyHasData());

    for (const ValueCase& row : ValueCases()) {
        double out = 0.0;
        EXPECT_FALSE(row.query(empty, out)) << row.name;
    }
    // One variable goes through the queries below, each of which leaves its own value for no
    // answer: -1 for the subtype, 1 for the route entry and 0 for the others.
    int value = 5;
    EXPECT_FALSE(empty.GetCommonSubType(value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(empty.GetCommonParentType(value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(empty.GetCommonChannel(0, value));
    EXPECT_EQ(value, 0);
    EXPECT_FALSE(empty.GetCommonRouteEntry(value));
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(empty.GetCommonInputFlag(0, true, value));
    EXPECT_EQ(value, 0);
    UnitDesc unit(UR_None + 2, UP_None);
    EXPECT_FALSE(empty.GetCommonUnit(unit));
    EXPECT_TRUE(unit.IsEqual(EmptyUnitDesc()));
}

TEST_F(MultiCellTest, MixedKinds)
{
    CDataCell* wideband = Make(DCK_Wideband);
    CDataCell* spectrum = Make(DCK_Spec);
    ASSERT_TRUE(wideband && spectrum);
    wideband->SetFmin(2.0f);
    spectrum->SetFmin(2.0f);

    const CDataCellSelection staticFirst({wideband, spectrum});
    EXPECT_EQ(staticFirst.GetCommonKind(), -1);
    int subType = 0;
    EXPECT_FALSE(staticFirst.GetCommonSubType(subType));
    EXPECT_EQ(subType, -1);
    float hz = 0.0f;
    // The kinds differ, but both cells have an Fmin of 2.0, and the query looks at the parameter
    // rather than the kind.
    EXPECT_TRUE(staticFirst.GetCommonFmin(hz));
    EXPECT_EQ(hz, 2.0f);
    EXPECT_FALSE(staticFirst.GetCommonBandFmax(hz)); // the spectrum has none
    int lines = 0;
    EXPECT_FALSE(staticFirst.GetCommonLines(lines)); // the first cell has none
    EXPECT_FALSE(staticFirst.AllStatic());
    EXPECT_FALSE(staticFirst.AllSpectrum());
    EXPECT_TRUE(staticFirst.AllOneChannel());
    EXPECT_TRUE(staticFirst.AllSupportAbsLimits());

    // The same two cells in reverse order, so that the cell without lines is met second instead of
    // first.
    const CDataCellSelection spectrumFirst({spectrum, wideband});
    EXPECT_FALSE(spectrumFirst.GetCommonLines(lines)); // a later cell has none

    CDataCell* smax = Make(DCK_SMAX);
    ASSERT_TRUE(smax);
    // The wideband cell counts as one-channel and the SMAX cell does not, so neither answer holds
    // for the whole selection.
    const CDataCellSelection channels({wideband, smax});
    EXPECT_FALSE(channels.AllOneChannel());
    EXPECT_FALSE(channels.AllTwoChannel());
}

// Cells that agree in lacking a parameter still have no common value, even when they are of one
// kind.
TEST_F(MultiCellTest, WidebandPairHasNoLines)
{
    CDataCell* a = Make(DCK_Wideband);
    CDataCell* b = Make(DCK_Wideband);
    ASSERT_TRUE(a && b);
    const CDataCellSelection selection({a, b});
    int lines = 0;
    EXPECT_FALSE(selection.GetCommonLines(lines));
    EXPECT_EQ(selection.GetCommonKind(), DCK_Wideband);
    EXPECT_TRUE(selection.AllStatic());
}

TEST_F(MultiCellTest, NameIsComparedCaseSensitively)
{
    CDataCell* a = Make(DCK_Wideband);
    CDataCell* b = Make(DCK_Spec);
    ASSERT_TRUE(a && b);
    a->SetName(QStringLiteral("Bearing A"));
    b->SetName(QStringLiteral("Bearing a"));
    const CDataCellSelection selection({a, b});
    QString name;
    // Differing names return false, whereas most number queries return true and leave only a mark
    // in the value.
    EXPECT_FALSE(selection.GetCommonName(name));
    EXPECT_EQ(name, QStringLiteral("---"));

    b->SetName(QStringLiteral("Bearing A"));
    EXPECT_TRUE(selection.GetCommonName(name));
    EXPECT_EQ(name, QStringLiteral("Bearing A"));
}

TEST_F(MultiCellTest, SubTypeParentTypeAndChannel)
{
    CDataCell* a = Make(DCK_Wideband);
    CDataCell* b = Make(DCK_Wideband, pointB);
    ASSERT_TRUE(a && b);
    a->SubType = 4;
    b->SubType = 4;
    // The channel number comes first and the input index second, so GetCommonChannel(0, value)
    // gives 3 below.
    a->SetChannel(3, 0);
    b->SetChannel(3, 0);
    const CDataCellSelection selection({a, b});

    int value = 0;
    EXPECT_TRUE(selection.GetCommonSubType(value));
    EXPECT_EQ(value, 4);
    EXPECT_TRUE(selection.GetCommonParentType(value));
    // The parents are two different branches; what is compared is their type.
    EXPECT_EQ(value, kBranchMeasPoint1D);
    EXPECT_TRUE(selection.GetCommonChannel(0, value));
    EXPECT_EQ(value, 3);

    b->SubType = 5;
    b->SetChannel(1, 0);
    // Differing subtypes return true with -1, and differing channels return false with 0. Mixed
    // kinds also leave -1 for the subtype, so only the returned bool tells the two situations
    // apart.
    EXPECT_TRUE(selection.GetCommonSubType(value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(selection.GetCommonChannel(0, value));
    EXPECT_EQ(value, 0);

    CDataCell* onMachine = Make(DCK_Wideband, machine);
    ASSERT_TRUE(onMachine);
    const CDataCellSelection parents({a, onMachine});
    EXPECT_FALSE(parents.GetCommonParentType(value));
    EXPECT_EQ(value, 0);
}

TEST_F(MultiCellTest, UnitsAndQuantities)
{
    CDataCell* a = Make(DCK_Wideband);
    CDataCell* b = Make(DCK_Spec);
    ASSERT_TRUE(a && b);
    const UnitDesc unit(UR_G, UP_None);
    a->SetUnit(unit);
    b->SetUnit(unit);
    const CDataCellSelection selection({a, b});

    UnitDesc common;
    EXPECT_TRUE(selection.GetCommonUnit(common));
    EXPECT_TRUE(common.IsEqual(unit));
    EXPECT_TRUE(selection.AllSameQuantity());

    // Same quantity under another prefix: the unit differs, the quantity not.
    b->SetUnit(UnitDesc(UR_G, UP_None + 1));
    // True with an empty unit means that the cells have units that differ. False, as for the
    // recording further down, means that a cell has no unit at all.
    EXPECT_TRUE(selection.GetCommonUnit(common));
    EXPECT_TRUE(common.IsEqual(EmptyUnitDesc()));
    EXPECT_TRUE(selection.AllSameQuantity());

    b->SetUnit(UnitDesc(UR_Hz, UP_None));
    EXPECT_FALSE(selection.AllSameQuantity());

    CDataCell* record = Make(DCK_Record); // no unit
    ASSERT_TRUE(record);
    const CDataCellSelection withRecord({a, record});
    EXPECT_FALSE(withRecord.GetCommonUnit(common));
}

TEST_F(MultiCellTest, RouteEntry)
{
    struct Row
    {
        int first;
        int second;
        int expected;
    };
    // The third number is the expected answer. An entry of 0 on both cells is reported as 2, just
    // like an entry of 2, and 1 marks disagreement, as for 2 and 3.
    const Row rows[] = {{0, 0, 2}, {2, 3, 1}, {3, 3, 3}, {2, 2, 2}};
    CDataCell* a = Make(DCK_Wideband);
    CDataCell* b = Make(DCK_Manual);
    ASSERT_TRUE(a && b);
    const CDataCellSelection selection({a, b});
    for (const Row& row : rows) {
        a->RouteEntry = row.first;
        b->RouteEntry = row.second;
        int entry = -5;
        EXPECT_TRUE(selection.GetCommonRouteEntry(entry)) << row.first << "," << row.second;
        EXPECT_EQ(entry, row.expected) << row.first << "," << row.second;
    }

    // Dynamic cells go on routes but have no route entry.
    CDataCell* spectrum = Make(DCK_Spec);
    ASSERT_TRUE(spectrum);
    const CDataCellSelection mixed({a, spectrum});
    int entry = -5;
    // The value is 1 here as well, so callers need the returned false to tell a missing entry from
    // differing ones.
    EXPECT_FALSE(mixed.GetCommonRouteEntry(entry));
    EXPECT_EQ(entry, 1);
}

TEST_F(MultiCellTest, InputFlagsOfRecordings)
{
    // The cast relies on the factory making a CDataCellRecord for this kind. A null result stays
    // null through it, so the assertion below still catches a failed Make.
    auto* a = static_cast<CDataCellRecord*>(Make(DCK_Record));
    auto* b = static_cast<CDataCellRecord*>(Make(DCK_Record));
    ASSERT_TRUE(a && b);
    const CDataCellSelection selection({a, b});
    // Flags are stored per input as AC, DC.
    const auto setAc1 = [](CDataCellRecord* cell, uint8_t on) { cell->Block.inputFlags[0] = on; };

    struct Row
    {
        uint8_t a;
        uint8_t b;
        int expected;
    };
    // The answer has three states: 1 when the flag is on in both cells, 2 when it is off in both,
    // and 0 when they differ. Zero therefore does not mean off.
    for (const Row& row : {Row{1, 1, 1}, Row{1, 0, 0}, Row{0, 0, 2}}) {
        setAc1(a, row.a);
        setAc1(b, row.b);
        int state = -1;
        EXPECT_TRUE(selection.GetCommonInputFlag(0, true, state));
        EXPECT_EQ(state, row.expected) << int(row.a) << "," << int(row.b);
    }

    int state = -1;
    // Input index 4 gets no answer even though both cells are recordings; the state is set to 0,
    // and the returned false separates this from differing flags.
    EXPECT_FALSE(selection.GetCommonInputFlag(4, true, state));
    EXPECT_EQ(state, 0);
    CDataCell* wideband = Make(DCK_Wideband);
    ASSERT_TRUE(wideband);
    const CDataCellSelection mixed({a, wideband});
    EXPECT_FALSE(mixed.GetCommonInputFlag(0, true, state));
    EXPECT_EQ(state, 0);
}

TEST_F(MultiCellTest, AnyHasDataLooksAtEveryCell)
{
    CDataCell* a = Make(DCK_Wideband); // never saved: no data
    CDataCell* b = Make(DCK_Wideband);
    ASSERT_TRUE(a && b);
    const CDataCellSelection selection({a, b});
    EXPECT_FALSE(selection.AnyHasData());
    // The second cell alone is given an ID and the data flag, so a true answer shows that the
    // search went on past the first.
    b->ID = 12;
    b->DbFlags |= kCellFlagHasData;
    EXPECT_TRUE(selection.AnyHasData());
}

// Follows an edit of several cells at once: detectors 1 and 3 first give the disagreement mark 0,
// then 2 is set on each cell and becomes the common value.
TEST_F(MultiCellTest, ChangeAppliedToAllCellsBecomesCommon)
{
    CDataCell* a = Make(DCK_Wideband);
    CDataCell* b = Make(DCK_Wideband, pointB);
    CDataCell* c = Make(DCK_EnvWideband); // has no detector of its own
    ASSERT_TRUE(a && b && c);
    a->SetDetectType(1);
    b->SetDetectType(3);
    a->SetName(QStringLiteral("A"));
    b->SetName(QStringLiteral("B"));
    const CDataCellSelection selection({a, b});
    int detector = -1;
    ASSERT_TRUE(selection.GetCommonDetectType(detector));
    ASSERT_EQ(detector, 0);

    // The selection is const, yet its cells can be changed: only the list of pointers is fixed.
    for (CDataCell* cell : selection) {
        cell->SetDetectType(2);
        cell->SetName(QStringLiteral("Overall"));
    }
    EXPECT_TRUE(selection.GetCommonDetectType(detector));
    EXPECT_EQ(detector, 2);
    QString name;
    EXPECT_TRUE(selection.GetCommonName(name));
    EXPECT_EQ(name, QStringLiteral("Overall"));

    // A cell lacking the parameter keeps the page from offering it at all.
    CDataCellSelection withEnvelope({a, b});
    // A null pointer is ignored rather than stored, so the count below is 3 for a, b and c.
    withEnvelope.Add(nullptr);
    withEnvelope.Add(c);
    EXPECT_EQ(withEnvelope.GetCount(), 3);
    EXPECT_FALSE(withEnvelope.GetCommonDetectType(detector));
}

} // namespace
