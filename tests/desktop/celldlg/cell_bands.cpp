/*
 * Drives BandRowModel over a saved spectrum cell whose machine carries a band too, so that one
 * list mixes own and inherited rows. The fixture stores bands with SetBands, Model() loads a fresh
 * model from the cell, and the tests edit rows and confirm with ApplyChanges; a second Model()
 * then shows what reached the cell. The packs map plays the part of the working packs: the models
 * read it through a callback, and it decides which changes ask for a re-evaluation and which bands
 * may be deleted.
 */
#include "desktop/celldlg/CellDlgFixture.h"

#include "tree/itemdlg/BandRowModel.h"

#include "model/BandXml.h"
#include "settings/StrCellDlg.h"

#include <map>

namespace {

// The default limits 10 to 20 form a valid range, so a test passes limits only where they matter.
// The BandList takes the returned object over.
std::unique_ptr<BandXml> Band(const char* guid, const char* name, double min = 10, double max = 20)
{
    auto b = std::make_unique<BandXml>();
    b->guid = QString::fromUtf8(guid);
    b->name = QString::fromUtf8(name);
    b->min = min;
    b->max = max;
    b->unit = 1;
    b->detectTp = 1;
    return b;
}

// Plant / Pump (machine, band "Shaft" g-s) / P1 / Spectrum (own bands "Gamma" g-g, "Alpha" g-a)
class CellBandsTest : public CellDlgFixture
{
protected:
    void SetUp() override
    {
        // Has to run first: it creates the machine and the point that the lines below use.
        CellDlgFixture::SetUp();
        BandList machineBands;
        machineBands.push_back(Band("g-s", "Shaft"));
        machine->SetBands(machineBands);
        spectrum = AddCell(point1D, DCK_Spec, QStringLiteral("Spec"));
        BandList own;
        // Gamma is stored before Alpha, so a list that starts with Alpha was sorted and not copied
        // in stored order.
        own.push_back(Band("g-g", "Gamma", 100, 200));
        own.push_back(Band("g-a", "Alpha", 1, 5));
        spectrum->SetBands(own);
    }
    // A model over the cell whose working packs use the bands in packs.
    BandRowModel Model()
    {
        BandRowModel model(spectrum, [](const QString&, QString&) { return false; });
        // The callback looks into packs when the model asks, not when it is set. A guid without an
        // entry counts as used by 0 packs.
        model.SetPackUsers([this](const QString& guid) {
            const auto it = packs.find(guid);
            return it == packs.end() ? 0 : it->second;
        });
        model.Load();
        return model;
    }
    static QStringList Names(const BandRowModel& m)
    {
        QStringList names;
        for (const BandRow& r : m.Rows())
            names << r.name;
        return names;
    }

    CDataCell* spectrum = nullptr;
    std::map<QString, int> packs;
};

TEST_F(CellBandsTest, OwnAndInheritedRowsAndTheIgnoreList)
{
    BandRowModel model = Model();
    ASSERT_EQ(Names(model), (QStringList{"Alpha", "Gamma", "Shaft"}));
    const BandRow* shaft = model.Row(2);
    EXPECT_FALSE(shaft->editable);
    EXPECT_EQ(shaft->inheritedFrom, machine->GetPath(true));
    EXPECT_TRUE(model.Row(0)->editable);
    EXPECT_EQ(model.Row(0)->ownerId, -1);
    EXPECT_TRUE(model.Row(0)->inheritedFrom.isEmpty());

    QString warning;
    ASSERT_TRUE(model.SetUsed(2, false, warning));
    // Both flags start as true, so reading false afterwards proves that ApplyChanges wrote them.
    bool changed = true;
    bool reevaluate = true;
    EXPECT_FALSE(model.ApplyChanges(changed, &reevaluate)) << "own bands untouched";
    EXPECT_FALSE(changed);
    EXPECT_FALSE(reevaluate);
    // Clearing Used on an inherited band leaves the machine's band alone; the cell only notes the
    // guid, closed by a semicolon.
    EXPECT_EQ(spectrum->GetIgnoredInheritedBands(), QStringLiteral("g-s;"));
    // Loaded again, the inherited band shows Used clear and stays listed.
    BandRowModel again = Model();
    ASSERT_EQ(again.Rows().size(), 3u);
    EXPECT_FALSE(again.Row(2)->used);
}

TEST_F(CellBandsTest, CellWithoutBandsShowsNoRows)
{
    CDataCell* bare = AddCell(point2D, DCK_Spec, QStringLiteral("Bare"));
    BandList none;
    // The bare cell hangs below the same machine and would otherwise inherit Shaft.
    machine->SetBands(none);
    BandRowModel model(bare);
    model.Load();
    EXPECT_TRUE(model.Rows().empty());
    EXPECT_FALSE(model.CanDelete({0}));
}

TEST_F(CellBandsTest, AddPlacesCaseInsensitivelyAndReloadSortsByCodeUnit)
{
    BandList own;
    own.push_back(Band("g-g", "Gamma"));
    own.push_back(Band("g-a", "Alpha"));
    spectrum->SetBands(own);
    BandList none;
    machine->SetBands(none);
    BandRowModel model = Model();
    // Add returns the row where the band landed: without regard to case, beta belongs between
    // Alpha (0) and Gamma (2), hence 1.
    EXPECT_EQ(model.Add(QStringLiteral("beta"), 3, 2, QStringLiteral("g-b")), 1);
    EXPECT_EQ(Names(model), (QStringList{"Alpha", "beta", "Gamma"}));
    const BandRow* added = model.Row(1);
    EXPECT_EQ(added->min, 100);
    EXPECT_EQ(added->max, 200);
    EXPECT_TRUE(added->used);
    EXPECT_EQ(added->detect, BandRowModel::kDetectRms) << "a detector the column lacks becomes RMS";
    EXPECT_EQ(added->unit, 2);
    bool changed = false;
    ASSERT_TRUE(model.ApplyChanges(changed));
    EXPECT_TRUE(changed);
    // By code unit the small b (98) comes after the capital G (71), so the reloaded list puts beta
    // last.
    EXPECT_EQ(Names(Model()), (QStringList{"Alpha", "Gamma", "beta"}));
}

TEST_F(CellBandsTest, InvalidOwnBandsAreListedTogether)
{
    BandList own;
    own.push_back(Band("g-1", "Bad", 300, 200));
    own.push_back(Band("g-2", "Flat", 50, 50));
    spectrum->SetBands(own);
    const QString message = Model().Validate();
    EXPECT_EQ(message, QStringLiteral("Bad - ") + g_strBands.Msg_MinHighMax + QStringLiteral("\nFlat - ") +
                           g_strBands.Msg_MinEqlMax + QStringLiteral("\n"));
}

TEST_F(CellBandsTest, ReevaluationOnlyForBandsThatPacksUse)
{
    packs[QStringLiteral("g-g")] = 1;
    struct Case
    {
        int row; // 0 Alpha (no pack), 1 Gamma (a pack)
        bool reevaluate;
    } cases[] = {{0, false}, {1, true}};
    for (const Case& c : cases) {
        BandList own;
        own.push_back(Band("g-g", "Gamma", 100, 200));
        own.push_back(Band("g-a", "Alpha", 1, 5));
        // The previous round stored its change, so each case starts from the same two bands again.
        spectrum->SetBands(own);
        BandRowModel model = Model();
        // Alpha goes from 5 to 15 or Gamma from 200 to 210. Both count as changed, but only g-g
        // has a pack that needs new values.
        model.Row(c.row)->max += 10;
        bool changed = false;
        bool reevaluate = false;
        EXPECT_TRUE(model.ApplyChanges(changed, &reevaluate));
        EXPECT_TRUE(changed) << c.row;
        EXPECT_EQ(reevaluate, c.reevaluate) << c.row;
    }
}

TEST_F(CellBandsTest, DeletingKeepsBandsThatPacksUseAndNamesThemPerPack)
{
    packs[QStringLiteral("g-g")] = 2;
    BandRowModel model = Model();
    QString warning;
    const std::vector<int> kept = model.Delete({0, 1, 2}, warning);
    // The result holds row numbers from before the deletion: Gamma was row 1 and is row 0
    // afterwards. The inherited Shaft is not reported.
    EXPECT_EQ(kept, std::vector<int>{1});
    EXPECT_EQ(Names(model), (QStringList{"Gamma", "Shaft"})) << "inherited rows are never deleted";
    // Gamma is named twice because two packs use it.
    EXPECT_TRUE(warning.endsWith(QStringLiteral("\n\nGamma\nGamma\n")));
    EXPECT_FALSE(warning.contains(QStringLiteral("<LF>")));
}

} // namespace
