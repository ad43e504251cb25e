#pragma once

// What the analyser transfer benchmarks share: a new plant database in a
// temporary data folder, measured-data files written record by record, and the
// bare work of their baselines (the data file read with plain file calls, value
// blocks packed with zlib and inserted with plain SQLite calls).

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "analyser/k6200/ProjectFiles.h"
#include "analyser/k6200/Stream.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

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
        path = m_dir.path() + QStringLiteral("/Bench.wqd");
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
    QString path;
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

// One record of a data file as the bare side reads it: its time and its value block.
struct BareRecord
{
    uint64_t ticks = 0;
    uint32_t values = 0;
    const uint8_t* block = nullptr;
    uint32_t length = 0;
};

// The whole data file read in one call and split into its records by hand.
inline bool BareReadDataFile(const QString& path, std::vector<uint8_t>& bytes, std::vector<BareRecord>& records)
{
    records.clear();
    std::FILE* f = std::fopen(QFile::encodeName(path).constData(), "rb");
    if (!f)
        return false;
    std::fseek(f, 0, SEEK_END);
    bytes.resize(size_t(std::ftell(f)));
    std::fseek(f, 0, SEEK_SET);
    const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
    std::fclose(f);
    constexpr size_t kHeader = k6200::RecordHeader::kSize;
    for (size_t at = 0; read && at + kHeader <= bytes.size();) {
        BareRecord r;
        std::memcpy(&r.ticks, bytes.data() + at + 4, 8);
        std::memcpy(&r.values, bytes.data() + at + 53, 4);
        std::memcpy(&r.length, bytes.data() + at + 57, 4);
        r.block = bytes.data() + at + kHeader;
        at += kHeader + r.length;
        if (at > bytes.size())
            return false;
        records.push_back(r);
    }
    return read;
}

// Raw bytes behind the 68-byte blob header, compressed at level 1.
inline void BarePack(const std::vector<uint8_t>& raw, std::vector<uint8_t>& blob)
{
    uLongf packed = compressBound(uLong(raw.size()));
    blob.assign(68 + packed, 0);
    const uint32_t length = uint32_t(raw.size());
    std::memcpy(blob.data(), &length, 4);
    compress2(blob.data() + 68, &packed, raw.data(), uLong(raw.size()), 1);
    blob.resize(68 + packed);
}

// A static value in its 64-byte stored form.
inline void BareStatValue(int64_t ticks, double value, double speed, uint8_t mark, uint8_t* out)
{
    std::memset(out, 0, 64);
    std::memcpy(out, &ticks, 8);
    std::memcpy(out + 8, &value, 8);
    std::memcpy(out + 24, &speed, 8);
    out[56] = mark;
}

// One block of static values inserted into a cell's table (TimeFrom, TimeTo,
// Data, Size, Count, CRC, Flags) on a prepared statement: the values' stored
// bytes packed, their checksum taken, the row inserted.
inline bool BareInsertStatBlock(sqlite3_stmt* insert, const std::vector<uint8_t>& raw, int count, double from,
                                double to, std::vector<uint8_t>& blob)
{
    BarePack(raw, blob);
    const uLong crc = crc32(0L, raw.data(), uInt(raw.size()));
    sqlite3_bind_double(insert, 1, from);
    sqlite3_bind_double(insert, 2, to);
    sqlite3_bind_blob(insert, 3, blob.data(), int(blob.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 4, int(blob.size()));
    sqlite3_bind_int(insert, 5, count);
    sqlite3_bind_int64(insert, 6, int64_t(crc));
    sqlite3_bind_int(insert, 7, 0);
    const int rc = sqlite3_step(insert);
    sqlite3_reset(insert);
    return rc == SQLITE_DONE;
}

// A plain connection to the plant file with the settings of ours.
inline sqlite3* BareOpen(const QString& path)
{
    sqlite3* db = nullptr;
    if (sqlite3_open16(path.utf16(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_exec(db,
                 "PRAGMA synchronous=NORMAL; PRAGMA busy_timeout=3000; PRAGMA journal_mode=WAL; "
                 "PRAGMA temp_store=MEMORY;",
                 nullptr, nullptr, nullptr);
    return db;
}

// The INSERT of a block into the cell's static table, as the bare side runs it.
inline QByteArray BareStatInsertSql(DB_SQLite& db, CDataCell* cell)
{
    const QString table = db.GetStatTableName(cell);
    const QString sql = db.Route_Format == 1
                            ? QStringLiteral("INSERT INTO %1(CellId, TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                             "VALUES(%2, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(table)
                                  .arg(cell->ID)
                            : QStringLiteral("INSERT INTO %1(TimeFrom, TimeTo, Data, Size, Count, CRC, Flags) "
                                             "VALUES(?, ?, ?, ?, ?, ?, ?)")
                                  .arg(table);
    return sql.toUtf8();
}
