/*
 * Checks how a structure report turns a selection of tree items into an indented HTML list. The
 * fixture builds one plant tree with stored bearings in a fake database. The tests pass a
 * selection to SetItems, which completes it, then read the order from GetItems or the text from
 * BuildHtml. BuildHtml works on what SetItems left, so that call comes first. The HTML is compared
 * partly as a raw string and partly through htmltest::Parse, which gives depth and decoded text.
 */
#include "support/FakeDb.h"
#include "model/DataCellStatic.h"
#include "pages/reports/StructureReport.h"
#include "desktop/pages/reports/HtmlParse.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Plant > Site > Pump (machine) > P1 (2D point) > Velocity; P2 (1D point);
// Site > Fan (machine) > Fan NDE (3D point); three plain children of Pump
// for the insertion order.
class StructureTree : public testing::Test
{
protected:
    void SetUp() override
    {
        root.reset(new CBranch(&db, nullptr, kBranchPlain));
        root->Name = QStringLiteral("Plant");
        site = Add(root.get(), kBranchPlain, "Site");
        pump = Add(site, kBranchMachine, "Pump");
        p1 = Add(pump, kBranchMeasPoint2D, "P1");
        cell = new CDataCellWideband(&db, p1);
        cell->Name = QStringLiteral("Velocity");
        p1->AddChild(cell);
        p2 = Add(pump, kBranchMeasPoint1D, "P2");
        spare = Add(pump, kBranchPlain, "Spare");
        fan = Add(site, kBranchMachine, "Fan");
        fanPoint = Add(fan, kBranchMeasPoint3D, "Fan NDE");
        // 6205 is stored both at P1 and at its machine, under different ids (1 and 4). P1's line
        // is expected to show it once, so the match goes by name, not by id.
        db.StoredBearings[p1] = {Bearing(1, "6205"), Bearing(2, "NU206")};
        db.StoredBearings[pump] = {Bearing(3, "Coupling"), Bearing(4, "6205")};
    }
    CBranch* Add(CBranch* parent, int type, const char* name)
    {
        auto* branch = new CBranch(&db, parent, type);
        branch->Name = QString::fromUtf8(name);
        // Puts the branch 1000 past the highest sort id among its siblings, so that children sort
        // in the order of the Add calls. The id is read before AddChild, while the new branch
        // isn't among them yet.
        branch->SortId = parent->GetMaxChildSortId() + 1000;
        parent->AddChild(branch);
        return branch;
    }
    static BearingRec Bearing(int id, const char* name)
    {
        BearingRec b;
        b.ID = id;
        b.Name = QString::fromUtf8(name);
        return b;
    }
    std::vector<QString> Names(const CStructureReport& report) const
    {
        std::vector<QString> names;
        for (I_DB_TreeItem* item : report.GetItems())
            names.push_back(item->GetName());
        return names;
    }
    static std::vector<QString> L(std::initializer_list<const char*> names)
    {
        std::vector<QString> out;
        for (const char* n : names)
            out.push_back(QString::fromUtf8(n));
        return out;
    }

    // Declared before root and so destroyed after it: the tree items were created with a pointer
    // to this database.
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch* site = nullptr;
    CBranch* pump = nullptr;
    CBranch* p1 = nullptr;
    CBranch* p2 = nullptr;
    CBranch* spare = nullptr;
    CBranch* fan = nullptr;
    CBranch* fanPoint = nullptr;
    CDataCell* cell = nullptr;
};

TEST_F(StructureTree, SelectionsAreCompletedWithSubtreesAndAncestors)
{
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> selection;
        std::vector<QString> order;
    };
    // In tree order {pump, p2} would give P1, Velocity, P2, Spare. As p2 is already in the
    // selection it isn't inserted a second time, and ends up behind Spare.
    const Case cases[] = {
        {"one cell", {cell}, L({"Plant", "Site", "Pump", "P1", "Velocity"})},
        // The selected second child keeps its place behind the inserted ones.
        {"branch and its second child", {pump, p2}, L({"Plant", "Site", "Pump", "P1", "Velocity", "Spare", "P2"})},
        {"two siblings", {pump, fan}, L({"Plant", "Site", "Pump", "P1", "Velocity", "P2", "Spare", "Fan", "Fan NDE"})},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        CStructureReport report;
        report.SetItems(c.selection);
        EXPECT_EQ(Names(report), c.order) << c.what;
    }
}

TEST_F(StructureTree, LinesShowLevelsParametersPointTypesAndBearings)
{
    CStructureReport report;
    report.SetItems({pump, fan});
    // Filled beforehand to prove that BuildHtml replaces the string: with appending, the check of
    // the beginning would fail.
    QString html = QStringLiteral("left over");
    ASSERT_EQ(report.BuildHtml(html), 1);
    // A nested list follows the closed li instead of sitting inside it. The prefix stops at
    // Velocity's bracket, whose text comes from the cell and is compared further down.
    EXPECT_TRUE(html.startsWith(QStringLiteral("<div class=\"myH1\">Structure Report</div><ul><li>Plant</li><ul><li>Site</li><ul><li>Pump</li><ul><li>P1&nbsp&nbsp [2D, 6205, NU206, Coupling]</li><ul><li>Velocity&nbsp&nbsp [")));
    EXPECT_EQ(html.count(QStringLiteral("<ul>")), html.count(QStringLiteral("</ul>")));
    const QJsonObject parsed = htmltest::Parse(html);
    ASSERT_FALSE(parsed.isEmpty());
    struct Line
    {
        int depth;
        QString text;
    };
    const QString nbsp2 = QString(2, QChar(0xA0));
    // Depth counts the open lists, so it falls from 5 to 4 after Velocity and from 4 to 3 at Fan.
    // P1 lists its own bearings before the machine's; P2 has none of its own and shows the
    // machine's two; Fan NDE finds none and shows its type alone.
    const std::vector<Line> lines = {
        {1, QStringLiteral("Plant")},
        {2, QStringLiteral("Site")},
        {3, QStringLiteral("Pump")},
        {4, QStringLiteral("P1") + nbsp2 + QStringLiteral(" [2D, 6205, NU206, Coupling]")},
        {5, QStringLiteral("Velocity") + nbsp2 + QStringLiteral(" [") + cell->GetParamText() + QStringLiteral("]")},
        {4, QStringLiteral("P2") + nbsp2 + QStringLiteral(" [1D, Coupling, 6205]")},
        {4, QStringLiteral("Spare")},
        {3, QStringLiteral("Fan")},
        {4, QStringLiteral("Fan NDE") + nbsp2 + QStringLiteral(" [3D]")},
    };
    const QJsonArray items = parsed["items"].toArray();
    ASSERT_EQ(items.size(), qsizetype(lines.size()));
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(items[qsizetype(i)]["depth"].toInt(), lines[i].depth) << i;
        EXPECT_EQ(items[qsizetype(i)]["text"].toString(), lines[i].text) << i;
    }
}

TEST_F(StructureTree, EmptySelectionAndFailedBearingsAndMarkupInNames)
{
    CStructureReport empty;
    empty.SetItems({});
    QString html;
    EXPECT_EQ(empty.BuildHtml(html), 1);
    EXPECT_EQ(html, QStringLiteral("<div class=\"myH1\">Structure Report</div><ul></ul>"));

    // Set before the report is made: when the bearings can't be read, P2's bracket shrinks from
    // [1D, Coupling, 6205] to [1D], and the line itself stays.
    db.FailBearings = true;
    p2->Name = QStringLiteral("<b>&\"x'");
    CStructureReport report;
    report.SetItems({p2});
    report.BuildHtml(html);
    EXPECT_TRUE(html.contains(QStringLiteral("<li>&lt;b&gt;&amp;&quot;x&#39;&nbsp&nbsp [1D]</li>")));
    const QJsonObject parsed = htmltest::Parse(html);
    const QJsonArray items = parsed["items"].toArray();
    // Plant, Site, Pump and P2: the ancestors are added, the siblings P1 and Spare are not.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[3]["text"].toString(), QStringLiteral("<b>&\"x'") + QString(2, QChar(0xA0)) + QStringLiteral(" [1D]"));
    // An unescaped name would have opened a real bold element here.
    EXPECT_TRUE(parsed["bold"].toArray().isEmpty());
}

} // namespace
