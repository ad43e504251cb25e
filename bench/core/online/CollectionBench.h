#pragma once

// The setting both collection benchmarks share: registered SQLite databases
// whose units run on stand-ins (one of 3 units, one of 30), data and pipe
// folders of this process alone (the collection service inherits them), and the
// service's program.

#include "core/online/UnitSim.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/K2316Unit.h"
#include "online/StatusPipe.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <vector>

class QuietBenchSink : public IDbError
{
public:
    void ShowError(const QString&) override {}
    void SetLogFile(const QString&) override {}
};

struct CollectionBench
{
    QTemporaryDir home;
    QuietBenchSink sink;
    std::vector<std::unique_ptr<UnitSim>> sims;
    std::map<QString, std::unique_ptr<DB_SQLite>> dbs;

    // Makes and registers the database name with units on stand-ins; false when
    // anything of the setting could not be made.
    bool Prepare(const QString& name, int units)
    {
        if (!home.isValid())
            return false;
        if (dbs.empty()) {
            platform::SetCommonAppDataOverride(home.path() + "/PVX2014");
            ResetDataFolderForTests();
            const QString runtime = home.path() + "/run";
            if (!QDir().mkpath(GetDbFolder()) || !QDir().mkpath(runtime))
                return false;
            QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
            qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
            qunsetenv("NOTIFY_SOCKET");
            RegisterOnlineUnits();
        }
        const QString file = GetDbFolder() + "/" + name + ".wqd";
        {
            DB_SQLite maker(name, &sink);
            if (!maker.CreateDbFile(file))
                return false;
            maker.CSqliteDb::Close();
        }
        DB_SQLite entry(name, &sink);
        entry.SetDbFilePath(file);
        if (!entry.SaveSettings())
            return false;
        auto db = std::make_unique<DB_SQLite>(name, &sink);
        db->SetDbFilePath(file);
        int code = 0;
        if (!db->Open(code, false, nullptr) || !db->SetOnlineDb(1))
            return false;
        auto* root = new CBranch(db.get(), nullptr, kBranchPlain);
        if (!db->SaveTreeItem(root))
            return false;
        OnlineUnitList* list = db->GetOnlineUnits();
        for (int i = 0; i < units; ++i) {
            sims.push_back(std::make_unique<UnitSim>());
            if (!sims.back()->Ready())
                return false;
            QString guid;
            if (!list || !list->AddOrUpdate(guid, QString::fromLatin1(sims.back()->Address()), 1, QString(), 1,
                                            QString(), QString()))
                return false;
        }
        if (!list->Save())
            return false;
        dbs[name] = std::move(db);
        return true;
    }
};

// The database of the given units, as Prepare names it.
inline QString BenchDbName(int units) { return QStringLiteral("Plant%1").arg(units); }
inline QString BenchPipeName(int units) { return QStringLiteral("\\\\.\\pipe\\") + BenchDbName(units); }

// Reads the pipe of the database until the end marker; false when it never came.
inline bool ReadUntilEndMarker(const QString& pipeName)
{
    CPipeClient client(pipeName);
    if (!client.Connect())
        return false;
    QString message;
    while (client.ReadMessage(message))
        if (message == kPipeEndMarker)
            return true;
    return false;
}
