#pragma once

#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/Branch.h"

#include <QString>
#include <gtest/gtest.h>

#include <memory>

// The plant the record tests store into. Call through ASSERT_NO_FATAL_FAILURE:
// a failed step ends the test's set-up.
namespace plantkit {

// A new database "Plant" at path (the test folders under folder) with its saved
// root branch "Plant".
inline void OpenPlant(const QString& folder, const QString& path, IDbError* sink, std::unique_ptr<DB_SQLite>& db,
                      CBranch*& root)
{
    ASSERT_TRUE(dbtest::UseTestFolders(folder));
    db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
    db->Route_Format = 1;
    root = new CBranch(db.get(), nullptr, kBranchPlain);
    root->Name = QStringLiteral("Plant");
    ASSERT_TRUE(db->SaveTreeItem(root));
}

// A saved measuring point of kind under parent whose machine runs at speedHz.
inline void AddPoint(DB_SQLite& db, CBranch* parent, int kind, const QString& name, double speedHz, CBranch*& point)
{
    point = new CBranch(&db, parent, kind);
    point->Name = name;
    point->Speed_Hz = speedHz;
    parent->AddChild(point);
    ASSERT_TRUE(point->SaveToDb());
}

} // namespace plantkit
