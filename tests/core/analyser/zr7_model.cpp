/*
 * Exercises the older analyser model from finding its disc to writing a route and reading it back.
 * Temporary directories play the volumes: a Volumes object lists them for the search, and a
 * Prompts object supplies the user's answers and counts the questions. The instrument is handed
 * neither object, so both have to be in place before the call that depends on them.
 */
#include "analyser/ZR7Instrument.h"
#include "analyser/ZR8InstrumentRoute.h"
#include "analyser/ZR8RouteItem.h"
#include "support/FakeDb.h"

#include "RouteTestPlant.h"
#include "ZR8TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

using routetest::Plant;
using zr8test::Prompts;
using zr8test::Volumes;

namespace {

DriveInfo Drive(const QString& root, const char* label)
{
    DriveInfo d;
    d.root = root;
    d.label = QString::fromLatin1(label);
    d.removable = true;
    return d;
}

} // namespace

TEST(OlderAnalyser, DiscLabelsAndTheFirstMatch)
{
    // The match is on the capital prefix "ZR7_" at the very start. "ZR7_" with nothing after it
    // passes, "ZR7" and "ZR7A" lack the underscore, and " ZR7_A" fails on its leading space.
    const struct {
        const char* label;
        bool disc;
    } labels[] = {
        {"ZR7_A", true}, {"ZR7_", true}, {"ZR7_DISC 2", true}, {"zr7_a", false},
        {"ZR7", false},  {"ZR7A", false}, {" ZR7_A", false},  {"ZR8_DISC", false},
    };
    for (const auto& row : labels)
        EXPECT_EQ(CZR7Instrument::IsDiscLabel(QString::fromLatin1(row.label)), row.disc) << row.label;

    // The first matching volume wins although a later one holds its folder.
    QTemporaryDir first, second, other;
    ASSERT_TRUE(QDir(second.path()).mkdir("ZR7"));
    ASSERT_TRUE(QDir(first.path()).mkdir("ZR7"));
    // List order matters here: "zr7_a" fails on letter case, so the second entry is the first
    // match and the third is not chosen.
    Volumes volumes({Drive(other.path(), "zr7_a"), Drive(first.path(), "ZR7_A"), Drive(second.path(), "ZR7_B")});
    Prompts prompts;
    CZR7Instrument instrument;
    QString root;
    ASSERT_TRUE(instrument.FindDisc(root));
    EXPECT_EQ(root, first.path() + "/ZR7");
    // The ZR7 folder already exists on the chosen volume, so there is nothing to ask.
    EXPECT_TRUE(prompts.questions.isEmpty());
    EXPECT_TRUE(instrument.Connect());
    EXPECT_EQ(instrument.GetDiscRoot(), first.path() + "/ZR7");
}

TEST(OlderAnalyser, FolderMadeOnlyAfterTheUserAgreed)
{
    QTemporaryDir empty, later;
    ASSERT_TRUE(QDir(later.path()).mkdir("ZR7"));
    // The first volume matches by label but lacks the folder. The second has it, and would be
    // returned if the search went on after a refusal.
    Volumes volumes({Drive(empty.path(), "ZR7_NEW"), Drive(later.path(), "ZR7_OLD")});
    Prompts prompts;
    CZR7Instrument instrument;
    QString root = "untouched";

    prompts.agree = false;
    EXPECT_FALSE(instrument.FindDisc(root)) << "no: the search ends, later volumes are not looked at";
    EXPECT_EQ(root, "untouched");
    EXPECT_EQ(prompts.questions.size(), 1);
    EXPECT_FALSE(QFileInfo::exists(empty.path() + "/ZR7")) << "nothing written before the answer";

    prompts.agree = true;
    // The refusal is not remembered: the same search asks again, which makes two questions, and
    // now creates the folder.
    ASSERT_TRUE(instrument.FindDisc(root));
    EXPECT_EQ(root, empty.path() + "/ZR7");
    EXPECT_TRUE(QFileInfo(root).isDir());
    EXPECT_FALSE(QFileInfo(root).permissions() & QFile::WriteOther) << "never world-writable";
    EXPECT_EQ(prompts.questions.size(), 2);

    // A link in the folder's place is neither followed nor replaced.
    QTemporaryDir linked, target;
    ASSERT_TRUE(QFile::link(target.path(), linked.path() + "/ZR7"));
    // The newest list is the one searched. In the earlier one the folder exists by now, so the
    // search would succeed there.
    Volumes linkVolumes({Drive(linked.path(), "ZR7_L")});
    EXPECT_FALSE(instrument.FindDisc(root));
    // Still two, so the link is turned down without a question even though agree is true.
    EXPECT_EQ(prompts.questions.size(), 2);

    // This volume does hold a ZR7 folder by now, but a label that does not match rules it out.
    Volumes none({Drive(empty.path(), "DATA")});
    EXPECT_FALSE(instrument.FindDisc(root));
}

TEST(OlderAnalyser, NamesTypeAndFolders)
{
    CZR7Instrument older;
    CZR8ProInstrument current;
    EXPECT_EQ(older.GetName(), "K6100 - ZR7 Pro");
    EXPECT_EQ(current.GetName(), "K6200 - ZR8 Pro");
    EXPECT_EQ(older.GetInstrumentType(), 6);
    EXPECT_EQ(current.GetInstrumentType(), 2);
    // 65001 is the Windows code page number for UTF-8.
    EXPECT_EQ(older.GetNameCodePage(), 65001);
    EXPECT_EQ((QStringList{older.GetAnalyserFolderName(), older.GetRouteFolderName(), older.GetRunupFolderName(),
                           older.GetBalancerFolderName(), older.GetRecorderFolderName()}),
              (QStringList{"analyzer", "route", "runup", "balancer", "recorder"}));
}

TEST(OlderAnalyser, RouteLandsInRouteFolderWithUtf8Names)
{
    QTemporaryDir disc;
    Prompts prompts;
    prompts.pick = disc.path();
    FakeDb db;
    Plant<FakeDb> plant(db);
    Plant<FakeDb>::Sensor(plant.p1, 1, 0, 100);
    CZR7Instrument instrument;
    ASSERT_TRUE(instrument.ConnectToFolder());
    std::unique_ptr<CZR8InstrumentRoute> route(
        static_cast<CZR8InstrumentRoute*>(instrument.NewRoute(QStringLiteral("Round"))));
    CZR8RouteItem* node = nullptr;
    // The name goes in with the single byte B5 for the micro sign and is stored as the UTF-8 pair
    // C2 B5, one byte longer.
    ASSERT_TRUE(route->AddCellToRoute(plant.Cell(plant.p1, DCK_Wideband, "Velocity \xB5m/s", 20, 2), node));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Definition().GetCodePage(), 65001u);
    EXPECT_EQ(node->Definition().GetNameBytes(), QByteArray("Velocity \xC2\xB5m/s"));
    EXPECT_EQ(node->Definition().GetName(), QString::fromUtf8("Velocity \xC2\xB5m/s"));

    ASSERT_TRUE(instrument.SendRoute(route.get())) << instrument.GetErrors().join("|").toStdString();
    EXPECT_TRUE(QFileInfo(disc.path() + "/route/Round/script").isFile());
    EXPECT_FALSE(QFileInfo::exists(disc.path() + "/ZR8route"));

    // Read back through the older model: the name comes back whole.
    CZR8InstrumentRoute read(&instrument, QStringLiteral("Round"), true);
    ASSERT_TRUE(read.ReadScript());
    const CZR8RouteItem* item = read.GetRootItem();
    // Follows first children down to a leaf, which is the planted measurement.
    while (item && !item->Children().empty())
        item = item->Children().front();
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->Definition().GetName(), QString::fromUtf8("Velocity \xC2\xB5m/s"));
}
