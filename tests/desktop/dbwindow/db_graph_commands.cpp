/*
 * Runs graph command ids through DbGraphCommands against a made-up active graph and checks whether
 * an id is known, whether it is enabled, and which operation and value reach the port. The facts
 * in FakePort::graph are the input and must be set before OnUpdate and OnCommand;
 * FakePort::applied is the output. Known ids fall into two kinds: those that OnCommand carries out
 * itself, and list entries that OnUpdate enables but OnCommand declines to handle.
 */
#include "dbwindow/DbGraphCommands.h"

#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class FakePort : public IGraphCommandPort
{
public:
    ActiveGraphFacts ActiveGraph() override { return graph; }
    void ApplyToActiveGraph(GraphOp op, int value) override
    {
        // One "op:value" line per call, in call order, so comparing the whole list also catches a
        // second, unwanted call. Operation 0 with value 2 gives "0:2".
        applied.push_back(std::to_string(int(op)) + ":" + std::to_string(value));
    }
    ActiveGraphFacts graph;
    std::vector<std::string> applied;
};

ActiveGraphFacts Spectrum()
{
    ActiveGraphFacts g;
    g.exists = true;
    g.hasData = true;
    g.isSpectrum = true;
    return g;
}

// limitView decides what 33352 sends: 1 leads to value 2 and 0 leads to value 1, so the command
// derives the new state from the facts.
ActiveGraphFacts Trend(int limitView)
{
    ActiveGraphFacts g;
    g.exists = true;
    g.hasData = true;
    g.isTrend = true;
    g.limitView = limitView;
    return g;
}

TEST(GraphCommands, EnableRulesAndForwardedValues)
{
    ActiveGraphFacts none;
    ActiveGraphFacts empty = Spectrum();
    empty.hasData = false;
    ActiveGraphFacts orders = Spectrum();
    orders.xAxisMode = 5;
    ActiveGraphFacts bandCursor = Spectrum();
    bandCursor.cursorMode = 6;
    ActiveGraphFacts singleCursor = Spectrum();
    singleCursor.cursorMode = 1;
    ActiveGraphFacts quantity = Spectrum();
    quantity.quantityChangeable = true;
    struct Case
    {
        int id;
        ActiveGraphFacts graph;
        bool enabled;
        std::string applied; // "" when nothing is applied
    };
    const Case cases[] = {
        {33579, Spectrum(), true, "0:2"},   // harmonic cursor
        {33701, Trend(2), true, "0:9"},     // delta peak-peak
        {33555, empty, false, ""},
        {33550, Spectrum(), true, "1:3"},   // vertical grid
        {33628, Spectrum(), true, "2:3"},   // bands with limits
        {33628, Trend(2), false, ""},       // trends have no band view
        {33224, Spectrum(), false, ""},     // quantity fixed
        {33224, quantity, true, "3:2"},     // displacement
        {33231, Spectrum(), true, "5:0"},
        {33231, orders, false, ""},
        {33236, bandCursor, false, ""},
        {33236, singleCursor, true, "6:0"},
        {33352, Trend(1), true, "16:2"},    // limits shown: off
        {33352, Trend(0), true, "16:1"},    // 0 counts as not shown
        {33352, Spectrum(), false, ""},
        {32939, Trend(2), false, ""},       // a trend needs a unit to choose
        {32939, Spectrum(), true, "12:0"},
        {33876, empty, true, "17:0"},
        {33691, none, false, ""},
    };
    for (const Case& c : cases) {
        FakePort port;
        port.graph = c.graph;
        DbGraphCommands commands(port);
        // Preset to the opposite of the expected answer, so an OnUpdate that knows the id but
        // leaves the flag untouched fails the row.
        bool enabled = !c.enabled;
        bool checked = false;
        ASSERT_TRUE(commands.OnUpdate(c.id, enabled, checked)) << c.id;
        EXPECT_EQ(enabled, c.enabled) << c.id;
        // True for the disabled rows as well: the id counts as handled although nothing reaches
        // the port, as with 33555 on a graph without data.
        EXPECT_TRUE(commands.OnCommand(c.id));
        EXPECT_EQ(port.applied, c.applied.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.applied})
            << c.id;
    }
}

TEST(GraphCommands, LockAndAlignSendOnlyWhenSwitchedOn)
{
    // The lock is a user setting that outlives the test objects, so it is put to off first. The
    // first command then switches it on and sends 18:0, the second switches it off and sends
    // nothing.
    GetUserSettings().LockCursor = 0;
    FakePort port;
    port.graph = Spectrum();
    DbGraphCommands commands(port);
    commands.OnCommand(33014);
    commands.OnCommand(33014);
    bool enabled = false;
    bool checked = true;
    commands.OnUpdate(33014, enabled, checked);
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(checked);
    EXPECT_EQ(port.applied, std::vector<std::string>{"18:0"});
    bool unknownEnabled = false;
    EXPECT_FALSE(commands.OnUpdate(33381, unknownEnabled, checked));
}

TEST(GraphCommands, ListEntriesAreEnabledHereAndHandledByTheWindowsHook)
{
    ActiveGraphFacts none;
    ActiveGraphFacts empty = Trend(2);
    empty.hasData = false;
    ActiveGraphFacts unlisted = Trend(2);
    ActiveGraphFacts listed = Trend(2);
    listed.graphTypeListFilled = true;
    struct Case
    {
        int id;
        ActiveGraphFacts graph;
        bool enabled;
    };
    const Case cases[] = {
        {33229, listed, true},   {33229, empty, false},    // cursor-type list: data
        {33334, listed, true},   {33334, unlisted, false}, // graph-type list: filled and data
        {32930, listed, true},   {33044, unlisted, false}, {33043, empty, false},
        {33734, empty, true},    {33741, empty, true},     // entries that need only a window
        {33825, none, false},    {33804, none, false},
    };
    for (const Case& c : cases) {
        FakePort port;
        port.graph = c.graph;
        DbGraphCommands commands(port);
        bool enabled = !c.enabled;
        bool checked = true;
        ASSERT_TRUE(commands.OnUpdate(c.id, enabled, checked)) << c.id;
        EXPECT_EQ(enabled, c.enabled) << c.id;
        EXPECT_FALSE(checked) << c.id;
        // False leaves the id to the caller, so returning true here would swallow the list entry.
        EXPECT_FALSE(commands.OnCommand(c.id)) << c.id;
        EXPECT_TRUE(port.applied.empty()) << c.id;
    }
    // Ids between the entries are no graph commands.
    FakePort port;
    // These facts have data and a filled list, so 33735 is turned down for its id and not for the
    // graph. It lies between the accepted 33734 and 33741, which a plain range test would let
    // through.
    port.graph = listed;
    DbGraphCommands commands(port);
    bool enabled = false;
    bool checked = false;
    EXPECT_FALSE(commands.OnUpdate(33735, enabled, checked));
}

} // namespace
