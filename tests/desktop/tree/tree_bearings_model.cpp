/*
 * Checks the bearing list that a page shows for one or more selected branches, and what of it
 * reaches the database. The tests store bearings through branches, build a TreeBearingsModel over
 * those branches and call Load before using it. Removals are written at once, while additions and
 * ring changes wait for ApplyChanges. Results are read back from the file by SQL, so they do not
 * depend on what the branches hold in memory.
 */
#include "desktop/tree/PlantFixture.h"

#include "model/BearingLibrary.h"
#include "tree/itemdlg/TreeBearingsModel.h"

namespace {

// BD/PD is 10/50 = 0.2 and CA is 0, which gives an FTF of 0.5 * (1 - 0.2) = 0.4 with the outer
// ring fixed and 0.5 * (1 + 0.2) = 0.6 with the inner one. The tests for recalculated values rely
// on these numbers.
BearingRec Bearing(const char* name, double ftf = 0.4, int ver = 0)
{
    BearingRec b;
    b.Name = QString::fromLatin1(name);
    b.NB = 9;
    b.BD = 10;
    b.PD = 50;
    b.CA = 0;
    b.FTF = ftf;
    b.BSF = 2.4;
    b.BPFO = 3.6;
    b.BPFI = 5.4;
    b.Ver = ver;
    return b;
}

QStringList Names(const std::vector<BearingRec>& list)
{
    QStringList names;
    for (const BearingRec& b : list)
        names << b.Name;
    return names;
}

class BearingsPage : public PlantFixture
{
protected:
    // Stored rows of a branch, "name:FTF:Fixed" in name order.
    QStringList Stored(const CBranch* branch)
    {
        dbtest::RawFile raw(path);
        dbtest::RawTextFile text(path);
        QStringList rows;
        const int count = int(raw.Int(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree_Bearings WHERE TreeId = %1;").arg(branch->ID)));
        for (int i = 0; i < count; ++i) {
            // The three reads below share this clause and must hit the same row, which holds as
            // long as the names within a branch differ.
            const QString where = QStringLiteral(" FROM Tbl_Tree_Bearings WHERE TreeId = %1 ORDER BY Name LIMIT 1 OFFSET %2;")
                                      .arg(branch->ID)
                                      .arg(i);
            rows << text.Text(QStringLiteral("SELECT Name") + where) + QLatin1Char(':')
                    + QString::number(raw.Real(QStringLiteral("SELECT FTF") + where)) + QLatin1Char(':')
                    + QString::number(raw.Int(QStringLiteral("SELECT Fixed") + where));
        }
        return rows;
    }
    // Forget what the branch holds in memory, as a freshly opened tree would.
    static void Forget(CBranch* b)
    {
        // Both are reset together, so that the next access reads the rows again instead of taking
        // the empty list as the branch's content.
        b->Bearings.clear();
        b->BearingsLoaded = 0;
    }
};

TEST_F(BearingsPage, OneBranchShowsInheritedBearingsGrey)
{
    CBranch* machine = AddBranch(Root(), kBranchMachine, QStringLiteral("Pump"));
    CBranch* point = AddBranch(machine, kBranchMeasPoint1D, QStringLiteral("Bearing DE"));
    ASSERT_TRUE(machine->SetBearings({Bearing("6205")}));
    ASSERT_TRUE(point->SetBearings({Bearing("6305")}));
    for (CBranch* b : {Root(), machine, point})
        Forget(b);

    // The plant above holds no bearings; the lines still merge past it.
    TreeBearingsModel page({point});
    page.Load();
    // The point's own bearing comes first, then the one of the machine above it.
    ASSERT_EQ(Names(page.Bearings()), (QStringList{"6305", "6205"}));
    EXPECT_TRUE(page.Rows()[0].inAll);
    EXPECT_FALSE(page.Rows()[1].inAll);
    // Removal is offered as soon as one chosen line is the branch's own, the menu only without
    // inherited lines: {0, 1} enables the first and blocks the second.
    EXPECT_TRUE(page.RemoveEnabled({0}));
    EXPECT_FALSE(page.RemoveEnabled({1}));
    EXPECT_TRUE(page.RemoveEnabled({0, 1}));
    EXPECT_FALSE(page.MenuAllowed({1}));
    EXPECT_FALSE(page.MenuAllowed({0, 1}));
    EXPECT_TRUE(page.MenuAllowed({0}));

    // The inherited line is skipped; the machine keeps its bearing.
    page.Remove({0, 1});
    EXPECT_EQ(Names(page.Bearings()), QStringList{"6205"});
    EXPECT_TRUE(Stored(point).isEmpty());
    EXPECT_EQ(Stored(machine), QStringList{"6205:0.4:0"});
    page.ApplyChanges();
    EXPECT_TRUE(Stored(point).isEmpty());
    EXPECT_EQ(Stored(machine), QStringList{"6205:0.4:0"});
}

TEST_F(BearingsPage, TwoBranchesShareOnlyEqualBearings)
{
    CBranch* a = AddBranch(Root(), kBranchMachine, QStringLiteral("Fan A"));
    CBranch* b = AddBranch(Root(), kBranchMachine, QStringLiteral("Fan B"));
    ASSERT_TRUE(a->SetBearings({Bearing("6205"), Bearing("6206"), Bearing("6207", 0.4)}));
    // 6205 is equal in both, 6206 exists only in A, and 6207 differs in FTF, 0.4 against 0.41, so
    // five stored records become four lines.
    ASSERT_TRUE(b->SetBearings({Bearing("6205"), Bearing("6207", 0.41)}));
    Forget(a);
    Forget(b);

    TreeBearingsModel page({a, b});
    page.Load();
    ASSERT_EQ(Names(page.Bearings()), (QStringList{"6205", "6206", "6207", "6207"}));
    const std::vector<bool> inAll = {true, false, false, false};
    for (std::size_t i = 0; i < inAll.size(); ++i)
        EXPECT_EQ(page.Rows()[i].inAll, inAll[i]) << i;
    EXPECT_EQ(page.Rows()[0].occurrences.size(), 2u);

    page.Remove({0});
    EXPECT_EQ(Stored(a), (QStringList{"6206:0.4:0", "6207:0.4:0"}));
    EXPECT_EQ(Stored(b), QStringList{"6207:0.41:0"});
    EXPECT_EQ(Names(page.Bearings()), (QStringList{"6206", "6207", "6207"}));

    // Expanding the line of 6206 gives it to B as well on apply.
    page.Expand({0});
    EXPECT_TRUE(page.Rows()[0].inAll);
    page.ApplyChanges();
    EXPECT_EQ(Stored(b), (QStringList{"6206:0.4:0", "6207:0.41:0"}));
}

TEST_F(BearingsPage, AddFixedRingApplyAndCancel)
{
    CBranch* a = AddBranch(Root(), kBranchMachine, QStringLiteral("Mill"));
    CBranch* b = AddBranch(Root(), kBranchMachine, QStringLiteral("Kiln"));
    ASSERT_TRUE(a->SetBearings({Bearing("6205"), Bearing("NU220")}));
    ASSERT_TRUE(b->SetBearings({Bearing("6205"), Bearing("NU220")}));
    const QStringList before = Stored(a);

    BearingRec direct = Bearing("6310", 0.43, 1);
    BearingRec odd = Bearing("6311");
    // Neither 0 nor 1: the added line is expected to come out with Fixed 1.
    odd.Fixed = 7;
    {
        // Cancel: nothing but removals reaches the database.
        TreeBearingsModel cancelled({a, b});
        cancelled.Load();
        EXPECT_EQ(cancelled.AddBearings({direct}), QString());
        cancelled.SetFixedRing({0}, 1);
    }
    EXPECT_EQ(Stored(a), before);

    TreeBearingsModel page({a, b});
    page.Load();
    // Names already in the list are refused and returned. Case counts, so nu220 gets in next to
    // NU220.
    const QString refused = page.AddBearings({Bearing("6205"), direct, Bearing("nu220"), odd, Bearing("NU220")});
    EXPECT_EQ(refused, QStringLiteral("6205, \nNU220, \n"));
    ASSERT_EQ(Names(page.Bearings()), (QStringList{"6205", "NU220", "6310", "nu220", "6311"}));
    // Lines not stored yet carry IDs of 0 or less, counting down, so they cannot clash with stored
    // ones.
    EXPECT_LE(page.Bearings()[2].ID, 0);
    EXPECT_GT(page.Bearings()[2].ID, page.Bearings()[3].ID);
    EXPECT_EQ(page.Bearings()[4].Fixed, 1);
    EXPECT_DOUBLE_EQ(page.Bearings()[4].FTF, 0.4); // outer ring, CA 0, BD/PD 0.2
    EXPECT_DOUBLE_EQ(page.Bearings()[3].FTF, 0.6);

    const struct {
        int line, column;
        const char* text;
    } cells[] = {{2, 1, "< None >"}, {2, 4, "< None >"}, {2, 5, "0.43"}, {0, 1, "9"}, {0, 9, "Inner"}, {4, 9, "Outer"}};
    // Number texts may follow the locale, so a decimal comma is turned into a point before
    // comparing.
    for (const auto& c : cells)
        EXPECT_EQ(TreeBearingsModel::CellText(page.Bearings()[std::size_t(c.line)], c.column).replace(QLatin1Char(','), QLatin1Char('.')),
                  QString::fromLatin1(c.text))
            << c.line << "/" << c.column;

    page.SetFixedRing({0, 2}, 1);
    EXPECT_DOUBLE_EQ(page.Bearings()[0].FTF, 0.4);
    EXPECT_EQ(page.Bearings()[2].FTF, 0.43); // given directly: kept
    EXPECT_EQ(TreeBearingsModel::CellText(page.Bearings()[2], 9), QStringLiteral("Outer"));
    page.SetFixedRing({0}, 0);
    EXPECT_DOUBLE_EQ(page.Bearings()[0].FTF, 0.6);
    page.SetFixedRing({0}, 1);

    EXPECT_EQ(page.ApplyChanges(), 0);
    // NU220 was loaded with 0.4 and its ring was not touched, so it keeps 0.4; the added nu220 was
    // recalculated to 0.6.
    const QStringList expected{"6205:0.4:1", "6310:0.43:1", "6311:0.4:1", "NU220:0.4:0", "nu220:0.6:0"};
    EXPECT_EQ(Stored(a), expected);
    EXPECT_EQ(Stored(b), expected);
    std::vector<BearingRec> held;
    ASSERT_TRUE(a->GetBearings(held));
    EXPECT_EQ(held.size(), 5u);
    for (const BearingRec& x : held)
        EXPECT_GT(x.ID, 0) << x.Name.toStdString();
}

} // namespace
