#pragma once

// What the benchmarks of the collection service share: the records of a unit's
// queue as its stand-in serves them, a plant of online points on those units,
// and the stand-ins and QOX itself run as whole processes.

#include "common/DataPaths.h"
#include "common/TimeValue.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/K2316Unit.h"
#include "online/K23Meas.h"
#include "platform/Paths.h"

#include <QByteArray>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>
#include <vector>

#include <unistd.h>

class QuietDbSink : public IDbError
{
public:
    void ShowError(const QString&) override {}
    void SetLogFile(const QString&) override {}
};

inline void PutLE32(QByteArray& b, int at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char(v >> (8 * i));
}

// The measurement time of a unit record of that second (the unit's clock in
// 2023), the same on the service's side and on a direct baseline's.
inline FILETIME UnitRecordTime(uint32_t second)
{
    FILETIME ft;
    ft.dwHighDateTime = 0x01D9A000u;
    ft.dwLowDateTime = 0x2000000u + second * 10000000u;
    return ft;
}

// One record of the measurement name as a unit sends it: its size, the name,
// the header with the time and the item count (0 for a static value), the data.
inline QByteArray UnitRecord(const QString& name, int32_t count, const QByteArray& data, const FILETIME& time)
{
    QByteArray body(128 + 139, '\0');
    for (int i = 0; i < name.size(); ++i)
        body[i] = char(name.at(i).unicode());
    PutLE32(body, 128, 131);
    PutLE32(body, 128 + 4 + 12, time.dwLowDateTime);
    PutLE32(body, 128 + 4 + 12 + 4, time.dwHighDateTime);
    PutLE32(body, 128 + 4 + IK23Meas::kInfoCount, uint32_t(count));
    PutLE32(body, 128 + 135, uint32_t(data.size()));
    body += data;
    QByteArray size(4, '\0');
    PutLE32(size, 0, uint32_t(body.size()));
    return size + body;
}

inline QByteArray UnitRecord(const QString& name, int32_t count, const QByteArray& data, uint32_t second)
{
    return UnitRecord(name, count, data, UnitRecordTime(second));
}

// A block of records as a stand-in's queue file holds it: its size, then the block.
inline QByteArray QueuedBlock(const QByteArray& block)
{
    QByteArray n(4, '\0');
    PutLE32(n, 0, uint32_t(block.size()));
    return n + block;
}

// Loopback address n of this process (127.x.y.n from its pid), so that runs
// side by side do not share their units.
inline QByteArray UnitAddress(int n)
{
    const unsigned pid = unsigned(getpid());
    return QByteArray("127.") + QByteArray::number((pid >> 8) & 255) + '.' + QByteArray::number(pid & 255) + '.' +
           QByteArray::number(n);
}

// The data folder under a temporary home for one run; the real one is back
// at the end of the scope.
class BenchDataHome
{
public:
    BenchDataHome()
    {
        platform::SetCommonAppDataOverride(dir.path() + "/PVX2014");
        ResetDataFolderForTests();
        QDir().mkpath(GetDbFolder());
    }
    ~BenchDataHome()
    {
        platform::SetCommonAppDataOverride(QString());
        ResetDataFolderForTests();
    }
    BenchDataHome(const BenchDataHome&) = delete;
    BenchDataHome& operator=(const BenchDataHome&) = delete;

    QString path() const { return dir.path(); }
    QString filePath(const QString& name) const { return dir.filePath(name); }

private:
    QTemporaryDir dir;
};

// A plant of `units` points, point u on the unit at UnitAddress(u + 1) with one
// cell of each of kinds, made as the program makes a new database: its version
// written, so that the service's open finds nothing to upgrade (an upgrade
// would rewrite every cell, and the copy of its log into the file would run
// beside a timed pass), and the severity levels every new database has.
// names gets the measurement names of the first unit's cells in the kinds'
// order, cells (when given) every cell. keep: the database to make it through,
// left open; otherwise one of its own, closed. False when it could not be made.
inline bool MakeUnitsPlant(const QString& name, const QString& file, int units, const std::vector<int>& kinds,
                           QStringList& names, std::vector<CDataCell*>* cells = nullptr, DB_SQLite* keep = nullptr)
{
    QuietDbSink sink;
    RegisterOnlineUnits();
    {
        DB_SQLite maker(name, &sink);
        if (!maker.CreateDbFile(file))
            return false;
        maker.CSqliteDb::Close();
    }
    DB_SQLite own(name, &sink);
    DB_SQLite& db = keep ? *keep : own;
    db.SetDbFilePath(file);
    int code = 0;
    if (!db.Open(code, false, nullptr) || !db.WriteCurrentVersion() ||
        !db.SaveTreeItem(new CBranch(&db, nullptr, 0)) || !db.CreateDefaultSeverities())
        return false;
    OnlineUnitList* list = db.GetOnlineUnits();
    for (int u = 0; u < units; ++u) {
        QString guid;
        list->AddOrUpdate(guid, QString::fromLatin1(UnitAddress(u + 1)), 1, QString(), 1, QString(), QString());
        auto* point = new CBranch(&db, db.TreeRoot.Get(), 3);
        point->Name = QStringLiteral("Point %1").arg(u + 1);
        point->SetOnlineInstrumentGuid(guid);
        db.TreeRoot.Get()->AddChild(point);
        point->SaveToDb();
        for (const int kind : kinds) {
            CDataCell* cell = CreateDataCell(kind, &db, point);
            point->AddChild(cell);
            cell->SaveToDb();
            if (cells)
                cells->push_back(cell);
        }
    }
    list->Save();
    std::vector<IOnlineUnit*> all;
    db.CopyOnlineUnits(all);
    QByteArray image;
    auto* first = dynamic_cast<CK2316_Unit*>(all.at(0));
    if (!first || !first->BuildCellConfig(image) || first->Items().size() != kinds.size())
        return false;
    for (const K23Item& item : first->Items())
        names << item.Meas->GetName();
    db.SaveSettings();
    if (!keep)
        db.CSqliteDb::Close();
    return true;
}

// The unit stand-in (program) at UnitAddress(n) serving the queue file, its
// exchanges logged to log when one is named; null when it did not say it is ready.
inline std::unique_ptr<QProcess> StartUnitSim(const QString& program, int n, const QString& queue,
                                              const QString& log = QString())
{
    QStringList args{"--address", QString::fromLatin1(UnitAddress(n)), "--queue", queue};
    if (!log.isEmpty())
        args << "--log" << log;
    auto sim = std::make_unique<QProcess>();
    sim->start(program, args);
    sim->waitForStarted();
    while (!sim->canReadLine() && sim->waitForReadyRead(10000)) {
    }
    if (sim->readLine().trimmed() != "ready")
        return nullptr;
    return sim;
}

// Ends the stand-ins: their input closed, each given a few seconds.
inline void EndUnitSims(std::vector<std::unique_ptr<QProcess>>& sims)
{
    for (auto& sim : sims) {
        sim->closeWriteChannel();
        sim->waitForFinished(5000);
    }
}

// The service (program) over the named database, its data folder under home,
// none of this shell's service-manager settings passed on.
inline void StartQox(QProcess& qox, const QString& program, const QString& home, const QString& name)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_DATA_HOME", home);
    env.remove("NOTIFY_SOCKET");
    env.remove("PVX_SUPERVISOR_STATUS");
    qox.setProcessEnvironment(env);
    qox.start(program, {"-DB:" + name});
}
