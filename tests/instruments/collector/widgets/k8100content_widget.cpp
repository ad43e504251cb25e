/*
 * Shows a downloaded route in the content list and checks the tree of machine, points and
 * measurements, first through the model's indexes and then as painted by a tree view. Downloaded
 * supplies the route: two points with two measurements each, of which a single one holds a value.
 * The model reads from that route, so the route has to outlive it.
 */
#include "instruments/collector/K8100Instrument.h"
#include "instruments/collector/K8100Meas.h"
#include "instruments/collector/K8100Route.h"
#include "instruments/collector/widgets/K8100ContentList.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QImage>
#include <QTreeView>

namespace {

// A downloaded route: machine "Pump" with two points, one measurement measured.
struct Downloaded
{
    Downloaded() : route(&collector, QStringLiteral("Route 1"))
    {
        auto machine = std::make_unique<CK8100Machine>(&collector);
        machine->Name = QStringLiteral("Pump");
        for (int id : {5, 6}) {
            auto point = std::make_unique<CK8100MeasPoint>(QStringLiteral("Point %1").arg(id), machine.get());
            point->LinkedPointId = id;
            for (int row : {0, 15}) {
                CK8100Meas* meas = point->Spare[0].get();
                // Searched by row index, not by position, since Assign changes what Spare holds.
                // Spare[0] is kept if no entry has that index.
                for (const auto& m : point->Spare)
                    if (m->Info().index == row)
                        meas = m.get();
                point->Assign(meas);
                // Just one of the four measurements gets a value, so point 5 shows a measured and
                // an empty row side by side.
                if (id == 5 && row == 0)
                    static_cast<CK8100StatMeas*>(meas)->AddStaticValue(FILETIME{}, 2.5);
            }
            machine->Points[id] = std::move(point);
        }
        route.Machines.push_back(std::move(machine));
    }
    // Declared before route, which is built with its address and is destroyed first.
    CK8100Instrument collector;
    CK8100Route route;
};

} // namespace

TEST(K8100ContentList, ShowsMachinesPointsAndMeasurements)
{
    Downloaded d;
    CK8100ContentList model(&d.route);
    ASSERT_EQ(model.rowCount(), 1);
    const QModelIndex machine = model.index(0, 0);
    EXPECT_EQ(model.data(machine, Qt::DisplayRole).toString(), QStringLiteral("Pump"));
    ASSERT_EQ(model.rowCount(machine), 2);
    const QModelIndex point = model.index(0, 0, machine);
    EXPECT_EQ(model.parent(point), machine);
    ASSERT_EQ(model.rowCount(point), 2);
    const QModelIndex measured = model.index(0, 0, point);
    const QModelIndex empty = model.index(1, 0, point);
    EXPECT_EQ(model.parent(measured), point);
    // No brush of its own means the view's normal text colour; only the row without values brings
    // one.
    EXPECT_FALSE(model.data(measured, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.data(empty, Qt::ForegroundRole).isValid()); // grey

    // Declared after the model, so the view is destroyed first.
    QTreeView view;
    view.setHeaderHidden(true);
    view.setModel(&model);
    view.expandAll();
    view.resize(260, 160);
    view.show();
    const QImage image = view.grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral("/tmp/k8100_content_pane.png"));
    // Some row text was painted: not every pixel has the background's colour.
    const QRgb background = image.pixel(image.width() - 2, image.height() - 2);
    // The comparison binds tighter than +=, so each differing pixel adds 1.
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != background;
    EXPECT_GT(other, 100);
}
