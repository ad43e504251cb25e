#pragma once

// What the analyser transfer benchmarks share: a new plant database in a
// temporary data folder and measured-data files written record by record.

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"
#include "model/Branch.h"
#include "platform/Paths.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <functional>
#include <memory>

inline double SecondsSince(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// A database with a saved root "Plant" in a temporary data folder; the folder
// overrides are undone when it goes.
class BenchPlant
{
public:
    BenchPlant()
    {
        QDir().mkpath(m_dir.path() + QStringLiteral("/prog"));
        QDir().mkpath(m_dir.path() + QStringLiteral("/common"));
        platform::SetProgramFolderOverride(m_dir.path() + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(m_dir.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        const QString path = m_dir.path() + QStringLiteral("/Bench.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
        db->CreateDbFile(path);
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        ok = db->Open(code, false, nullptr);
        if (!ok)
            return;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        ok = db->SaveTreeItem(root);
    }
    ~BenchPlant()
    {
        if (db) {
            db->FreeTree();
            db->Close();
        }
        db.reset();
        platform::SetProgramFolderOverride(QString());
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }
    QString Folder(const QString& name) const
    {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }

    bool ok = false;
    std::unique_ptr<DB_SQLite> db;

private:
    QTemporaryDir m_dir;
};

// Writes count records of item into Data_%05d.bin of folder, one a second;
// body(i) gives record i's value count and value block.
inline bool WriteDataFile(const QString& folder, uint32_t item, int count,
                          const std::function<void(int, uint32_t&, QByteArray&)>& body)
{
    k6200::StreamFile file;
    if (!file.OpenWrite(k6200::DataFilePath(item, folder)))
        return false;
    const uint64_t start = 125911584000000000ull + 24ull * 3600 * 10000000 * 8000;
    for (int i = 0; i < count; ++i) {
        uint32_t values = 0;
        QByteArray block;
        body(i, values, block);
        k6200::RecordHeader header;
        header.SetU32(0, item);
        header.SetU64(4, start + uint64_t(i) * 10000000ull);
        header.SetU64(12, start + uint64_t(i) * 10000000ull);
        header.SetF64(41, 25.0);
        header.SetU32(53, values);
        header.SetU32(57, uint32_t(block.size()));
        if (!header.Write(file) || !file.Write(block.constData(), uint32_t(block.size())))
            return false;
    }
    return file.Close();
}
