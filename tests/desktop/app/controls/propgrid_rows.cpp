/*
 * Checks the row list and the static paint rules of a multi-column property grid without opening a
 * window. Row builds test rows and Names reads a list back, so the insert and remove tests compare
 * both the order and the ids after a change. The lookup test goes from a cell pointer back to its
 * row and column. The last test calls the colour and width rules directly, with no list.
 */
#include "app/controls/PropertyGridMultiCol.h"

#include <gtest/gtest.h>

namespace {

// The id -1 is provisional, since Insert gives the row its position as id. The null middle cell
// makes lookups step over an empty column.
CPropGridRow* Row(const QString& name, int editable = 1)
{
    auto* row = new CPropGridRow(-1, name, 0, editable);
    row->AddCell(new CStaticProperty(nullptr, name + ".a", name, 0));
    row->AddCell(nullptr);
    row->AddCell(new CStaticProperty(nullptr, name + ".c", name, 0));
    return row;
}

// The id check sits here so that every comparison of names also proves the renumbering.
QStringList Names(const CPropGridRowList& rows)
{
    QStringList names;
    for (int i = 0; i < rows.Count(); ++i) {
        EXPECT_EQ(rows.At(i)->id, i) << "row " << i;
        names << rows.At(i)->name;
    }
    return names;
}

} // namespace

TEST(PropGridRows, InsertClampsThePositionAndRenumbers)
{
    CPropGridRowList rows;
    // A null row is refused with -1 and adds nothing: the first case below still finds an empty
    // list.
    EXPECT_EQ(rows.Insert(nullptr, 0), -1);
    struct Case
    {
        const char* name;
        int position;
        int at;
        QStringList after;
    };
    // The cases share one list, so their order matters: 99 is cut to the count of 3 and appends,
    // -5 is raised to 0.
    const Case cases[] = {
        {"a", 0, 0, {"a"}},
        {"b", 1, 1, {"a", "b"}},
        {"c", 2, 2, {"a", "b", "c"}},
        {"d", 99, 3, {"a", "b", "c", "d"}},
        {"e", -5, 0, {"e", "a", "b", "c", "d"}},
        {"f", 2, 2, {"e", "a", "f", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(rows.Insert(Row(c.name), c.position), c.at);
        EXPECT_EQ(Names(rows), c.after);
    }
}

TEST(PropGridRows, RemovingKeepsFixedRowsAndRenumbers)
{
    // Both index lists refer to positions before the removal, and the removed ones come back
    // highest first: of {1, 2, 4}, row 1 is fixed, which leaves {4, 2}.
    struct Case
    {
        const char* title;
        std::vector<int> selected;
        std::vector<int> removed;
        QStringList after;
    };
    // Row b is fixed.
    const Case cases[] = {
        {"fixed and editable", {1, 2, 4}, {4, 2}, {"a", "b", "d"}},
        {"only fixed", {1}, {}, {"a", "b", "c", "d", "e"}},
        {"nothing", {}, {}, {"a", "b", "c", "d", "e"}},
        {"outside", {7, -1}, {}, {"a", "b", "c", "d", "e"}},
        {"all", {0, 1, 2, 3, 4}, {4, 3, 2, 0}, {"b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        CPropGridRowList rows;
        for (const char* name : {"a", "b", "c", "d", "e"})
            rows.Insert(Row(name, name != QString("b")), 99);
        EXPECT_EQ(rows.RemoveEditable(c.selected), c.removed);
        EXPECT_EQ(Names(rows), c.after);
    }
}

TEST(PropGridRows, CellsAreFoundByNameAndByPointer)
{
    CPropGridRowList rows;
    rows.Insert(Row("a"), 0);
    rows.Insert(Row("b"), 1);
    CPropGridRow* b = rows.At(1);
    IPropertyItem* cell = b->FindItem("b.c");
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(b->FindItem("B.c"), nullptr); // letter case counts
    EXPECT_EQ(b->IndexOfCell(cell), 2);
    // Null is not found even though cell 1 of this row is null.
    EXPECT_EQ(b->IndexOfCell(nullptr), -1);
    EXPECT_EQ(rows.At(0)->IndexOfCell(cell), -1);
    int column = -1;
    EXPECT_EQ(rows.RowOfCell(cell, &column), 1);
    EXPECT_EQ(column, 2);
    CStaticProperty stray(nullptr, "stray", "", 0);
    // The column argument may be left out.
    EXPECT_EQ(rows.RowOfCell(&stray), -1);
    EXPECT_EQ(CPropGridRow(0, "empty", 0, 1).IndexOfCell(cell), -1);
}

TEST(PropGridRows, PaintColoursAndColumnWidths)
{
    struct Colour
    {
        int row;
        bool selected;
        bool editable;
        QColor stripe;
        QColor text;
    };
    const Colour colours[] = {
        {0, false, true, QColor(255, 250, 205), Qt::black},
        {1, false, true, Qt::white, Qt::black},
        {2, true, true, QColor(255, 250, 205), Qt::white},
        {3, false, false, Qt::white, QColor(160, 160, 160)},
        {4, true, false, QColor(255, 250, 205), QColor(80, 80, 80)},
    };
    for (const Colour& c : colours) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(MultiColGridRules::StripeColor(c.row), c.stripe);
        EXPECT_EQ(MultiColGridRules::TextColor(c.selected, c.editable), c.text);
    }
    const std::vector<PropGridColumn> columns = {{0.5, "Name"}, {0.25, "From"}, {0.333, "To"}};
    // The second width is taken off first: 417 - 17 = 400, then 0.5, 0.25 and 0.333 of it give
    // 200, 100 and 133.2, stored as 133.
    EXPECT_EQ(MultiColGridRules::ColumnWidths(417, 17, columns), (std::vector<int>{200, 100, 133}));
}
