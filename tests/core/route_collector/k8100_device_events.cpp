/*
 * Checks what a plug event does to an instrument and its view: a removal disconnects an instrument
 * that is ready, and each event repaints once. The events are injected into the watcher by hand,
 * and a counting instrument records the calls.
 */
#include "instruments/Instrument.h"
#include "route_collector/K8100DeviceEvents.h"
#include "platform/DeviceWatcher.h"

#include <gtest/gtest.h>

namespace {

class CountingInstrument : public CInstrument
{
public:
    bool IsReady() const override { return ready; }
    bool Disconnect() override
    {
        // Leaves ready as it is, so a second call for the same event would show in the count.
        ++disconnects;
        return true;
    }
    bool ready = false;
    int disconnects = 0;
};

} // namespace

TEST(K8100DeviceEvents, UnplugDisconnectsAndPlugRepaints)
{
    struct Case
    {
        const char* what;
        bool arrived;
        bool ready;
        int disconnects;
    };
    const Case cases[] = {
        {"plugged in", true, true, 0},
        {"unplugged while ready", false, true, 1},
        {"unplugged, already gone", false, false, 0},
    };
    for (const Case& c : cases) {
        CountingInstrument instrument;
        instrument.ready = c.ready;
        int repaints = 0;
        K8100DeviceEvents events(&instrument, [&repaints] { ++repaints; });
        // Watch comes before Inject because the events go through its watcher. The missing folder
        // and the long interval keep real devices out of the counts.
        events.Watch(QStringLiteral("/nonexistent-device-folder"), 60000);
        ASSERT_TRUE(events.Watcher());
        events.Watcher()->Inject(c.arrived, QStringLiteral("ttyUSB0"));
        EXPECT_EQ(instrument.disconnects, c.disconnects) << c.what;
        EXPECT_EQ(repaints, 1) << c.what;
    }
}
