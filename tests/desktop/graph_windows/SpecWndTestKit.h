#pragma once

// A plant with spectrum cells (bands, records with and without phase and
// speed) and a spectrum window that counts its passes and loads: shared by the
// spectrum-window tests.
#include "GraphWndTestKit.h"

#include "lines/BufferSpec.h"
#include "common/DataPaths.h"
#include "graph_windows/GraphWndSpec.h"
#include "model/BandXml.h"
#include "model/GraphView.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>

#include <atomic>
#include <cmath>
#include <memory>
#include <vector>

namespace speckit {

// The window with a latch at the end of every pass and a count of data loads
// (stage 2), so a test tells a pass from stage 2 from one of a later stage.
class SpecWnd : public GraphWnd_Spec
{
public:
    using GraphWnd_Spec::GraphWnd_Spec;
    ~SpecWnd() override { StopWorker(); }
    bool Load() override
    {
        ++loads;
        return GraphWnd_Spec::Load();
    }
    void Finish() override
    {
        GraphWnd_Spec::Finish();
        passes.Done();
    }
    graphkit::PassLatch passes;
    std::atomic<int> loads{0};
};

// One stored spectrum: 200 lines 1 Hz apart from 0 Hz; a peak of `peak` at
// 25 Hz (bins 24..26) and of peak / 2 at 100 Hz over the floor.
struct SpecRecord
{
    double timeMs = 60000.0;
    double peak = 2.0;
    double speedHz = 25.0; // 0: none
    bool phase = true;
    double floor = 0.05;
};

// Plant > machine "Pump" > point "Bearing" > spectrum cells in mm/s.
class SpecPlant : public graphkit::PlantRoot
{
public:
    void Open(const QString& folder)
    {
        ASSERT_NO_FATAL_FAILURE(OpenRoot(folder));
        machine = new CBranch(db.get(), root, kBranchMachine);
        machine->Name = QStringLiteral("Pump");
        root->AddChild(machine);
        ASSERT_TRUE(machine->SaveToDb());
        point = new CBranch(db.get(), machine, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Bearing");
        machine->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
    }
    // bands: {name, from, to} in Hz.
    struct Band
    {
        const char* name;
        double from, to;
    };
    CDataCellDynamic* AddCell(const QString& name, const std::vector<SpecRecord>& records,
                              const std::vector<Band>& bands = {})
    {
        auto* cell = new CDataCellSpec(db.get(), point);
        cell->Name = name;
        cell->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        BandList list;
        for (const Band& b : bands) {
            auto band = std::make_unique<BandXml>();
            band->guid = CreateGuidString();
            band->name = QString::fromLatin1(b.name);
            band->min = b.from;
            band->max = b.to;
            band->unit = FAM_Hz;
            band->detectTp = 1;
            band->ignore = 0;
            band->branchId = -1;
            list.push_back(std::move(band));
        }
        if (!bands.empty())
            cell->SetBands(list);
        EXPECT_TRUE(cell->SaveToDb());
        for (const SpecRecord& r : records)
            Store(cell, r);
        cells.push_back(cell);
        return cell;
    }
    void Store(CDataCellDynamic* cell, const SpecRecord& r)
    {
        constexpr int kLines = 200;
        DynRecordHeader header;
        header.DataLength = kLines;
        header.DataStep = 1.0;
        header.FirstLineFreq = 0.0f;
        header.Speed_Hz = r.speedHz;
        auto amplitude = [&](int k) {
            if (k >= 24 && k <= 26)
                return float(k == 25 ? r.peak : r.peak / 2.0);
            if (k == 100)
                return float(r.peak / 2.0);
            return float(r.floor);
        };
        int id = 0;
        const FILETIME time = TimeValueToFileTime(r.timeMs);
        if (r.phase) {
            header.Type = DynRecordHeader::kTypePhase;
            std::vector<PairItem> items(kLines);
            for (int k = 0; k < kLines; ++k)
                items[size_t(k)] = PairItem{amplitude(k), float(k % 360), 0};
            EXPECT_TRUE(db->SaveSpectrumRecordEx(cell, id, time, header, items.data()));
        } else {
            std::vector<ValueItem> items(kLines);
            for (int k = 0; k < kLines; ++k)
                items[size_t(k)] = ValueItem{amplitude(k), 0};
            EXPECT_TRUE(db->SaveSpectrumRecord(cell, id, time, header, items.data()));
        }
        EXPECT_TRUE(cell->SetRecordSpeedParams(id, DynRecordSpeedParams{r.speedHz, 0.0f, 0.0f, 0}));
    }
    // n records one minute apart, peaks 1, 2, ... n.
    static std::vector<SpecRecord> Records(int n, bool phase = true, double speedHz = 25.0)
    {
        std::vector<SpecRecord> out;
        for (int i = 0; i < n; ++i)
            out.push_back({60000.0 * (i + 1), 1.0 + i, speedHz, phase});
        return out;
    }
    GraphParams* NewParams(int viewType, int cellCount = 1) const
    {
        auto* params = new GraphParams;
        for (int c = 0; c < cellCount && c < int(cells.size()); ++c)
            params->AddCell(cells[size_t(c)]);
        if (!cells.empty())
            params->ActiveCell = cells.front()->ID;
        params->ViewParams.ViewType = viewType;
        params->ViewParams.AxeXUnit = 1;
        params->ViewParams.ViewUnit = UnitDesc(UR_MeterPerSec, UP_Milli);
        return params;
    }

    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    std::vector<CDataCellDynamic*> cells;
};

// The user settings the window reads, set to their defaults for a test and
// put back after it.
class SettingsScope
{
public:
    SettingsScope()
    {
        cUserGlobalSettings& s = GetUserSettings();
        m_saved = s;
        s.SpecViewType = 1;
        s.StackedGraphCnt = 8;
        s.StackedGraphColumnCnt = 1;
        s.FixScaleYEnable = 0;
        s.LockCursor = 0;
        s.AlignTime = 0;
        s.DisplayDataList = 0;
        s.WaterfallMaxGraphCnt = 512;
        s.OrderType = 1;
        s.LegendAlign = 4;
        SetUserDisplayUnits(UserDisplayUnits());
    }
    ~SettingsScope() { GetUserSettings() = m_saved; }

private:
    cUserGlobalSettings m_saved;
};

} // namespace speckit
