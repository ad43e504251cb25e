// Writes the sample database that the program ships as demoDbBckp.wqd, and the
// database list dbIniBckp.ini that names it, through the program's own storage
// code, and the user bearing library UserBearings.lbr with the bearings of the
// sample. The build runs it; the values come from a fixed seed, so two runs
// give the same measurements.
//
// Usage: pvx_make_sample_db <data folder>

#include "CentLinePShiftCells.h"
#include "OrderCells.h"
#include "RecordCells.h"
#include "SpectrumCells.h"
#include "RouteCells.h"
#include "SpeedDomainCells.h"

#include "calc/CellAlarmEvaluation.h"
#include "common/DataPaths.h"
#include "common/FileUtils.h"
#include "common/Units.h"
#include "db/DbSqlite.h"
#include "model/BandXml.h"
#include "model/BearingLibrary.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/GraphView.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/SensorRec.h"
#include "model/dbinterface/StatValue.h"
#include "platform/FileCreate.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <map>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
// The Hanning window's noise bandwidth in lines: a stored spectrum's total is
// the root of its summed squares divided by it.
constexpr double kHanningBandwidth = 1.5;

// splitmix64: the same numbers on every platform and compiler, unlike the
// distributions of <random>.
class Noise
{
public:
    explicit Noise(std::uint64_t seed) : m_state(seed) {}
    double Uniform()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        return double(z >> 11) * (1.0 / 9007199254740992.0);
    }
    double Gauss()
    {
        const double u1 = std::max(Uniform(), 1e-12);
        const double u2 = Uniform();
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * kPi * u2);
    }

private:
    std::uint64_t m_state;
};

class PrintSink : public IDbError
{
public:
    void ShowError(const QString& text) override
    {
        std::fprintf(stderr, "database: %s\n", qPrintable(text));
        ++errors;
    }
    void SetLogFile(const QString&) override {}
    int errors = 0;
};

// The last day of the simulated year, 00:00 local time; fixed so that the
// file does not depend on the day of the build.
constexpr double kDayMs = 86400000.0;
const double kEndTime = []() {
    SYSTEMTIME st{};
    st.wYear = 2026;
    st.wMonth = 11;
    st.wDay = 30;
    FILETIME ft{};
    SystemTimeToFileTime(st, ft);
    return FileTimeToTimeValue(ft);
}();

// Running speed and bearing defect frequencies of the pump motor, in orders.
constexpr double kRunningHz = 24.75;
constexpr double kBpfo = 3.58;
constexpr double kBpfi = 5.42;

// Common deep-groove and roller bearings: number of rolling elements, their
// diameter and the pitch diameter (mm), contact angle (degrees). The 6205's
// factors (BPFO 3.585, BPFI 5.415) are the defect orders above, so the motor's
// outer-race peaks sit on its markers.
struct BearingGeometry
{
    const char* name;
    double nb, bd, pd, ca;
};
const BearingGeometry kBearings[] = {
    {"6204", 8, 7.94, 33.50, 0},    {"6205", 9, 7.94, 39.04, 0},   {"6206", 9, 9.53, 46.00, 0},
    {"6309", 8, 17.46, 72.50, 0},   {"6310", 8, 19.05, 80.00, 0},  {"NU 208", 13, 11.00, 60.00, 0},
    {"NU 212", 14, 15.00, 85.00, 0}, {"32210", 20, 10.00, 70.00, 15},
};

// The bearing of that name with its four factors from the geometry, the outer
// ring fixed as in these machines.
BearingRec MakeBearing(const char* name)
{
    BearingRec bearing;
    for (const BearingGeometry& g : kBearings) {
        if (QString::fromUtf8(g.name) != QString::fromUtf8(name))
            continue;
        bearing.Name = QString::fromUtf8(g.name);
        bearing.NB = g.nb;
        bearing.BD = g.bd;
        bearing.PD = g.pd;
        bearing.CA = g.ca;
        bearing.Fixed = 1;
        CalcFTF(bearing);
        CalcBSF(bearing);
        CalcBPFO(bearing);
        CalcBPFI(bearing);
    }
    return bearing;
}

// 0 at the start of the year, growing to 1 at its end once the defect starts
// (day 240): the defect develops over the last four months.
double DefectGrowth(double day)
{
    if (day < 240.0)
        return 0.0;
    const double t = (day - 240.0) / (365.0 - 240.0);
    return t * t * (3.0 - 2.0 * t) * std::exp(1.2 * (t - 1.0));
}

class SampleBuilder
{
public:
    SampleBuilder(DB_SQLite& db, PrintSink& sink) : m_db(db), m_sink(sink), m_noise(20140517) {}

    bool Build()
    {
        if (!m_db.TreeRoot)
            return Fail("tree root");
        if (m_db.Severities.size() < 4 && !m_db.ReadSeverities())
            return Fail("severities");
        if (m_db.Severities.size() < 4)
            return Fail("severities");
        m_ok = m_db.Severities[0].ID;
        m_warning = m_db.Severities[1].ID;
        m_alert = m_db.Severities[2].ID;
        m_danger = m_db.Severities[3].ID;
        if (!AddSensors() || !AddBearingCatalogue())
            return false;

        CBranch* root = m_db.TreeRoot.Get();
        CBranch* north = AddBranch(root, kBranchPlain, "North Plant");
        CBranch* pump = AddBranch(north, kBranchMachine, "Pump P-101");
        CBranch* motorDe = AddBranch(pump, kBranchMeasPoint1D, "Motor DE");
        CBranch* motorNde = AddBranch(pump, kBranchMeasPoint1D, "Motor NDE");
        CBranch* pumpDe = AddBranch(pump, kBranchMeasPoint1D, "Pump DE");
        CBranch* fan = AddBranch(north, kBranchMachine, "Fan F-201");
        CBranch* fanBrg = AddBranch(fan, kBranchMeasPoint1D, "Fan bearing");
        CBranch* south = AddBranch(root, kBranchPlain, "South Plant");
        CBranch* compressor = AddBranch(south, kBranchMachine, "Compressor C-301");
        CBranch* compIn = AddBranch(compressor, kBranchMeasPoint1D, "Inboard");
        CBranch* compOut = AddBranch(compressor, kBranchMeasPoint1D, "Outboard");
        CBranch* gearbox = AddBranch(south, kBranchMachine, "Gearbox G-401");
        CBranch* gearIn = AddBranch(gearbox, kBranchMeasPoint1D, "Input shaft");
        if (!north || !pump || !motorDe || !motorNde || !pumpDe || !fan || !fanBrg || !south || !compressor ||
            !compIn || !compOut || !gearbox || !gearIn)
            return Fail("branches");
        // Each point carries the bearing under it; Motor DE's is the one whose
        // outer race fails.
        const std::pair<CBranch*, const char*> fitted[] = {
            {motorDe, "6205"}, {motorNde, "6204"}, {pumpDe, "6309"},  {fanBrg, "6206"},
            {compIn, "NU 212"}, {compOut, "6310"}, {gearIn, "32210"},
        };
        for (const auto& [point, bearing] : fitted) {
            if (!point->SetBearings({MakeBearing(bearing)}))
                return Fail(QStringLiteral("bearing of ") + point->Name);
        }

        // The motor's drive-end bearing develops an outer-race defect: its
        // velocity and envelope trends cross every limit in the last months.
        bool ok = AddTrend(motorDe, DCK_Wideband, "Velocity RMS", 1.6, 6.5, 1.0, kVelocityLimits) &&
                  AddTrend(motorDe, DCK_EnvWideband, "Bearing envelope", 0.25, 2.4, 1.0, kEnvelopeLimits) &&
                  AddSpeed(motorDe, "Speed") && AddSpectra(motorDe, DCK_Spec, "Velocity spectrum", 1.0, true) &&
                  AddWaveforms(motorDe, "Acceleration waveform", 1.0) &&
                  AddTrend(motorNde, DCK_Wideband, "Velocity RMS", 1.3, 2.0, 0.4, kVelocityLimits) &&
                  AddSpectra(motorNde, DCK_Spec, "Velocity spectrum", 0.35) &&
                  AddTrend(pumpDe, DCK_Wideband, "Velocity RMS", 1.5, 0.5, 0.3, kVelocityLimits) &&
                  AddTrend(pumpDe, DCK_EnvWideband, "Bearing envelope", 0.3, 0.3, 0.2, kEnvelopeLimits) &&
                  AddTrend(fanBrg, DCK_Wideband, "Velocity RMS", 1.7, 0.0, 0.0, kVelocityLimits) &&
                  AddSpectra(fanBrg, DCK_Spec, "Velocity spectrum", 0.0) &&
                  AddTrend(compIn, DCK_Wideband, "Velocity RMS", 3.0, 1.6, 0.6, kVelocityLimits) &&
                  AddTrend(compOut, DCK_Wideband, "Velocity RMS", 1.1, 0.0, 0.0, kVelocityLimits) &&
                  AddSpeed(compIn, "Speed") &&
                  AddTrend(gearIn, DCK_Wideband, "Velocity RMS", 1.9, 0.8, 0.5, kVelocityLimits) &&
                  AddSpectra(gearIn, DCK_Spec, "Velocity spectrum", 0.2) &&
                  AddWaveforms(gearIn, "Acceleration waveform", 0.2) &&
                  (AddOrderRunUp(m_db, compIn, kEndTime) || Fail("Run-up orders")) &&
                  (AddSpectrumWithLabels(m_db, compOut, kEndTime, {m_ok, m_warning, m_alert, m_danger}) ||
                   Fail("Spectrum with phase"));
        if (!ok)
            return false;
        if (!AddRecordWindowCells(m_db, gearbox, kEndTime))
            return Fail("KRYL and orbit cells");
        if (!AddCentLinePShiftCells(m_db, compIn, kEndTime - 20.0 * kDayMs + 8.0 * 3600000.0))
            return Fail("centre-line and phase-shift cells");

        ok = AddNote(pump, 250.0, "Bearing noise reported by the operator; measure weekly.") &&
             AddNote(pump, 330.0, "Outer-race defect confirmed in the envelope spectrum. Replacement planned.") &&
             AddNote(compressor, 120.0, "Coupling realigned after the annual overhaul.");
        if (!ok)
            return false;
        if (!AddSpeedDomainCells(m_db, south, kEndTime))
            return false;
        if (!AddSampleRoutes(m_db, root))
            return Fail("routes");

        // The alarm state of every cell with limits, so the tree opens in colour.
        for (CDataCell* cell : m_cells) {
            if (!cell->EvaluateAlarms(nullptr, 0.0, 100.0))
                return Fail("alarm evaluation of " + cell->Name);
        }
        return m_sink.errors == 0 || Fail("storage errors");
    }

private:
    struct Limits
    {
        double warning, alert, danger;
    };
    // Velocity (mm/s RMS) of the machine class of the plant, and envelope (g).
    static constexpr Limits kVelocityLimits{2.8, 4.5, 7.1};
    static constexpr Limits kEnvelopeLimits{0.8, 1.6, 3.0};

    bool Fail(const QString& what)
    {
        std::fprintf(stderr, "sample database: %s failed\n", qPrintable(what));
        return false;
    }

    CBranch* AddBranch(CBranch* parent, int type, const char* name)
    {
        if (!parent)
            return nullptr;
        auto* branch = new CBranch(&m_db, parent, type);
        branch->Name = QString::fromUtf8(name);
        parent->AddChild(branch);
        return branch->SaveToDb() ? branch : nullptr;
    }

    CDataCell* AddCell(CBranch* parent, int kind, const char* name)
    {
        CDataCell* cell = CreateDataCell(kind, &m_db, parent);
        if (!cell)
            return nullptr;
        cell->Name = QString::fromUtf8(name);
        parent->AddChild(cell);
        if (!cell->SaveToDb())
            return nullptr;
        return cell;
    }

    bool AddSensors()
    {
        struct Entry
        {
            const char* name;
            double k;
            UnitDesc unit;
        };
        const Entry entries[] = {
            {"Accelerometer 100 mV/g", 100.0, UnitDesc(UR_G, UP_None)},
            {"Accelerometer 500 mV/g", 500.0, UnitDesc(UR_G, UP_None)},
            {"Velocity sensor 4 mV/(mm/s)", 4.0, UnitDesc(UR_MeterPerSec, UP_Milli)},
        };
        for (const Entry& e : entries) {
            SensorRec sensor;
            sensor.Name = QString::fromUtf8(e.name);
            sensor.K = e.k;
            sensor.Unit = e.unit;
            if (!m_db.SaveSensor(sensor))
                return Fail("sensor");
        }
        return true;
    }

    bool AddBearingCatalogue()
    {
        for (const BearingGeometry& g : kBearings) {
            BearingRec bearing = MakeBearing(g.name);
            if (!m_db.SaveBearing(bearing))
                return Fail("bearing catalogue");
        }
        return true;
    }

    std::unique_ptr<LimitsPack> MakePack(const QString& bandGuid, const UnitDesc& unit, const Limits& limits,
                                         const QString& name)
    {
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = name;
        pack->bandGuid = bandGuid;
        pack->unit = unit;
        pack->detectTp = 0;
        pack->ignore = 0;
        for (double limit : {limits.warning, limits.alert, limits.danger})
            pack->limits.Add(new SDS_DOUBLE(limit));
        for (int id : {m_ok, m_warning, m_alert, m_danger})
            pack->alarmId.Add(new SDS_INT(id));
        return pack;
    }

    // One value a day for a year: base level with seasonal drift and noise,
    // plus rise times the defect growth (spread relative noise).
    bool AddTrend(CBranch* parent, int kind, const char* name, double base, double rise, double spread,
                  const Limits& limits)
    {
        CDataCell* cell = AddCell(parent, kind, name);
        if (!cell)
            return Fail(name);
        UnitDesc unit;
        cell->GetUnit(unit, 0);
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakePack(QString(), unit, limits, QStringLiteral("ISO 10816")));
        cell->SetLimitPacks(std::move(packs));
        if (!cell->SaveToDb())
            return Fail(name);
        m_cells.push_back(cell);

        std::vector<StatValue> values(365);
        for (int d = 0; d < 365; ++d) {
            const double day = double(d);
            const double seasonal = 1.0 + 0.06 * std::sin(2.0 * kPi * day / 365.0);
            double v = base * seasonal + rise * DefectGrowth(day);
            v *= 1.0 + (0.04 + 0.04 * spread) * m_noise.Gauss();
            StatValue& sv = values[size_t(d)];
            sv.SetTimeValue(kEndTime - (364.0 - day) * kDayMs + 9.0 * 3600000.0);
            sv.Value = std::max(0.01, v);
            sv.SpeedHz = kRunningHz * (1.0 + 0.002 * m_noise.Gauss());
        }
        if (kind == DCK_Wideband) {
            Overall& overall = m_overall[parent];
            overall.rise = rise;
            for (const StatValue& sv : values)
                overall.values.push_back(sv.Value);
        }
        int count = int(values.size());
        return m_db.SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0) || Fail(name);
    }

    bool AddSpeed(CBranch* parent, const char* name)
    {
        CDataCell* cell = AddCell(parent, DCK_Speed, name);
        if (!cell)
            return Fail(name);
        std::vector<StatValue> values(365);
        for (int d = 0; d < 365; ++d) {
            StatValue& sv = values[size_t(d)];
            sv.SetTimeValue(kEndTime - (364.0 - double(d)) * kDayMs + 9.0 * 3600000.0);
            sv.Value = kRunningHz * (1.0 + 0.002 * m_noise.Gauss());
            sv.SpeedHz = sv.Value;
        }
        int count = int(values.size());
        return m_db.SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0) || Fail(name);
    }

    // Days of the stored spectra and waveforms: monthly, then weekly once the
    // defect shows.
    static std::vector<int> RecordDays()
    {
        std::vector<int> days;
        for (int d = 14; d < 240; d += 30)
            days.push_back(d);
        for (int d = 240; d < 365; d += 7)
            days.push_back(d);
        return days;
    }

    // Velocity spectrum (mm/s RMS): running-speed harmonics, the outer-race
    // frequency with its harmonics growing with the defect, and noise. Its
    // total (the root of the summed squares over the window's noise bandwidth)
    // is the point's overall velocity of that day: the running-speed peaks
    // carry the overall's part without the defect, the defect peaks the rest.
    // bearingMarkers: the cell's view shows the bearing defect markers.
    bool AddSpectra(CBranch* parent, int kind, const char* name, double defect, bool bearingMarkers = false)
    {
        CDataCell* cell = AddCell(parent, kind, name);
        if (!cell)
            return Fail(name);
        if (bearingMarkers) {
            if (!cell->View)
                cell->View = std::make_unique<GraphView>();
            cell->View->DisplayLabel = 2;
            if (!cell->SaveGraphView())
                return Fail(name);
        }
        constexpr int kLines = 1600;
        constexpr double kFmax = 1000.0;
        cell->SetFmax(float(kFmax));
        cell->SetLines(kLines);

        // Bands: running speed and the bearing range, each with its limits.
        UnitDesc unit;
        cell->GetUnit(unit, 0);
        BandList bands;
        auto speedBand = std::make_unique<BandXml>();
        speedBand->guid = CreateGuidString();
        speedBand->name = QStringLiteral("1x");
        speedBand->min = 0.8 * kRunningHz;
        speedBand->max = 1.2 * kRunningHz;
        speedBand->unit = FAM_Hz;
        speedBand->detectTp = 1;
        speedBand->ignore = 0;
        speedBand->branchId = -1;
        auto bearingBand = std::make_unique<BandXml>();
        bearingBand->guid = CreateGuidString();
        bearingBand->name = QStringLiteral("Bearing");
        bearingBand->min = 2.5 * kRunningHz;
        bearingBand->max = 12.0 * kRunningHz;
        bearingBand->unit = FAM_Hz;
        bearingBand->detectTp = 1;
        bearingBand->ignore = 0;
        bearingBand->branchId = -1;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(MakePack(speedBand->guid, unit, {2.5, 4.0, 6.0}, QStringLiteral("1x")));
        packs.push_back(MakePack(bearingBand->guid, unit, {0.6, 1.2, 2.4}, QStringLiteral("Bearing")));
        bands.push_back(std::move(speedBand));
        bands.push_back(std::move(bearingBand));
        cell->SetBands(bands);
        cell->SetLimitPacks(std::move(packs));
        if (!cell->SaveToDb())
            return Fail(name);
        m_cells.push_back(cell);

        const double step = kFmax / kLines;
        for (int day : RecordDays()) {
            const double g = defect * DefectGrowth(double(day));
            std::vector<double> power(kLines, 0.0);
            auto addPeak = [&](double hz, double rms) {
                // Hanning window: the peak spread over three lines.
                const double pos = hz / step;
                const int centre = int(std::lround(pos));
                for (int k = centre - 1; k <= centre + 1; ++k) {
                    if (k <= 0 || k >= kLines)
                        continue;
                    const double w = k == centre ? 1.0 : 0.5;
                    power[size_t(k)] += (rms * w) * (rms * w);
                }
            };
            std::vector<double> floors(kLines);
            double baseNoise = 0.0;
            double noise = 0.0;
            for (int k = 0; k < kLines; ++k) {
                const double base = 0.02 + 0.01 * std::abs(m_noise.Gauss());
                floors[size_t(k)] = base + g * 0.03 * std::abs(m_noise.Gauss());
                baseNoise += base * base / kHanningBandwidth;
                noise += floors[size_t(k)] * floors[size_t(k)] / kHanningBandwidth;
            }
            // Relative shapes: running speed 1.2 : 0.45 : 0.2, the outer race
            // falling as 1/h over four harmonics, the inner race at 0.3.
            double running = 1.0;
            double defectScale = g;
            const auto found = m_overall.find(parent);
            if (found != m_overall.end() && size_t(day) < found->second.values.size()) {
                const double total = found->second.values[size_t(day)];
                const double healthy = std::max(0.0, total - found->second.rise * DefectGrowth(double(day)));
                constexpr double kRunningPower = 1.2 * 1.2 + 0.45 * 0.45 + 0.2 * 0.2;
                constexpr double kDefectPower = 1.6 * 1.6 * (1.0 + 1.0 / 4.0 + 1.0 / 9.0 + 1.0 / 16.0) + 0.3 * 0.3;
                const double runningPower = std::max(0.0, healthy * healthy - baseNoise);
                running = std::sqrt(runningPower / kRunningPower);
                const double defectPower = std::max(0.0, total * total - runningPower - noise);
                defectScale = std::sqrt(defectPower / kDefectPower);
            }
            addPeak(kRunningHz, running * 1.2);
            addPeak(2.0 * kRunningHz, running * 0.45);
            addPeak(3.0 * kRunningHz, running * 0.2);
            for (int h = 1; h <= 4; ++h)
                addPeak(h * kBpfo * kRunningHz, defectScale * 1.6 / h);
            addPeak(kBpfi * kRunningHz, defectScale * 0.3);
            std::vector<ValueItem> lines(kLines);
            for (int k = 0; k < kLines; ++k) {
                const double floor = floors[size_t(k)];
                lines[size_t(k)].Value = float(std::sqrt(power[size_t(k)] + floor * floor));
            }
            DynRecordHeader header;
            header.DataLength = kLines;
            header.DataStep = step;
            header.FirstLineFreq = 0.0f;
            header.FFTWindow = 2;
            header.Avg = 4;
            header.Speed_Hz = kRunningHz;
            int id = 0;
            const double time = kEndTime - (364.0 - double(day)) * kDayMs + 9.0 * 3600000.0 + 60000.0;
            if (!m_db.SaveSpectrumRecord(cell, id, TimeValueToFileTime(time), header, lines.data()))
                return Fail(name);
        }
        return true;
    }

    // Acceleration (g): running-speed vibration, and impacts at the outer-race
    // frequency that ring a 3 kHz resonance down, growing with the defect.
    bool AddWaveforms(CBranch* parent, const char* name, double defect)
    {
        CDataCell* cell = AddCell(parent, DCK_Time, name);
        if (!cell)
            return Fail(name);
        constexpr int kSamples = 4096;
        constexpr double kRate = 12800.0;
        const double impactPeriod = 1.0 / (kBpfo * kRunningHz);
        for (int day : RecordDays()) {
            const double g = defect * DefectGrowth(double(day));
            std::vector<ValueItem> samples(kSamples);
            for (int i = 0; i < kSamples; ++i) {
                const double t = i / kRate;
                double v = 0.15 * std::sin(2.0 * kPi * kRunningHz * t) +
                           0.05 * std::sin(2.0 * kPi * 2.0 * kRunningHz * t + 0.7);
                const double sinceImpact = std::fmod(t, impactPeriod);
                v += g * 2.0 * std::exp(-sinceImpact * 900.0) * std::sin(2.0 * kPi * 3000.0 * sinceImpact);
                v += 0.04 * m_noise.Gauss();
                samples[size_t(i)].Value = float(v);
            }
            DynRecordHeader header;
            header.DataLength = kSamples;
            header.DataStep = 1000.0 / kRate; // milliseconds per sample
            header.Speed_Hz = kRunningHz;
            int id = 0;
            const double time = kEndTime - (364.0 - double(day)) * kDayMs + 9.0 * 3600000.0 + 120000.0;
            if (!m_db.SaveTimeRecord(cell, id, TimeValueToFileTime(time), header, samples.data()))
                return Fail(name);
        }
        return true;
    }

    bool AddNote(CBranch* item, double day, const char* text)
    {
        const double time = kEndTime - (364.0 - day) * kDayMs + 10.0 * 3600000.0;
        return m_db.SaveTreeNote(item, 0, TimeValueToTimestamp(time), DbTimestamp(), QString::fromUtf8(text), 0,
                                 false) ||
               Fail("note");
    }

    DB_SQLite& m_db;
    PrintSink& m_sink;
    Noise m_noise;
    std::vector<CDataCell*> m_cells; // cells with limits
    // The overall velocity of each measuring point, per day of the year, and
    // the part of its rise the defect brings: the point's spectra carry the
    // same energy on the same day.
    struct Overall
    {
        std::vector<double> values;
        double rise = 0.0;
    };
    std::map<const CBranch*, Overall> m_overall;
    int m_ok = 0, m_warning = 0, m_alert = 0, m_danger = 0;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <data folder>\n", argv[0]);
        return 2;
    }
    // The data folder and what is written into it are the program's: every
    // account that runs the program reads them, while the storage code makes
    // the user's files the owner's alone.
    const QString outFolder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(outFolder) || !platform::SetProgramFileMode(outFolder)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    // The storage code writes db.ini and reads the program's icons: keep both
    // in a private folder, away from the user's data.
    QTemporaryDir work;
    if (!work.isValid())
        return 1;
    platform::SetProgramFolderOverride(work.path());
    platform::SetCommonAppDataOverride(work.path());
    ResetDataFolderForTests();
    RegisterCellAlarmEvaluator();
    GetUserSettings().AlarmEvalType = 1;

    const QString name = QStringLiteral("PVX_2014");
    const QString made = work.path() + QStringLiteral("/sample.wqd");
    PrintSink sink;
    bool ok = false;
    {
        DB_SQLite db(name, &sink);
        int code = 0;
        ok = db.CreateDbFile(made);
        // Created, then opened, filled with the default content of a new
        // database and opened again, as a new database is set up.
        if (ok) {
            db.CSqliteDb::Close();
            db.SetDbFilePath(made);
            ok = db.Open(code, false, nullptr) && db.CreateDefaultContent();
        }
        if (ok) {
            db.Close();
            ok = db.Open(code, false, nullptr);
        }
        // New databases keep every cell's data in the shared tables.
        if (ok && db.GetNewDbRouteFormat())
            db.ConvertToRouteFormat();
        ok = ok && db.Route_Format == 1;
        if (ok) {
            SampleBuilder builder(db, sink);
            ok = builder.Build();
        }
        db.Close();
    }
    if (!ok)
        return 1;

    const QString target = outFolder + QStringLiteral("/demoDbBckp.wqd");
    QFile::remove(target);
    if (!QFile::copy(made, target) || !platform::SetProgramFileMode(target)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(target));
        return 1;
    }
    // The list names the restored copy in the user's database folder.
    const QString ini = outFolder + QStringLiteral("/dbIniBckp.ini");
    QFile::remove(ini);
    ok = platform::WriteProfileString(ini, QStringLiteral("General"), QStringLiteral("DefaultDB"), name) &&
         platform::WriteProfileString(ini, name, QStringLiteral("Type"), QStringLiteral("SQLite")) &&
         platform::WriteProfileString(ini, name, QStringLiteral("Dbase"), name) &&
         platform::WriteProfileString(ini, name, QStringLiteral("DbFile"),
                                      QStringLiteral("%DB_FOLDER%\\PVX_2014.wqd"));
    if (!ok || !platform::SetProgramFileMode(ini)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(ini));
        return 1;
    }
    // The user's bearing library the program copies into a new data folder.
    std::vector<BearingRec> library;
    for (const BearingGeometry& g : kBearings)
        library.push_back(MakeBearing(g.name));
    std::vector<BearingLibraryRecord> records;
    BearingsToRecords(records, library);
    const QString bearings = outFolder + QStringLiteral("/UserBearings.lbr");
    if (SaveBearingLibrary(records, bearings) != BLC_Ok || !platform::SetProgramFileMode(bearings)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(bearings));
        return 1;
    }
    return 0;
}
