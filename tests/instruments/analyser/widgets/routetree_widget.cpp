/*
 * Builds a small measured route in memory, shows it in the route tree window and checks the rows
 * and the painted colours. Node makes the measurement items, MemoryProject answers for a project
 * without a folder, and the test links the items into a tree from the root down. The project
 * creates the window itself, so the window's registration and the root item have to be in place
 * before CreateContentWindow. The row list is checked first, then a grabbed picture of the same
 * window.
 */
#include "instruments/analyser/widgets/ZR8ProRouteTreeWnd.h"

#include "instruments/analyser/ZR8InstrumentTreeProject.h"
#include "instruments/analyser/ZR8ProInstrument.h"
#include "instruments/analyser/ZR8RouteItem.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A measured project held in memory: no folder, status 5.
class MemoryProject : public CZR8InstrumentTreeProject<CInstrumentProject>
{
public:
    MemoryProject(CZR8ProInstrument* instrument) : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, "walk")
    {
    }
    // False means that there is no folder; the string passed in stays untouched.
    bool GetKindFolder(QString&) override { return false; }
    bool GetProjectFolder(QString&) override { return false; }
    // Shown with the tree as it is; nothing to read.
    bool ReadScript() override { return m_root != nullptr; }
};

// Makes one item of the route. Only level 3, the measurements, gets parameters and a result; for
// levels 0 to 2 the arguments measured, v1 and v2 have no effect.
k6200::MeasItem Node(uint32_t number, uint32_t level, const QString& name, bool measured, double v1, double v2)
{
    k6200::MeasItem item;
    item.InitLevel(level);
    item.SetItemNumber(number);
    item.SetName(name);
    if (level == 3) {
        k6200::MeasParams params;
        params.SetType(k6200::Stat);
        params.SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        item.SetParams(params);
        // A local copy: the writes below reach the item only through SetSetup at the end.
        k6200::MeasSetup setup = item.GetSetup();
        const int state = k6200::MeasSetup::kState;
        setup.SetU8(state + 4, measured ? 3 : 1);
        SYSTEMTIME st;
        st.wYear = 2024;
        st.wMonth = 5;
        st.wDay = 6;
        st.wHour = 10;
        st.wMinute = 15;
        FILETIME ft;
        SystemTimeToFileTime(st, ft);
        // The result fields follow each other without overlap: the state byte at +4, the 8-byte
        // time at +5, then the two 8-byte values at +21 and +29.
        setup.SetU64(state + 5, FileTimeToTicks(ft));
        setup.SetF64(state + 21, v1);
        setup.SetF64(state + 29, v2);
        item.SetSetup(setup);
    }
    return item;
}

TEST(RouteTreeWindow, ShowsTheProjectsTreeWithItsResults)
{
    RegisterZR8RouteTreeWindow();
    // The parent outlives the project, which deletes its window.
    QWidget parent;
    parent.resize(640, 200);
    CZR8ProInstrument instrument;
    MemoryProject project(&instrument);
    project.SetStatus(5);
    // The largest finite double marks a value that is not there: "velocity RMS" has only its first
    // value, "envelope" has both.
    constexpr double none = 1.7976931348623157e308;
    auto* root = new CZR8RouteItem(Node(1, 0, "Walk 12", false, none, none), nullptr, &project, kZR8RoleNone);
    project.SetRootItem(root);
    auto* machine = new CZR8RouteItem(Node(2, 1, "Pump 3", false, none, none), root, &project, kZR8RoleNone);
    root->AppendChild(machine);
    auto* place = new CZR8RouteItem(Node(3, 2, "Bearing DE", false, none, none), machine, &project, kZR8RoleNone);
    machine->AppendChild(place);
    place->AppendChild(new CZR8RouteItem(Node(4, 3, "velocity RMS", true, 4.2371, none), place, &project, 0));
    place->AppendChild(new CZR8RouteItem(Node(5, 3, "envelope", true, 0.81234, 1.5), place, &project, 0));
    place->AppendChild(new CZR8RouteItem(Node(6, 3, "not measured", false, none, none), place, &project, 0));

    ASSERT_TRUE(project.CreateContentWindow(&parent));
    auto* window = qobject_cast<CZR8ProRouteTreeWnd*>(project.GetContentWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->GetProject(), &project);
    window->setGeometry(0, 0, 640, 200);
    // The root expanded with its children shown collapsed.
    ASSERT_EQ(window->Rows().RowCount(), 2);
    EXPECT_TRUE(root->IsExpanded());
    window->ExpandAll(root);
    // Root, machine, place and three measurements make six rows, so row 3 is the first
    // measurement.
    ASSERT_EQ(window->Rows().RowCount(), 6);
    EXPECT_EQ(window->GetItemAt(0), root);
    EXPECT_EQ(window->GetItemAt(3)->GetName(), QStringLiteral("velocity RMS"));
    EXPECT_GT(window->GetRowHeight(window->GetItemAt(3)), 0);

    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    // Measured rows are black, unmeasured ones grey.
    bool black = false, grey = false;
    // Black allows a tolerance, but grey must be exactly 128 in each channel, so one pixel painted
    // in the full text colour is enough and a blended one does not count.
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            black = black || (qRed(p) < 40 && qGreen(p) < 40 && qBlue(p) < 40);
            grey = grey || (qRed(p) == 128 && qGreen(p) == 128 && qBlue(p) == 128);
        }
    }
    EXPECT_TRUE(black);
    EXPECT_TRUE(grey);
    // The picture is kept only when the variable names a folder; unset and empty are treated
    // alike.
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    if (!dir.isEmpty())
        image.save(QDir(QString::fromLocal8Bit(dir)).filePath(QStringLiteral("zr8_route_tree.png")));
    // Takes the registration back, so that it does not outlast the test.
    RegisterZR8RouteTreeWnd(nullptr);
}

} // namespace
