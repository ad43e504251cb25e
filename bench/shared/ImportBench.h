#pragma once

// What the benchmarks of an old plant's import share: the program's folders
// in a folder of their own with the old SQLite driver registered, and the new
// database each import writes into.

#include "desktop/db_admin/OldDbTestReader.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "platform/Paths.h"

#include <QDir>
#include <QString>

#include <memory>

namespace importbench {

// The program's and the common data folders below `folder`; false when the
// driver could not be registered.
inline bool UseFolders(const QString& folder)
{
    platform::SetProgramFolderOverride(folder);
    platform::SetCommonAppDataOverride(folder + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    return olddbtest::RegisterDriver(folder);
}

// A new database "Target<run>" in `folder` with its root, default sub types
// and severities, opened again as the import finds a new database: with its
// tree loaded. Null when any step fails.
inline std::unique_ptr<DB_SQLite> NewTarget(const QString& folder, int run)
{
    const QString path = folder + QStringLiteral("/target%1.wqd").arg(run);
    auto db = std::make_unique<DB_SQLite>(QStringLiteral("Target%1").arg(run), nullptr);
    if (!db->CreateDbFile(path))
        return nullptr;
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    if (!db->Open(code, false, nullptr) || !db->CreateDefaultContent())
        return nullptr;
    db->WriteCurrentVersion();
    db->Close();
    db->FreeTree();
    if (!db->Open(code, false, nullptr) || !db->TreeRoot)
        return nullptr;
    return db;
}

} // namespace importbench
