/*
 * Runs one list of steps on a fresh SQLite database and then on a fresh server database, and
 * compares the text each step returns. Steps run in order and pass cells and ids on to later ones
 * through a shared object that is new for each back end. The small helpers turn values into text
 * in one fixed form, so that equal values compare equal as strings.
 */
#pragma once

// The fixture of the shared back-end suite: the same steps on a new database of
// each back end, compared.

#include "core/db_server/ServerTestDb.h"

#include "model/dbinterface/CellBandRec.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "model/SensorRec.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/GraphMarkRec.h"
#include "model/dbinterface/Image.h"
#include "model/dbinterface/LimitGroupRec.h"
#include "model/dbinterface/LimitLevelRec.h"
#include "model/dbinterface/NoteRec.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/dbinterface/RecordRow.h"
#include "model/dbinterface/StatBlockInfo.h"
#include "model/dbinterface/StatValue.h"
#include "model/dbinterface/TreeItemRec.h"
#include "model/dbinterface/TreeMarkRec.h"
#include "model/Labels.h"
#include "common/TimeValue.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>

namespace sharedsuite {

using PlantDb = dbtest::PlantDb;
using PlantDbFactory = dbtest::PlantDbFactory;
using RecordingSink = dbtest::RecordingSink;

// What the steps of one run share: cells and ids made by earlier steps.
struct Shared
{
    // Points into the tree of the current plant, so entries are valid only until Drop.
    std::map<QString, CDataCell*> cells;
    std::map<QString, int> ids;
    CBranch* branch = nullptr;
    QString folder;
};

// One action whose outcome is returned as text. Ids or paths that differ between the back ends
// must stay out of that text, or the comparison fails.
struct Step
{
    const char* what;
    // The result both back ends must give; null: they must give the same.
    const char* expected;
    std::function<QString(PlantDb&, Shared&)> run;
};

inline QString B(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }
inline QString N(double value) { return QString::number(value, 'g', 17); }
inline QString Stamp(const DbTimestamp& t)
{
    // The fraction is cut to milliseconds, not rounded: 123999999 gives ".123".
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d.%03u", t.year, t.month, t.day, t.hour, t.minute, t.second,
                             t.fraction / 1000000u);
}
inline QString SysTime(const SYSTEMTIME& t) { return Stamp(SystemTimeToTimestamp(t)); }
inline QString FileTime(const FILETIME& t) { return Stamp(FileTimeToTimestamp(t)); }

// Keeps texts and percentages in separate lists. The percentage of a combined call and captions
// are not recorded.
class RecordingProgress : public I_InfoWnd
{
public:
    void SetText(const QString& text) override { texts << text; }
    void SetProgress(double percent) override { steps << N(percent); }
    void SetTextAndProgress(const QString& text, double) override { texts << text; }
    void SetCaption(const QString&) override {}
    QStringList texts;
    QStringList steps;
};

class SharedSuite : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(dir.path()));
        SetServerKeyFolder(dir.path());
        // Packed items are rounded; raw ones come back bit for bit.
        DynCompress = false;
    }
    void TearDown() override
    {
        // Undoes the global settings of SetUp while the temporary folder still exists; dir is
        // removed only when the fixture is destroyed.
        SetServerKeyFolder(QString());
        dbtest::ClearTestFolders();
    }

    // Runs the steps on a new database of each back end and compares.
    void RunOnBoth(const std::vector<Step>& steps, int routeFormat)
    {
        std::vector<QStringList> results;
        for (const bool server : {false, true}) {
            // Declared before the plant so that it is destroyed after it, and the folder outlives
            // the open database file.
            PlantDbFactory factory(&sink);
            PlantDb plant;
            // A failure here leaves the whole function, so nothing is compared unless both
            // databases could be made.
            ASSERT_TRUE(server ? factory.MakeMySql(plant, routeFormat) : factory.MakeSqlite(plant, routeFormat));
            Shared run;
            // A separate path for each back end and format, such as "parts-sqlite-1", keeps files
            // of one run out of the other. Only the path is set here.
            run.folder = dir.filePath(QStringLiteral("parts-%1-%2").arg(plant.kind).arg(routeFormat));
            QStringList out;
            for (const Step& step : steps)
                out << step.run(plant, run);
            PlantDbFactory::Drop(plant);
            results.push_back(out);
        }
        // Index 0 holds the SQLite results and index 1 the server's, following the loop order
        // above. The checks don't stop at a mismatch, so one run reports every step that differs.
        for (std::size_t i = 0; i < steps.size(); ++i) {
            const QString sqlite = results[0][qsizetype(i)], mysql = results[1][qsizetype(i)];
            if (steps[i].expected) {
                EXPECT_EQ(sqlite, QString::fromUtf8(steps[i].expected)) << "sqlite: " << steps[i].what;
                EXPECT_EQ(mysql, QString::fromUtf8(steps[i].expected)) << "mysql: " << steps[i].what << "\n" << sink.texts.join(QLatin1Char('\n')).toStdString();
            } else {
                EXPECT_EQ(sqlite, mysql) << steps[i].what;
            }
        }
    }

    QTemporaryDir dir;
    RecordingSink sink;
};

} // namespace sharedsuite
