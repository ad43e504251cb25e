/*
 * Runs CollectionSequence::UnlockUnits against a simulated K2316 unit and a SQLite database in a
 * temporary folder. The tests put units into the online list of a database named Plant, set locks
 * through a separate CK2316_Unit and then start the sequence. The outcome is judged from two
 * sides: the lines that the sequence hands to its callback, and the locks that the setter reads
 * back from the unit afterwards. RegisterOnlineUnits runs before a database or unit is set up.
 */
#include "UnitSim.h"
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/CollectionSequence.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "platform/ServiceManager.h"
#include "settings/UserGlobalSettings.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Never asked: UnlockUnits needs no service.
class NoServices : public platform::ServiceManager
{
public:
    // The bool overrides answer false and leave their output arguments untouched, so code that did
    // ask would meet a failure and not a made-up service.
    QString BackendName() const override { return QString(); }
    bool Reach(uint32_t&) override { return false; }
    bool Exists(const QString&) override { return false; }
    bool Install(const QString&, const platform::ServiceConfig&, uint32_t&) override { return false; }
    bool ReadConfig(const QString&, platform::ServiceConfig&) override { return false; }
    bool SetStartType(const QString&, bool, uint32_t&) override { return false; }
    bool Launch(const QString&, uint32_t&) override { return false; }
    bool RequestStop(const QString&, uint32_t&) override { return false; }
    bool State(const QString&, int&) override { return false; }
    bool Remove(const QString&, uint32_t&) override { return false; }
};

} // namespace

TEST(UnlockUnits, EachLockCaseWithTheSettingOffAndOn)
{
    RegisterOnlineUnits();
    // Our own name is taken at run time, as the rows marked "ours" must match the machine the test
    // runs on. The rows for another computer need a machine that is not itself called OTHER-PC.
    const QString me = GetLocalComputerName();
    const QString other = QStringLiteral("OTHER-PC");
    struct Case
    {
        const char* label;
        QString computer, db; // locks before
        int setting;
        QString computerAfter, dbAfter;
        QString line; // %1 the unit's name
    };
    // The lock by our database goes whatever the setting, while the lock by our computer goes only
    // with the setting at 1: {me, Plant} ends as {me, empty} at 0 and as {empty, empty} at 1. In
    // the rows with a foreign lock both locks stay as they were and one line names the holder.
    const Case cases[] = {
        {"unlocked", "", "", 1, "", "", ""},
        {"ours, setting off", me, "Plant", 0, me, "", ""},
        {"ours, setting on", me, "Plant", 1, "", "", ""},
        {"our computer only, setting off", me, "", 0, me, "", ""},
        {"our computer only, setting on", me, "", 1, "", "", ""},
        {"other computer", other, "Plant", 1, other, "Plant",
         "Can't unlock unit %1. It is already locked by computer OTHER-PC"},
        {"other computer, no database", other, "", 1, other, "",
         "Can't unlock unit %1. It is already locked by computer OTHER-PC"},
        {"our database only", "", "Plant", 0, "", "", ""},
        {"other database", "", "Mill", 1, "", "Mill", "Can't unlock unit %1. It is already locked by DB Mill"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Declared before the database that gets its address, so the sink is destroyed after it.
    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath("Plant.wqd")));
    NoServices services;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        UnitSim sim;
        ASSERT_TRUE(sim.Ready());
        const QString name = QString::fromLatin1(sim.Address());
        OnlineUnitList* list = db.GetOnlineUnits();
        ASSERT_TRUE(list);
        // The database lives on across the rows, so the entry of the previous row has to go, or
        // UnlockUnits would visit that unit as well.
        list->DeleteAll();
        QString guid;
        // The guid goes in empty and comes back filled; the lookup on the next line depends on
        // that.
        ASSERT_TRUE(list->AddOrUpdate(guid, name, 1, QString(), 1, QString(), QString()));
        CK2316_Unit setter(&db, list->FindByGuid(guid)->GetParamsText());
        // An empty text stands for "no lock", so the call is skipped and the new simulator keeps
        // its initial state.
        if (!c.computer.isEmpty()) {
            ASSERT_TRUE(setter.LockByComputer(c.computer));
        }
        if (!c.db.isEmpty()) {
            ASSERT_TRUE(setter.LockByDb(c.db));
        }
        GetUserSettings().K23UnlockAfterStopJX = c.setting;

        QStringList lines;
        CollectionSequence sequence(&db, services, [&](const QString& line) { lines << line; });
        // The result is true even where a foreign lock stays: a refusal is told by a line, not by
        // the return value.
        EXPECT_TRUE(sequence.UnlockUnits(&db));
        EXPECT_EQ(lines, c.line.isEmpty() ? QStringList() : QStringList{c.line.arg(name)});
        // The locks were changed behind the setter's back, so it reads them anew before its
        // getters are compared.
        ASSERT_TRUE(setter.ReadLocks());
        EXPECT_EQ(setter.GetComputerLock(), c.computerAfter);
        EXPECT_EQ(setter.GetDbLock(), c.dbAfter);
    }
    GetUserSettings().K23UnlockAfterStopJX = 0;
}

TEST(UnlockUnits, SilentUnitsAreReportedAndTheRestGoesOn)
{
    RegisterOnlineUnits();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    dbtest::RecordingSink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    ASSERT_TRUE(dbtest::CreateAndOpen(db, dir.filePath("Plant.wqd")));
    UnitSim sim;
    ASSERT_TRUE(sim.Ready());
    OnlineUnitList* list = db.GetOnlineUnits();
    ASSERT_TRUE(list);
    QString silent, live;
    const QString silentName = QString::fromLatin1(UnitSim::UnusedAddress());
    // The silent unit is added before the live one, so in a walk in that order the live one is
    // reached only if the run goes on after the failed contact.
    ASSERT_TRUE(list->AddOrUpdate(silent, silentName, 1, "", 1, "", ""));
    ASSERT_TRUE(list->AddOrUpdate(live, QString::fromLatin1(sim.Address()), 1, "", 1, "", ""));
    CK2316_Unit setter(&db, list->FindByGuid(live)->GetParamsText());
    ASSERT_TRUE(setter.LockByDb("Plant"));
    NoServices services;
    QStringList lines;
    CollectionSequence sequence(&db, services, [&](const QString& line) { lines << line; });
    EXPECT_TRUE(sequence.UnlockUnits(&db));
    EXPECT_EQ(lines, QStringList{"Unit " + silentName + " no response"});
    ASSERT_TRUE(setter.ReadLocks());
    EXPECT_EQ(setter.GetDbLock(), QString());
    // A null database makes the call return false, whereas a silent unit does not.
    EXPECT_FALSE(sequence.UnlockUnits(nullptr));
}
