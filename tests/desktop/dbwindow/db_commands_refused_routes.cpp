// New cells that would join a route which the database does not store: the
// cells are stored and linked, the route keeps the cells it had and the route
// list gets no line for them, and the user reads which route did not take them.
// The fixture is the one of db_commands.cpp (DbCommandsFixture.h), with routes the database refuses.

#include "dbwindow/DbCommands.h"

#include "DbCommandsFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbcommandstest::CommandTest;

TEST_F(CommandTest, ARouteThatIsNotStoredKeepsItsCellsAndTheListGetsNoLine)
{
    AddRoute("visits point", {10});
    AddRoute("also visits point", {10});
    db.refuseRoutes = true;
    host.toRoute = 1;
    Select(point, {point});
    EXPECT_EQ(commands.AddCells(1), 1) << "the cell is stored";
    EXPECT_EQ(db.savedRoutes, (std::vector<std::string>{"visits point", "also visits point"}));
    EXPECT_EQ(db.Routes[0]->CellIds, std::vector<int32_t>{10});
    EXPECT_EQ(db.Routes[1]->CellIds, std::vector<int32_t>{10});
    // Linked into the tree, no route line, and one warning naming both routes
    // (no database box came: the fake one says nothing).
    EXPECT_EQ(host.calls, (std::vector<std::string>{
                              "dialog point", "link under point",
                              "warn The new cells were stored, but not in the route(s) \"visits point\", \"also visits "
                              "point\": the database did not take the change."}));
}

} // namespace
