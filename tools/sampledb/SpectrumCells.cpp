/*
 * Creates a spectrum cell with bands, limits and alarm ids, then computes and stores thirty
 * records of 800 lines and labels the last one. The cell is configured completely before its
 * single save, and the records follow that save. Each record is built in two arrays, amplitude and
 * phase, which addPeak fills peak by peak before a noise floor is mixed in. The loop carries the
 * last record's id, speed and amplitudes out to the labels, so these point at peaks that exist.
 */
#include "SpectrumCells.h"

#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "db/DbSqlite.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellFactory.h"
#include "model/Labels.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"

#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr double kDayMs = 86400000.0;
constexpr int kRecords = 30;
constexpr int kLines = 800;
constexpr double kFmax = 400.0;

// Each band gets a fresh guid, the key by which MakePack ties limits to it.
std::unique_ptr<BandXml> MakeBand(const char* name, double min, double max)
{
    auto band = std::make_unique<BandXml>();
    band->guid = CreateGuidString();
    band->name = QString::fromLatin1(name);
    band->min = min;
    band->max = max;
    band->unit = FAM_Hz;
    band->detectTp = 1;
    band->ignore = 0;
    band->branchId = -1;
    return band;
}

// Copies the band's name and guid into the pack, so the band must have both before this call.
// Three limits divide the scale into four ranges, hence four alarm ids.
std::unique_ptr<LimitsPack> MakePack(const BandXml& band, const UnitDesc& unit, std::array<double, 3> limits,
                                     const std::array<int, 4>& alarmIds)
{
    auto pack = std::make_unique<LimitsPack>();
    pack->guid = CreateGuidString();
    pack->name = band.name;
    pack->bandGuid = band.guid;
    pack->unit = unit;
    pack->detectTp = 0;
    pack->ignore = 0;
    for (double limit : limits)
        pack->limits.Add(new SDS_DOUBLE(limit));
    for (int id : alarmIds)
        pack->alarmId.Add(new SDS_INT(id));
    return pack;
}

// The text box sits at (x, boxY) and its link points to (x, y), so the two share a frequency and
// differ in height.
Label* MakeLabel(int cellId, int recordId, const UnitDesc& unit, const QString& text, double x, double y,
                 double boxY)
{
    auto* label = new Label();
    label->guid = CreateGuidString();
    label->graphType = 1; // amplitude lines
    label->isBranch = 0;
    label->itemId = cellId;
    label->recordId = recordId;
    label->type = 1; // user label
    label->displayPart = 1;
    label->text = text;
    label->text_posX = x;
    label->text_posY = boxY;
    label->link_posX = x;
    label->link_posY = y;
    label->axeXUnit = FAM_Hz;
    label->unitY = unit;
    label->value = 0.0;
    return label;
}

} // namespace

// A gear mesh at 23 teeth with sidebands at the pinion speed, a 1x that rises
// over the month (unbalance), and a rub at 0.5x in the last week; phase follows
// the 1x.
bool AddSpectrumWithLabels(DB_SQLite& db, CBranch* point, double endTime, const std::array<int, 4>& alarmIds)
{
    if (!point)
        return false;
    CDataCell* cell = CreateDataCell(DCK_Spec, &db, point);
    // A dynamic_cast of a null pointer gives null, so the one test below covers a cell that was
    // not created as well as one of another type.
    auto* dynamic = dynamic_cast<CDataCellDynamic*>(cell);
    if (!dynamic)
        return false;
    cell->Name = QStringLiteral("Spectrum with phase");
    cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
    cell->SetFmax(float(kFmax));
    cell->SetLines(kLines);
    point->AddChild(cell);
    UnitDesc unit;
    // Read back from the cell, so that limits and labels carry the unit the cell reports.
    cell->GetUnit(unit, 0);

    constexpr double kSpeedHz = 12.5;
    BandList bands;
    // At 12.5 Hz the three bands are 10 to 15 Hz, 250 to 325 Hz and 3.75 to 8.75 Hz; the 23x mesh
    // line at 287.5 Hz lies inside the second.
    bands.push_back(MakeBand("1x", 0.8 * kSpeedHz, 1.2 * kSpeedHz));
    bands.push_back(MakeBand("Gear mesh", 20.0 * kSpeedHz, 26.0 * kSpeedHz));
    bands.push_back(MakeBand("Sub-synchronous", 0.3 * kSpeedHz, 0.7 * kSpeedHz));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(MakePack(*bands[0], unit, {2.0, 3.5, 5.0}, alarmIds));
    packs.push_back(MakePack(*bands[1], unit, {1.0, 1.8, 3.0}, alarmIds));
    packs.push_back(MakePack(*bands[2], unit, {0.3, 0.6, 1.0}, alarmIds));
    cell->SetBands(bands);
    cell->SetLimitPacks(std::move(packs));
    if (!cell->SaveToDb())
        return false;

    const double step = kFmax / kLines;
    int lastId = 0;
    double lastSpeed = kSpeedHz;
    double lastOneX = 0.0;
    double lastMesh = 0.0;
    for (int r = 0; r < kRecords; ++r) {
        const double speed = kSpeedHz * (1.0 + 0.01 * std::sin(r * 0.7));
        // Rises from 1.2 to 3.4 over the records and passes the first 1x limit of 2.0 at r = 11,
        // where it is about 2.03.
        const double oneX = 1.2 + 2.2 * r / (kRecords - 1);
        const double mesh = 0.9 + 0.2 * std::cos(r * 0.4);
        const double rub = r >= kRecords - 7 ? 0.5 : 0.04;
        std::vector<double> amplitude(kLines, 0.0);
        std::vector<double> phase(kLines, 0.0);
        auto addPeak = [&](double hz, double rms, double degrees) {
            const int centre = int(std::lround(hz / step));
            for (int k = centre - 1; k <= centre + 1; ++k) {
                if (k <= 0 || k >= kLines)
                    continue;
                const double w = k == centre ? 1.0 : 0.5;
                amplitude[size_t(k)] = std::sqrt(amplitude[size_t(k)] * amplitude[size_t(k)] + rms * rms * w * w);
                phase[size_t(k)] = degrees;
            }
        };
        addPeak(speed, oneX, std::fmod(120.0 + 3.0 * r, 360.0));
        addPeak(2.0 * speed, 0.35, 40.0);
        addPeak(0.5 * speed, rub, 300.0);
        addPeak(23.0 * speed, mesh, 200.0);
        for (int s = 1; s <= 2; ++s) {
            addPeak((23.0 - s) * speed, mesh * 0.35 / s, 180.0);
            addPeak((23.0 + s) * speed, mesh * 0.3 / s, 220.0);
        }
        std::vector<PairItem> items(kLines);
        for (int k = 0; k < kLines; ++k) {
            // The floor depends on k and r alone, so it varies between 0.015 and 0.020 yet repeats
            // exactly on the next build.
            const double floor = 0.015 + 0.005 * std::fabs(std::sin(k * 12.9898 + r * 78.233));
            items[size_t(k)].Value1 = float(std::sqrt(amplitude[size_t(k)] * amplitude[size_t(k)] + floor * floor));
            items[size_t(k)].Value2 = float(phase[size_t(k)]);
        }
        DynRecordHeader header;
        header.Type = DynRecordHeader::kTypePhase;
        header.DataLength = kLines;
        header.DataStep = step;
        header.FirstLineFreq = 0.0f;
        header.FFTWindow = 2;
        header.Avg = 4;
        header.Speed_Hz = speed;
        int id = 0;
        const double time = endTime - (kRecords - 1 - r) * kDayMs + 7.0 * 3600000.0;
        if (!db.SaveSpectrumRecordEx(cell, id, TimeValueToFileTime(time), header, items.data()))
            return false;
        // Uses the id that the save above filled in, so it cannot move ahead of that save.
        if (!dynamic->SetRecordSpeedParams(id, DynRecordSpeedParams{speed, 0.0f, 0.0f, 0}))
            return false;
        lastId = id;
        lastSpeed = speed;
        lastOneX = oneX;
        lastMesh = mesh;
    }

    // What the analyst marked on the latest spectrum.
    Labels labels;
    // The last 1x amplitude is 3.4, so this box sits at 3.91, just above its peak; the mesh box
    // below sits at 2.04, over a peak of about 1.01.
    labels.vLabels.Add(MakeLabel(cell->ID, lastId, unit, QStringLiteral("Unbalance 1x\r\nbalance at next stop"),
                                 lastSpeed, lastOneX, lastOneX * 1.15));
    labels.vLabels.Add(MakeLabel(cell->ID, lastId, unit, QStringLiteral("Gear mesh 23x"), 23.0 * lastSpeed,
                                 lastMesh, lastOneX * 0.6));
    return db.SaveDynRecordLabels(cell, lastId, labels);
}
