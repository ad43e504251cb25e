#pragma once

// The setup the graph-window benchmarks share: the window's frame size, the
// folders and database of a plant made in a temporary folder, and the wait
// for a window's data message. User-interface thread only.
#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <thread>

namespace graphbench {

// The client area measured (pixels) and the frame around it that the page and
// the window are given.
inline constexpr int kClientWidth = 1920;
inline constexpr int kClientHeight = 1080;
inline constexpr int kFrameWidth = kClientWidth + 8;
inline constexpr int kFrameHeight = kClientHeight + 30;

// Points the program, common and data folders into dir and opens a new
// database file Bench.wqd there into db. False when it does not open.
inline bool OpenBenchDb(const QTemporaryDir& dir, std::unique_ptr<DB_SQLite>& db)
{
    QDir().mkpath(dir.path() + QStringLiteral("/prog"));
    QDir().mkpath(dir.path() + QStringLiteral("/common"));
    platform::SetProgramFolderOverride(dir.path() + QStringLiteral("/prog"));
    platform::SetCommonAppDataOverride(dir.path() + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    const QString path = dir.path() + QStringLiteral("/Bench.wqd");
    db = std::make_unique<DB_SQLite>(QStringLiteral("Bench"), nullptr);
    db->CreateDbFile(path);
    db->CSqliteDb::Close();
    db->SetDbFilePath(path);
    int code = 0;
    return db->Open(code, false, nullptr);
}

// Back to the program's own folders, after the database is gone.
inline void ResetBenchFolders()
{
    platform::SetProgramFolderOverride(QString());
    platform::SetCommonAppDataOverride(QString());
    ResetDataFolderForTests();
}

// Runs the event loop until the window's dataReady count moves past before:
// true; false after the given seconds without it.
template <class W>
bool WaitForData(W* window, int before, int seconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (window->dataReady == before) {
        QCoreApplication::processEvents();
        if (std::chrono::steady_clock::now() > limit)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace graphbench
