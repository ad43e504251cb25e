#include "analyser/DbCommiter.h"
#include "analyser/RecordTransfer.h"
#include "analyser/ValueTransfer.h"
#include "analyser/ZR8FolderSetting.h"

#include "TransferSupport.h"

#include "model/dbinterface/DbTransaction.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "settings/UserGlobalSettings.h"

#include <QJsonObject>

#include <cfloat>
#include <cmath>
#include <functional>

namespace {

constexpr double kNoValue = 1.7976931348623157e308;
const UnitDesc kG{UR_G, UP_None};
const UnitDesc kMmPerS{UR_MeterPerSec, UP_Milli};
const UnitDesc kInPerS{UR_InchPerSec, UP_None};
const UnitDesc kHz{UR_Hz, UP_None};

using Transfer = std::function<int(k6200::MeasItem*, k6200::DataBuffer*, CDataCell*, QStringList*)>;

template <class Fn>
Transfer Static(Fn fn)
{
    return [fn](k6200::MeasItem* d, k6200::DataBuffer* b, CDataCell* c, QStringList* m) {
        return fn(d, b, c, 2, m);
    };
}
template <class Fn>
Transfer Records(Fn fn)
{
    return [fn](k6200::MeasItem* d, k6200::DataBuffer* b, CDataCell* c, QStringList* m) {
        return fn(d, b, c, 2, m, nullptr, 0.0, 100.0);
    };
}

// One transfer with the item it reads and the cells it accepts and refuses.
struct Kind
{
    const char* prefix;
    Transfer run;
    uint32_t item;
    uint32_t type;
    int rightKind;
    int wrongKind;
    const char* nullCell;     // the missing-cell message
    bool noBufferMessage;
    const char* unitMismatch; // its prefix; null: units are not checked
};

const std::vector<Kind>& Kinds()
{
    static const std::vector<Kind> kinds = {
        {"Copy Static : ", Static(CopyStaticValues), 101, 1, DCK_Manual, DCK_Spec, "Copy Static : pcell = NULL", true,
         "Copy Static : "},
        {"Copy Speed : ", Static(CopySpeedValues), 106, 6, DCK_Speed, DCK_Time, "Copy Speed : pcell = NULL", true,
         "Copy Speed : "},
        {"Copy CL : ", Static(CopyCentreLineValues), 116, 16, DCK_CL, DCK_Wideband, "Copy CL : pcell = NULL", true,
         "Copy CL : "},
        {"Copy APS : ", Static(CopyApsValues), 110, 10, DCK_APS, DCK_Wideband, "Copy APC : pcell = NULL", false,
         "Copy APS : "},
        {"Copy Phase Shift : ", Static(CopyPhaseShiftValues), 124, 24, DCK_PhaseShift, DCK_APS,
         "Copy Phase Shift : pcell = NULL", false, nullptr},
        {"Copy Time : ", Records(CopyTimeRecords), 102, 2, DCK_Time, DCK_Spec, "Copy Time : pcell = NULL", true,
         "Copy Time : "},
        {"Copy KRYL : ", Records(CopyKrylRecords), 107, 7, DCK_KRYL, DCK_Time, "Copy KRYL : pcell = NULL", false,
         "Copy KRYL : "},
        {"Copy Spec : ", Records(CopySpectrumRecords), 104, 4, DCK_Spec, DCK_Wideband, "Copy Spec : pcell = NULL",
         false, "Copy Spec : "},
        {"Copy Orbit : ", Records(CopyOrbitRecords), 103, 3, DCK_Orbit, DCK_Spec, "Copy Orbit : pcell = NULL", false,
         "Copy Orit : "},
        {"Copy OrdA : ", Records(CopyOrderRecords), 109, 9, DCK_Order, DCK_Orbit, "Copy OrdA : pcell = NULL", false,
         "Copy OrdA : "},
    };
    return kinds;
}

class Transfers : public TransferDb
{
protected:
    QString CellText(const char* prefix, CDataCell* cell, const QString& rest) const
    {
        return QStringLiteral("%1data cell %2 - %3 %4")
            .arg(QLatin1String(prefix))
            .arg(cell->ID)
            .arg(cell->GetPath(true), rest);
    }
    int Count(const CDataCell* cell, bool records) { return int(Stored(records ? "dyn" : "stat", cell).size()); }
};

TEST_F(Transfers, RefusalsReportTheirMessageAndStoreNothing)
{
    for (const Kind& k : Kinds()) {
        SCOPED_TRACE(k.prefix);
        const bool records = k.type != 1 && k.type != 6 && k.type != 16 && k.type != 10 && k.type != 24;
        auto definition = Definition(k.item, k.type, kG);
        auto buffer = Opened(*definition);
        CDataCell* right = Cell(k.rightKind, kG);
        CDataCell* wrong = Cell(k.wrongKind, kG);
        CDataCell* otherUnit = Cell(k.rightKind, kHz);
        // A binary input's parameters have no unit.
        auto noUnit = Definition(k.item, 18, kG);

        struct Case
        {
            const char* what;
            k6200::MeasItem* definition;
            bool withBuffer;
            CDataCell* cell;
            QString message; // empty: none
        };
        std::vector<Case> cases = {
            {"no definition", nullptr, true, right, QString()},
            {"no cell", definition.get(), true, nullptr, QLatin1String(k.nullCell)},
            {"no buffer", definition.get(), false, right,
             k.noBufferMessage ? CellText(k.prefix, right, QStringLiteral("cannot create buffer")) : QString()},
            {"wrong kind", definition.get(), true, wrong,
             CellText(k.prefix, wrong, QStringLiteral("data type mismatch (%1 - %2)").arg(k.type).arg(k.wrongKind))},
        };
        if (k.unitMismatch) {
            cases.push_back({"no unit", noUnit.get(), true, right,
                             CellText(k.prefix, right, QStringLiteral("failed to read unit"))});
            cases.push_back({"unit mismatch", definition.get(), true, otherUnit,
                             CellText(k.unitMismatch, otherUnit, QStringLiteral("unit mismatch 'g' - 'Hz'"))});
        }
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            QStringList messages;
            EXPECT_EQ(k.run(c.definition, c.withBuffer ? buffer.get() : nullptr, c.cell, &messages), 0);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].toStdString());
            } else {
                ASSERT_EQ(messages.size(), 1);
                EXPECT_EQ(messages[0], c.message);
            }
            // A transfer given no list reports nothing and still refuses.
            EXPECT_EQ(k.run(c.definition, c.withBuffer ? buffer.get() : nullptr, c.cell, nullptr), 0);
            if (c.cell) {
                EXPECT_EQ(Count(c.cell, records), 0);
            }
        }
    }
}

// Expected static value: values 1 to 4, speed, whether the phasor flag is set.
struct StatRow
{
    double v[4];
    double speed;
    bool phasor;
};

TEST_F(Transfers, StaticTransfersConvertSkipAndAddNothingTheSecondTime)
{
    const double inch = 1.0 / 25.4;
    const double c30 = std::cos(30 * 0.017453292519943295), s30 = std::sin(30 * 0.017453292519943295);
    struct Case
    {
        const char* what;
        Transfer run;
        uint32_t item, type;
        UnitDesc from;
        int kind;
        UnitDesc to;
        std::vector<StatRow> expect;
    } cases[] = {
        // Speed 0 is stored without speed; flagged records and those without value are skipped.
        {"static", Static(CopyStaticValues), 101, 1, kMmPerS, DCK_Manual, kInPerS,
         {{{2 * inch, 0, 0, 0}, kNoValue, false}, {{4 * inch, 0, 0, 0}, 25.0, false}}},
        // Flagged speeds are skipped like all other flagged records; so is a speed without value.
        {"speed", Static(CopySpeedValues), 106, 6, UnitDesc(UR_RPM, UP_None), DCK_Speed, UnitDesc(UR_RPM, UP_None),
         {{{990, 0, 0, 0}, 16.5, false}, {{0, 0, 0, 0}, kNoValue, false}}},
        {"centre line", Static(CopyCentreLineValues), 116, 16, UnitDesc(UR_Meter, UP_Micro), DCK_CL,
         UnitDesc(UR_Meter, UP_Milli), {{{0, 0, 0.001, 0.002}, 10.0, false}}},
        // Converted once from mm/s into in/s, then real and imaginary part.
        {"aps", Static(CopyApsValues), 110, 10, kMmPerS, DCK_APS, kInPerS,
         {{{2 * inch * std::cos(M_PI / 2), 2 * inch, 0, 0}, 50.0, true}}},
        {"phase shift", Static(CopyPhaseShiftValues), 124, 24, kG, DCK_PhaseShift, kG,
         {{{2 * c30, 2 * s30, 0.5, 0}, 10.0, true}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto definition = Definition(c.item, c.type, c.from);
        auto buffer = Opened(*definition);
        CDataCell* cell = Cell(c.kind, c.to);
        QStringList messages;
        EXPECT_EQ(c.run(definition.get(), buffer.get(), cell, &messages), 1);
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].toStdString());
        const QJsonArray stored = Stored("stat", cell);
        ASSERT_EQ(stored.size(), qsizetype(c.expect.size()));
        for (size_t i = 0; i < c.expect.size(); ++i) {
            const QJsonObject v = stored[qsizetype(i)].toObject();
            for (int k = 0; k < 4; ++k)
                EXPECT_NEAR(v[QStringLiteral("v")].toArray()[k].toDouble(), c.expect[i].v[k], 1e-12) << i << k;
            EXPECT_EQ(v[QStringLiteral("speed")].toDouble(), c.expect[i].speed) << i;
            EXPECT_EQ((qint64(v[QStringLiteral("flags")].toDouble()) & (1 << 30)) != 0, c.expect[i].phasor) << i;
            EXPECT_EQ(v[QStringLiteral("mark")].toInt(), 2) << i;
        }
        EXPECT_EQ(c.run(definition.get(), buffer.get(), cell, &messages), 1);
        EXPECT_EQ(Count(cell, false), qsizetype(c.expect.size()));
    }
}

TEST_F(Transfers, StaticTransferChecksDetectorsAndNeedsASavedCell)
{
    auto definition = Definition(101, 1, kG, [](k6200::MeasParams& p) { p.SetP32(0, 0); });
    auto buffer = Opened(*definition);
    struct Case
    {
        const char* what;
        int detector;
        bool saved;
        QString rest;
    } cases[] = {
        {"peak against RMS", 2, true, QStringLiteral("different detect types 0 - 1")},
        {"no such detector", 9, true, QStringLiteral("unknown detect type 0")},
        {"never saved", 1, false, QStringLiteral("cannot read data")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDataCell* cell = nullptr;
        std::unique_ptr<CDataCell> unsaved;
        if (c.saved) {
            cell = Cell(DCK_Wideband, kG);
        } else {
            unsaved.reset(CreateDataCell(DCK_Wideband, db.get(), db->TreeRoot.Get()));
            unsaved->SetUnit(kG);
            cell = unsaved.get();
        }
        cell->SetDetectType(c.detector);
        QStringList messages;
        EXPECT_EQ(CopyStaticValues(definition.get(), buffer.get(), cell, 2, &messages), 0);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages[0], CellText("Copy Static : ", cell, c.rest));
    }
}

TEST_F(Transfers, RecordTransfersPackTheCellsUnit)
{
    const float big = FLT_MAX;
    auto spectrumStep = Definition(104, 4, kG)->GetParams().GetAxisStep();
    double gToMs2 = 0, gToMmPerS = 0, offset = 0;
    int steps = 0;
    ASSERT_TRUE(GetUnitConversion(kG, UnitDesc(UR_MeterPerSec2, UP_None), gToMs2, offset));
    ASSERT_TRUE(GetUnitConversionEx(kG, kMmPerS, gToMmPerS, offset, steps));
    // Line 1 of the first spectrum integrated from g into mm/s at its frequency, phase -90.
    const double line1 = 0.2 * gToMmPerS / (2 * M_PI * spectrumStep);
    struct Case
    {
        const char* what;
        Transfer run;
        uint32_t item, type;
        UnitDesc from;
        int kind;
        UnitDesc to;
        std::function<void(k6200::MeasParams&)> edit;
        std::vector<std::vector<std::vector<double>>> items; // per record, per element
        std::vector<double> speeds;
    } cases[] = {
        // 1e-40 is below the smallest float: stored as 0; the flagged record is skipped.
        {"time", Records(CopyTimeRecords), 102, 2, kG, DCK_Time, UnitDesc(UR_MeterPerSec2, UP_None), {},
         {{{0.5 * gToMs2, 0}, {-gToMs2, 0}, {2 * gToMs2, 0}, {0, 0}}}, {12.5}},
        {"kryl", Records(CopyKrylRecords), 107, 7, kG, DCK_KRYL, kG, {}, {{{-1, 1, 0}, {-2, 3, 0}}}, {kNoValue}},
        // Phases into [0, 360); values beyond the float range at the largest float.
        {"spectrum", Records(CopySpectrumRecords), 104, 4, kG, DCK_Spec, kG, {},
         {{{0.1f, 270, 0}, {0.2f, 10, 0}, {0.3f, 45, 0}}, {{big, 0, 0}, {big, 0, 0}, {-big, 0, 0}}},
         {20.0, kNoValue}},
        // Line 0 lies at 0 Hz, where integration fails: amplitude and phase 0.
        {"spectrum integrated", Records(CopySpectrumRecords), 104, 4, kG, DCK_Spec, kMmPerS, {},
         {{{0, 0, 0}, {float(line1), 280, 0}}, {}}, {20.0, kNoValue}},
        {"orbit", Records(CopyOrbitRecords), 103, 3, UnitDesc(UR_Meter, UP_Micro), DCK_Orbit,
         UnitDesc(UR_Meter, UP_Micro), {}, {{{1, -1, 0}, {2, 0.5, 0}}}, {kNoValue}},
        // Speed 0 is skipped; with the half order and four orders: 0.5, 1, 2, 3, 4.
        {"orders", Records(CopyOrderRecords), 109, 9, kG, DCK_Order, kG,
         [](k6200::MeasParams& p) {
             p.SetP8(14, 1);
             p.SetP8(15, 4);
         },
         {{{1, 0, 0, 0, 0.5, 0}, {2, 350, 0, 0, 1, 0}, {3, 0, 0, 0, 2, 0}, {4, 330, 0, 0, 3, 0}, {5, 320, 0, 0, 4, 0}}},
         {25.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto definition = Definition(c.item, c.type, c.from, [&](k6200::MeasParams& p) {
            if (c.edit)
                c.edit(p);
        });
        auto buffer = Opened(*definition);
        CDataCell* cell = Cell(c.kind, c.to);
        QStringList messages;
        EXPECT_EQ(c.run(definition.get(), buffer.get(), cell, &messages), 1);
        EXPECT_TRUE(messages.empty()) << (messages.empty() ? "" : messages[0].toStdString());
        const QJsonArray stored = Stored("dyn", cell);
        ASSERT_EQ(stored.size(), qsizetype(c.items.size()));
        for (size_t r = 0; r < c.items.size(); ++r) {
            const QJsonObject record = stored[qsizetype(r)].toObject();
            EXPECT_EQ(record[QStringLiteral("instrument")].toInt(), 2);
            EXPECT_EQ(record[QStringLiteral("speed")].toDouble(), c.speeds[r]);
            const QJsonArray items = record[QStringLiteral("items")].toArray();
            for (size_t i = 0; i < c.items[r].size(); ++i) {
                const QJsonArray item = items[qsizetype(i)].toArray();
                ASSERT_EQ(item.size(), qsizetype(c.items[r][i].size())) << r << "/" << i;
                for (size_t f = 0; f < c.items[r][i].size(); ++f)
                    EXPECT_FLOAT_EQ(float(item[qsizetype(f)].toDouble()), float(c.items[r][i][f]))
                        << r << "/" << i << "/" << f;
            }
        }
        // The second run finds every record's time stored.
        EXPECT_EQ(c.run(definition.get(), buffer.get(), cell, &messages), 1);
        EXPECT_EQ(Count(cell, true), qsizetype(c.items.size()));
    }
}

TEST_F(Transfers, OrbitAndKrylCarryTheirRecordNumbers)
{
    auto orbit = Definition(103, 3, kG);
    auto orbitBuffer = Opened(*orbit);
    CDataCell* orbitCell = Cell(DCK_Orbit, kG);
    ASSERT_EQ(CopyOrbitRecords(orbit.get(), orbitBuffer.get(), orbitCell, 2, nullptr, nullptr, 0, 100), 1);
    DynRecordEntry* entries = nullptr;
    int count = 0;
    ASSERT_TRUE(static_cast<CDataCellDynamic*>(orbitCell)->GetRecordHeaders(entries, count, nullptr, 0, 0));
    std::unique_ptr<DynRecordEntry[]> owned(entries);
    ASSERT_EQ(count, 1);
    EXPECT_EQ(entries[0].Header.DC_A, 1.5f);
    EXPECT_EQ(entries[0].Header.DC_B, -2.5f);

    auto kryl = Definition(107, 7, kG);
    auto krylBuffer = Opened(*kryl);
    CDataCell* krylCell = Cell(DCK_KRYL, kG);
    ASSERT_EQ(CopyKrylRecords(kryl.get(), krylBuffer.get(), krylCell, 2, nullptr, nullptr, 0, 100), 1);
    const float rate = kryl->GetParams().PF32(kryl->GetParams().KrylRateOffset());
    EXPECT_EQ(Stored("dyn", krylCell)[0].toObject()[QStringLiteral("step")].toDouble(), double(1000.0f / rate));
}

TEST_F(Transfers, ProgressAndCommitsOfALongRun)
{
    // Twenty records, the fourth flagged: 19 store attempts.
    struct Case
    {
        const char* what;
        bool outerScope;
        int commitsDuringRun;
    } cases[] = {
        {"own transaction", false, 2},
        {"inside a caller's transaction", true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto definition = Definition(220, 2, kG);
        auto buffer = Opened(*definition);
        CDataCell* cell = Cell(DCK_Time, kG, QStringLiteral("time"));
        RecordingInfo info;
        std::unique_ptr<CDbTransaction> outer;
        if (c.outerScope)
            outer = std::make_unique<CDbTransaction>(db.get());
        db->commits = 0;
        QStringList messages;
        EXPECT_EQ(CopyTimeRecords(definition.get(), buffer.get(), cell, 2, &messages, &info, 0.0, 50.0), 1);
        EXPECT_EQ(db->commits, c.commitsDuringRun);
        outer.reset();
        ASSERT_EQ(info.positions.size(), 20u);
        ASSERT_EQ(info.texts.size(), 20);
        for (int i = 0; i < 20; ++i)
            EXPECT_DOUBLE_EQ(info.positions[size_t(i)], 2.5 * i);
        EXPECT_EQ(info.texts[0], QStringLiteral("0.0% - Plant\\time"));
        EXPECT_EQ(info.texts[19], QStringLiteral("47.5% - Plant\\time"));
        EXPECT_EQ(Count(cell, true), 19);
    }
}

TEST_F(Transfers, EqualTimesAreBothStoredUnlessTheDatabaseSkipsThem)
{
    auto definition = Definition(202, 2, kG);
    auto buffer = Opened(*definition);
    struct Case
    {
        bool skipFlag;
        int stored;
    } cases[] = {{false, 2}, {true, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skipFlag);
        CDataCell* cell = Cell(DCK_Time, kG);
        db->StoreFlag = c.skipFlag;
        EXPECT_EQ(CopyTimeRecords(definition.get(), buffer.get(), cell, 2, nullptr, nullptr, 0, 100), 1);
        db->StoreFlag = false;
        EXPECT_EQ(Count(cell, true), c.stored);
    }
}

TEST(StoredFloat, ClampsAndFlushes)
{
    struct Case
    {
        double in;
        float out;
    } cases[] = {
        {1e-40, 0.0f},
        {-1e-40, 0.0f},
        {std::nan(""), 0.0f},
        {-1e39, -3.4028234663852886e38f},
        {kNoValue, 3.4028234663852886e38f},
        {INFINITY, 3.4028234663852886e38f},
        {1.5, 1.5f},
        {-0.1, -0.1f},
        {1.1754943508222875e-38, 1.1754943508222875e-38f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToStoredFloat(c.in), c.out) << c.in;
}

TEST(InstrumentFolder, IsTheUserSetting)
{
    SetZR8FolderSetting(QStringLiteral("/media/disc/zr8"));
    EXPECT_EQ(GetUserSettings().ZR8Folder, QStringLiteral("/media/disc/zr8"));
    GetUserSettings().ZR8Folder = QStringLiteral("/other");
    EXPECT_EQ(GetZR8FolderSetting(), QStringLiteral("/other"));
}

} // namespace
