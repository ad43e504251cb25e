/*
 * Sets up a SQLite database with one measuring point and fills it with sine-shaped trends for
 * static windows. Open has to succeed first, because Add hangs its cells on the point and stores
 * through the database made there. Each added cell is remembered, and NewParams hands the whole
 * set to a window.
 */
#pragma once

// A plant of static cells with stored values, shared by the static window tests.
#include "support/DbTestSupport.h"

#include "common/SDStructure.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/SeverityRec.h"
#include "model/dbinterface/StatValue.h"
#include "common/DataPaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace graphkit {

// A plant of static cells, each with `values` values one hour apart.
class StaticPlant
{
public:
    void Open(const QString& folder)
    {
        ASSERT_TRUE(dbtest::UseTestFolders(folder));
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, folder + QStringLiteral("/Plant.wqd")));
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(db->SaveTreeItem(root));
        point = new CBranch(db.get(), root, kBranchMeasPoint1D);
        point->Name = QStringLiteral("Pump");
        root->AddChild(point);
        ASSERT_TRUE(point->SaveToDb());
    }
    // base + amplitude * sin; with limits (warning, alert, danger) of the
    // four default severities, which such a trend crosses.
    CDataCellStatic* Add(const QString& name, bool temperature, double base, double amplitude, int values = 48,
                         std::vector<double> limits = {})
    {
        // The cast gives both branches one pointer type; the two cell classes do not convert to
        // each other.
        CDataCellStatic* cell = temperature ? static_cast<CDataCellStatic*>(new CDataCellDC(db.get(), point))
                                            : new CDataCellWideband(db.get(), point);
        cell->Name = name;
        cell->SetUnit(temperature ? UnitDesc(UR_Celsius, UP_None) : UnitDesc(UR_MeterPerSec, UP_Milli));
        point->AddChild(cell);
        // Limits follow SetUnit because Packs copies the cell's unit into the pack, and precede
        // the save.
        if (!limits.empty())
            cell->SetLimitPacks(Packs(cell, limits));
        // Add returns a value, so ASSERT cannot be used; a failed save is reported but the cell is
        // still returned.
        EXPECT_TRUE(cell->SaveToDb());
        std::vector<StatValue> stored(static_cast<size_t>(values));
        for (int i = 0; i < values; ++i) {
            stored[size_t(i)].SetTimeValue(3600000.0 * (i + 1));
            // One period is about 31 values, so the default 48 cover one and a half. Base 4 and
            // amplitude 3 peak near 7 at i = 8 and dip near 1 at i = 24.
            stored[size_t(i)].Value = base + amplitude * std::sin(i / 5.0);
            stored[size_t(i)].SpeedHz = 25.0;
        }
        int count = values;
        EXPECT_TRUE(cell->StoreStatValues(stored.data(), count));
        cells.push_back(cell);
        return cell;
    }
    std::vector<std::unique_ptr<LimitsPack>> Packs(CDataCell* cell, const std::vector<double>& limits)
    {
        // Severities belong to the database, so later cells reuse those made for the first.
        if (db->Severities.empty()) {
            EXPECT_TRUE(db->CreateDefaultSeverities());
        }
        auto pack = std::make_unique<LimitsPack>();
        pack->guid = CreateGuidString();
        pack->name = QStringLiteral("ISO 10816");
        cell->GetUnit(pack->unit);
        for (double limit : limits)
            pack->limits.Add(new SDS_DOUBLE(limit));
        // All severity IDs go in, whatever the number of limits.
        for (const SeverityRec& severity : db->Severities)
            pack->alarmId.Add(new SDS_INT(severity.ID));
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::move(pack));
        return packs;
    }
    GraphParams* NewParams(int viewType) const
    {
        auto* params = new GraphParams;
        for (CDataCellStatic* cell : cells)
            params->AddCell(cell);
        params->ViewParams.ViewType = viewType;
        return params;
    }

    // Declared before db, which holds its address, so it is destroyed after it.
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    CBranch* point = nullptr;
    std::vector<CDataCellStatic*> cells;
};

} // namespace graphkit
