// Stored labels and bands against their overlays: which stored labels each line
// kind accepts, the unit, frequency and decibel conversions both ways, and the
// copy and band helpers.
#include "graph/LabelConversion.h"
#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "model/BandXml.h"
#include "model/Labels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

// Overlays in these tests mostly hold mm/s and stored items m/s, so a value grows by 1000 when
// loaded and shrinks by 0.001 when stored. The G unit measures another physical quantity, which
// makes it the probe for refused conversions.
const UnitDesc kMmS{UR_MeterPerSec, UP_Milli};
const UnitDesc kMS{UR_MeterPerSec, UP_None};
const UnitDesc kG{UR_G, UP_None};
const UnitDesc kHz{UR_Hz, UP_None};
const UnitDesc kRpm{UR_RPM, UP_None};

// Takes over the overlays that a loader appends and deletes them at the end of the scope, also
// when an ASSERT leaves the test early. Don't copy an instance: both copies would delete the same
// pointers.
struct Owned
{
    MovableList list;
    ~Owned()
    {
        for (IMovable* m : list)
            delete m;
    }
    // The cast yields null for an overlay that is not a label.
    CMovableLabel* At(size_t i) const { return dynamic_cast<CMovableLabel*>(list.at(i)); }
};

// Adds one item to the container and returns it, so a test can still change single members before
// loading. Box and anchor get the same point, which lets one expected x and y serve for both.
Label* AddLabel(Labels& labels, int graphType, int axeXUnit, const UnitDesc& unitY, double x, double y)
{
    Label* l = labels.vLabels.AddNew();
    // The count is read after the item was added, so the first guid is g1, the value the load test
    // looks for on the overlay.
    l->guid = QStringLiteral("g%1").arg(labels.vLabels.GetCount());
    l->graphType = graphType;
    l->type = 1;
    l->displayPart = 1;
    l->text = QStringLiteral("text");
    l->axeXUnit = axeXUnit;
    l->unitY = unitY;
    l->text_posX = x;
    l->link_posX = x;
    l->text_posY = y;
    l->link_posY = y;
    return l;
}

// Each case stores one label at x 10, y 2 and loads it for a spectrum line on a mm/s axis. A label
// that doesn't suit the line is left out of the list while the loader still returns true; false is
// kept for a null container or list.
TEST(LoadLabelsSpec, AcceptsAndConvertsAsTheLineShows)
{
    struct Case
    {
        const char* name;
        int graphType;
        int axeXUnit;
        UnitDesc unitY;
        int shownX;
        int yAxis;
        double speed;
        bool accepted;
        double x;
        double y;
    };
    // Worked out from the reference of the axis unit, not of the stored one, because the value is
    // converted to mm/s before the decibels are taken.
    const double dbOf2 = 20.0 * std::log10(2.0 / kMmS.GetDbReference());
    // x codes are 1 for Hz, 2 for RPM and 5 for orders; y axis types are 1 linear, 2 logarithmic
    // and 3 decibel. So 10 Hz becomes 10 * 60 = 600 RPM, and 10 orders at speed 25 become 10 * 25
    // = 250 Hz. Without a speed, orders have no frequency, and the label is dropped. Kind 0 is
    // stored for any line.
    const Case cases[] = {
        {"any line, Hz to RPM, m/s to mm/s", 0, 1, kMS, 2, 1, 0.0, true, 600.0, 2000.0},
        {"its own kind", kLineKindSpectrum, 1, kMmS, 1, 1, 0.0, true, 10.0, 2.0},
        {"another kind", kLineKindTime, 1, kMmS, 1, 1, 0.0, false, 0, 0},
        {"no x unit", 0, 0, kMmS, 1, 1, 0.0, false, 0, 0},
        {"x unit past orders", 0, 6, kMmS, 1, 1, 0.0, false, 0, 0},
        {"orders without speed", 0, 5, kMmS, 1, 1, 0.0, false, 0, 0},
        {"orders with speed", 0, 5, kMmS, 1, 1, 25.0, true, 250.0, 2.0},
        {"acceleration on a velocity axis", 0, 1, kG, 1, 1, 0.0, false, 0, 0},
        {"decibel axis", 0, 1, kMmS, 1, 3, 0.0, true, 10.0, dbOf2},
        {"logarithmic axis keeps values", 0, 1, kMmS, 1, 2, 0.0, true, 10.0, 2.0},
    };
    for (const Case& c : cases)
    {
        Labels labels;
        AddLabel(labels, c.graphType, c.axeXUnit, c.unitY, 10.0, 2.0);
        Owned out;
        ASSERT_TRUE(LoadLabelsSpec(&labels, &out.list, nullptr, c.shownX, kMmS, kLineKindSpectrum, c.yAxis, c.speed))
            << c.name;
        ASSERT_EQ(out.list.size(), c.accepted ? 1U : 0U) << c.name;
        if (!c.accepted)
            continue;
        const CMovableLabel* label = out.At(0);
        // The class matters as well as the values: spectrum labels have to arrive as the Dyn
        // overlay.
        ASSERT_NE(dynamic_cast<const CMovableLabelDyn*>(label), nullptr) << c.name;
        EXPECT_NEAR(label->m_boxX, c.x, 1e-9) << c.name;
        EXPECT_NEAR(label->m_anchorX, c.x, 1e-9) << c.name;
        EXPECT_NEAR(label->m_boxY, c.y, 1e-9) << c.name;
        EXPECT_NEAR(label->m_anchorY, c.y, 1e-9) << c.name;
        EXPECT_EQ(label->GetGuid(), QStringLiteral("g1")) << c.name;
        // The overlay keeps the stored kind, so a label for any line stays 0 here although it was
        // loaded for a spectrum line.
        EXPECT_EQ(label->m_lineKind, c.graphType) << c.name;
        EXPECT_GT(label->m_width, 8) << c.name;
    }
    Owned out;
    EXPECT_FALSE(LoadLabelsSpec(nullptr, &out.list, nullptr, 1, kMmS, 2, 1, 0.0));
    Labels labels;
    EXPECT_FALSE(LoadLabelsSpec(&labels, nullptr, nullptr, 1, kMmS, 2, 1, 0.0));
}

// Runs seven loaders over one table with the line kind fixed at 3. The rules differ on purpose
// between them: kind 0 passes for time but not for trend, and a unit that can't be converted
// removes a time label but leaves a trend label in place.
TEST(LoadLabels, EachLineKindHasItsAcceptanceRule)
{
    // One label per row, loaded by the named loader; accepted or not.
    struct Case
    {
        const char* name;
        int loader; // 0 time, 1 orbit time, 2 order, 3 trend, 4 speed trend, 5 speed trend 2, 6 polar
        int graphType;
        int axeXUnit;
        int shownX;
        UnitDesc unitY;
        bool accepted;
    };
    // The time loader needs Hz (code 1) on at least one side: 1 to 4 and 4 to 1 pass, 4 to 2 does
    // not. The trend loader instead compares both the kind and the x kind exactly.
    const Case cases[] = {
        {"time: stored in Hz", 0, 0, 1, 4, kMS, true},
        {"time: shown in Hz", 0, 0, 4, 1, kMS, true},
        {"time: neither in Hz", 0, 0, 4, 2, kMS, false},
        {"time: unit refused", 0, 0, 1, 1, kG, false},
        {"orbit time: any line", 1, 0, 0, 0, kMS, true},
        {"orbit time: other kind", 1, 9, 0, 0, kMS, false},
        {"order: own kind", 2, 3, 0, 0, kMS, true},
        {"trend: exact kind and x kind", 3, 3, 7, 7, kMS, true},
        {"trend: kind 0 is not shown", 3, 0, 7, 7, kMS, false},
        {"trend: other x kind", 3, 3, 6, 7, kMS, false},
        {"trend: refused unit still shown", 3, 3, 7, 7, kG, true},
        {"speed trend: any line", 4, -1, 0, 0, kMS, true},
        {"speed trend: unit refused", 4, 0, 0, 0, kG, false},
        {"speed trend 2: both units", 5, 0, 0, 0, kMS, true},
        {"polar: both axes in the unit", 6, 0, 0, 0, kMS, true},
        {"polar: unit refused", 6, 0, 0, 0, kG, false},
    };
    for (const Case& c : cases)
    {
        Labels labels;
        Label* stored = AddLabel(labels, c.graphType, c.axeXUnit, c.unitY, 1.0, 3.0);
        // The x unit counts only for loader 5, which turns 1 Hz into 60 RPM. The polar loader
        // ignores it and converts x with the y unit, so 1 m/s becomes 1000 mm/s.
        stored->_unitX = kHz;
        Owned out;
        const int kind = 3;
        bool ok = false;
        switch (c.loader)
        {
        case 0: ok = LoadLabelsTimeRec(&labels, &out.list, nullptr, c.shownX, kMmS, kind); break;
        case 1: ok = LoadLabelsOrbitTime(&labels, &out.list, nullptr, kMmS, kind); break;
        case 2: ok = LoadLabelsOrdA(&labels, &out.list, nullptr, kMmS, kind); break;
        case 3: ok = LoadLabelsTrend(&labels, &out.list, nullptr, c.shownX, kMmS, kind); break;
        case 4: ok = LoadLabelsNTrend(&labels, &out.list, nullptr, kMmS, kind); break;
        case 5: ok = LoadLabelsNTrend2(&labels, &out.list, nullptr, kRpm, kMmS, kind); break;
        default: ok = LoadLabelsPolar(&labels, &out.list, nullptr, kMmS, kind, nullptr); break;
        }
        ASSERT_TRUE(ok) << c.name;
        ASSERT_EQ(out.list.size(), c.accepted ? 1U : 0U) << c.name;
        // The trend label in G is accepted but has no converted value to compare, so for that row
        // the check ends at its presence in the list.
        if (!c.accepted || c.unitY.row != kMS.row || c.unitY.prefix != kMS.prefix)
            continue;
        const CMovableLabel* label = out.At(0);
        // 3 m/s stored, shown as 3000 mm/s.
        EXPECT_DOUBLE_EQ(label->m_boxY, 3000.0) << c.name;
        // x is copied, or converted where the line has an x unit.
        const double x = c.loader == 5 ? 60.0 : c.loader == 6 ? 1000.0 : 1.0;
        EXPECT_DOUBLE_EQ(label->m_boxX, x) << c.name;
        // Record lines commit through the line, trends and speed lines through their saver.
        EXPECT_EQ(dynamic_cast<const CMovableLabelSaved*>(label) != nullptr, c.loader >= 3) << c.name;
    }
}

class RotateQuarter : public IOrbitFrame
{
public:
    // A quarter turn each way, so a lost or doubled rotation shows.
    void OrbitToProbe(double& x, double& y) override
    {
        // x is overwritten before y is computed, so its old value has to be kept.
        const double t = x;
        x = -y;
        y = t;
    }
    void ProbeToOrbit(double& x, double& y) override
    {
        const double t = x;
        x = y;
        y = -t;
    }
};

// Follows one anchor through loading and storing with the same frame. Both directions must use it,
// or the stored point would drift by a turn with each round trip.
TEST(LoadLabelsPolar, TurnsAnchorsIntoThePlotAndBackWhenStored)
{
    Labels labels;
    Label* stored = AddLabel(labels, 0, 0, kMmS, 0.0, 0.0);
    // The anchor is moved off the box and gets two different coordinates, since a rotation of (0,
    // 0) would not show.
    stored->link_posX = 1.0;
    stored->link_posY = 2.0;
    RotateQuarter orbit;
    Owned out;
    ASSERT_TRUE(LoadLabelsPolar(&labels, &out.list, nullptr, kMmS, 1, &orbit));
    ASSERT_EQ(out.list.size(), 1U);
    ASSERT_NE(dynamic_cast<CMovableLabelPolar*>(out.list[0]), nullptr);
    EXPECT_DOUBLE_EQ(out.At(0)->m_anchorX, -2.0);
    EXPECT_DOUBLE_EQ(out.At(0)->m_anchorY, 1.0);
    // The item itself was turned (callers hand in a copy).
    EXPECT_DOUBLE_EQ(stored->link_posX, -2.0);

    Label back;
    // The plot anchor (-2, 1) is turned back to (1, 2) mm/s and then scaled by 0.001 to m/s.
    ASSERT_TRUE(StoreLabelPolar(out.At(0), &back, 7, 8, kMmS, kMS, &orbit));
    EXPECT_DOUBLE_EQ(back.link_posX, 0.001);
    EXPECT_DOUBLE_EQ(back.link_posY, 0.002);
    EXPECT_EQ(back.axeXUnit, 0);
    EXPECT_TRUE(back.unitY.IsEqual(kMS));
}

// Stores an overlay placed on a decibel axis, then loads the result on a linear and on a decibel
// axis. What is stored must be the physical value, as the same label may later be shown on an axis
// of another type.
TEST(StoreLabelSpec, WritesStoredUnitsAndKeepsThePhysicalValueAcrossAxes)
{
    CMovableLabelDyn overlay;
    overlay.Set(QStringLiteral("k"), QStringLiteral("t"), 2, 1, kLineKindSpectrum, 600.0, 0.0, 1200.0, 0.0);
    // On a decibel axis of mm/s: 20 dB above the reference.
    const double ref = kMmS.GetDbReference();
    // 20 dB is 10 times the reference and 40 dB is 100 times, by 10^(dB / 20). Both products are
    // in mm/s and take a further 0.001 on the way to m/s.
    overlay.m_boxY = 20.0;
    overlay.m_anchorY = 40.0;
    Label stored;
    stored._unitX = kRpm;
    // Set beforehand so that the later check for 0 proves the member is written, not just left
    // alone.
    stored.isBranch = 1;
    // The codes 2, 1, 3 mean shown in RPM, stored in Hz, decibel axis. Hence 600 and 1200 RPM are
    // stored as 10 and 20 Hz.
    ASSERT_TRUE(StoreLabelSpec(&overlay, &stored, 11, 12, kMmS, kMS, 2, 1, 3, 0.0));
    EXPECT_EQ(stored.guid, QStringLiteral("k"));
    EXPECT_EQ(stored.graphType, kLineKindSpectrum);
    EXPECT_EQ(stored.displayPart, 2);
    EXPECT_EQ(stored.isBranch, 0);
    EXPECT_EQ(stored.itemId, 11);
    EXPECT_EQ(stored.recordId, 12);
    EXPECT_EQ(stored.axeXUnit, 1);
    EXPECT_TRUE(stored.unitY.IsEqual(kMS));
    EXPECT_DOUBLE_EQ(stored.value, 0.0);
    EXPECT_DOUBLE_EQ(stored.text_posX, 10.0);
    EXPECT_DOUBLE_EQ(stored.link_posX, 20.0);
    EXPECT_NEAR(stored.text_posY, 10.0 * ref * 0.001, 1e-15);
    EXPECT_NEAR(stored.link_posY, 100.0 * ref * 0.001, 1e-15);

    // Shown again on a linear mm/s axis: the physical values, not decibels.
    Labels labels;
    Label* copy = labels.vLabels.AddNew();
    ASSERT_TRUE(CopyLabel(&stored, copy));
    Owned out;
    ASSERT_TRUE(LoadLabelsSpec(&labels, &out.list, nullptr, 1, kMmS, kLineKindSpectrum, 1, 0.0));
    ASSERT_EQ(out.list.size(), 1U);
    EXPECT_NEAR(out.At(0)->m_boxY, 10.0 * ref, 1e-15);
    // And on the decibel axis the 20 dB it was placed at.
    Owned db;
    // Loading the same container a second time works only because the first load left the stored
    // values unconverted.
    ASSERT_TRUE(LoadLabelsSpec(&labels, &db.list, nullptr, 1, kMmS, kLineKindSpectrum, 3, 0.0));
    EXPECT_NEAR(db.At(0)->m_boxY, 20.0, 1e-9);
    EXPECT_NEAR(db.At(0)->m_anchorY, 40.0, 1e-9);

    EXPECT_FALSE(StoreLabelSpec(nullptr, &stored, 0, 0, kMmS, kMS, 1, 1, 1, 0.0));
    EXPECT_FALSE(StoreLabelSpec(&overlay, nullptr, 0, 0, kMmS, kMS, 1, 1, 1, 0.0));
}

// One overlay with box (5, 1) and anchor (6, 2) goes through the remaining storers. Speed trend
// items get -1 as record and value, where the record storers write the record they were given and
// 0.
TEST(StoreLabel, OtherKindsFillTheirMembers)
{
    CMovableLabelStat overlay;
    overlay.Set(QStringLiteral("k"), QStringLiteral("t"), 1, 1, 2, 5.0, 1.0, 6.0, 2.0);
    struct Case
    {
        const char* name;
        int storer;
        bool result;
        int axeXUnit;
        int recordId;
        double value;
        double x;
    };
    // In the last row 5 RPM is stored as 5 / 60 Hz. The refused row has x kinds 6 and 7, which
    // don't match.
    const Case cases[] = {
        {"time record", 0, true, 4, 9, 0.0, 5.0},
        {"orbit and order", 1, true, 0, 9, 0.0, 5.0},
        {"speed trend, same x kind", 2, true, 7, -1, -1.0, 5.0},
        {"speed trend, other x kind", 3, false, 0, 0, 0.0, 0.0},
        {"speed trend with x unit", 4, true, 0, -1, -1.0, 5.0 / 60.0},
    };
    for (const Case& c : cases)
    {
        Label stored;
        bool ok = false;
        switch (c.storer)
        {
        case 0: ok = StoreLabelTimeRec(&overlay, &stored, 3, 9, kMmS, kMS, 4); break;
        case 1: ok = StoreLabelOrbitOrder(&overlay, &stored, 3, 9, kMmS, kMS); break;
        case 2: ok = UpdateStoredLabelNTrend(&overlay, &stored, 3, nullptr, kMmS, kMS, 7, 7); break;
        case 3: ok = UpdateStoredLabelNTrend(&overlay, &stored, 3, nullptr, kMmS, kMS, 6, 7); break;
        default: ok = UpdateStoredLabelNTrend2(&overlay, &stored, 3, nullptr, kMmS, kMS, kRpm, kHz); break;
        }
        ASSERT_EQ(ok, c.result) << c.name;
        // A refusal must leave the item untouched, so the guid is still empty.
        if (!c.result)
        {
            EXPECT_TRUE(stored.guid.isEmpty()) << c.name;
            continue;
        }
        EXPECT_EQ(stored.guid, QStringLiteral("k")) << c.name;
        EXPECT_EQ(stored.itemId, 3) << c.name;
        EXPECT_EQ(stored.recordId, c.recordId) << c.name;
        EXPECT_EQ(stored.axeXUnit, c.axeXUnit) << c.name;
        EXPECT_DOUBLE_EQ(stored.value, c.value) << c.name;
        EXPECT_DOUBLE_EQ(stored.text_posX, c.x) << c.name;
        EXPECT_DOUBLE_EQ(stored.text_posY, 0.001) << c.name;
        EXPECT_DOUBLE_EQ(stored.link_posY, 0.002) << c.name;
        EXPECT_TRUE(stored.unitY.IsEqual(kMS)) << c.name;
    }
    Label withX;
    ASSERT_TRUE(UpdateStoredLabelNTrend2(&overlay, &withX, 3, nullptr, kMmS, kMS, kRpm, kHz));
    EXPECT_TRUE(withX._unitX.IsEqual(kHz));
}

// The target starts with Hz and the source with RPM, so a copied x unit would be noticed.
TEST(CopyLabel, CopiesAllButTheXUnit)
{
    Label from;
    from.guid = QStringLiteral("a");
    from.graphType = 2;
    from.isBranch = 1;
    from.itemId = 3;
    from.recordId = 4;
    from.type = 5;
    from.displayPart = 2;
    from.text = QStringLiteral("t");
    from.text_posX = 1;
    from.text_posY = 2;
    from.link_posX = 3;
    from.link_posY = 4;
    from.axeXUnit = 4;
    from._unitX = kRpm;
    from.unitY = kMS;
    from.value = 9;
    Label to;
    to._unitX = kHz;
    ASSERT_TRUE(CopyLabel(&from, &to));
    EXPECT_TRUE(to._unitX.IsEqual(kHz));
    // Every other member matches: with the x unit set alike the stored texts agree.
    to._unitX = kRpm;
    // One comparison stands for many members, but it notices only those that ToText writes.
    EXPECT_EQ(to.ToText(), from.ToText());
    EXPECT_FALSE(CopyLabel(nullptr, &to));
    EXPECT_FALSE(CopyLabel(&from, nullptr));
}

// Band limits go from their stored unit to the unit of the x axis. 10 orders at speed 25 give 250
// Hz, and 10 RPM give 10 / 60 Hz; unit codes 0 and 6 leave the limits as they are, even with a
// speed or an RPM axis.
TEST(BandXmlToMovableBand, ConvertsFrequencyUnitsOnly)
{
    struct Case
    {
        int unit;
        double speed;
        int xCode;
        double from;
        double to;
    };
    const Case cases[] = {
        {1, 0.0, 1, 10.0, 20.0},   // Hz on Hz
        {1, 0.0, 2, 600.0, 1200.0}, // Hz on RPM
        {5, 25.0, 1, 250.0, 500.0}, // orders on Hz
        {2, 0.0, 1, 10.0 / 60.0, 20.0 / 60.0},
        {6, 25.0, 1, 10.0, 20.0}, // no frequency unit: as stored
        {0, 25.0, 2, 10.0, 20.0},
    };
    for (const Case& c : cases)
    {
        BandXml band;
        band.guid = QStringLiteral("b");
        band.name = QStringLiteral("Band");
        band.min = 10.0;
        band.max = 20.0;
        band.unit = c.unit;
        CMovableBand overlay;
        ASSERT_TRUE(BandXmlToMovableBand(&band, &overlay, c.speed, c.xCode)) << c.unit;
        EXPECT_EQ(overlay.m_guid, QStringLiteral("b"));
        EXPECT_EQ(overlay.m_name, QStringLiteral("Band"));
        EXPECT_NEAR(overlay.m_from, c.from, 1e-12) << c.unit << " " << c.xCode;
        EXPECT_NEAR(overlay.m_to, c.to, 1e-12) << c.unit << " " << c.xCode;
    }
    CMovableBand overlay;
    EXPECT_FALSE(BandXmlToMovableBand(nullptr, &overlay, 0, 1));
    BandXml band;
    EXPECT_FALSE(BandXmlToMovableBand(&band, nullptr, 0, 1));
}

} // namespace
