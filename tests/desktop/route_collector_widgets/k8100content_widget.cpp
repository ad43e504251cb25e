/*
 * Builds a downloaded route and a small plant tree in memory and checks how the content model and
 * its pane present and exchange them. The first test walks the model level by level, from machine
 * to point to measurement, and then paints it in a real QTreeView. The second follows drags both
 * ways: the pane as a source, found again through a numeric handle, and plant items dropped on a
 * route pane and an analyser pane. A payload carries handles rather than objects, so whatever a
 * handle refers to has to stay alive until the drop is over.
 */
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"
#include "route_collector_widgets/K8100ContentList.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/I_Db.h"

#include <gtest/gtest.h>

#include <QBrush>
#include <QImage>
#include <QTreeView>

namespace {

// A downloaded route: machine "Pump" with two points, one measurement measured.
struct Downloaded
{
    // The collector is declared before the route because members are built in that order and the
    // route takes its address.
    Downloaded() : route(&collector, QStringLiteral("Route 1"))
    {
        auto machine = std::make_unique<CK8100Machine>(&collector);
        machine->Name = QStringLiteral("Pump");
        for (int id : {5, 6}) {
            auto point = std::make_unique<CK8100MeasPoint>(QStringLiteral("Point %1").arg(id), machine.get());
            point->LinkedPointId = id;
            for (int row : {0, 15}) {
                // Looks the measurement up by its Info().index, not by its position in Spare; the
                // first entry is the starting value and stays if nothing matches. The search ends
                // before Assign() is called, so the list is not being iterated then.
                CK8100Meas* meas = point->Spare[0].get();
                for (const auto& m : point->Spare)
                    if (m->Info().index == row)
                        meas = m.get();
                point->Assign(meas);
                // Row 0 of point 5 is the one measurement that gets a value, which is why the
                // first test expects it without the grey colour. The cast is unchecked and relies
                // on index 0 being a CK8100StatMeas.
                if (id == 5 && row == 0)
                    static_cast<CK8100StatMeas*>(meas)->AddStaticValue(FILETIME{}, 2.5);
            }
            machine->Points[id] = std::move(point);
        }
        route.Machines.push_back(std::move(machine));
    }
    CK8100Instrument collector;
    CK8100Route route;
};

class PlainDb : public I_Db
{
public:
    PlainDb() : I_Db(QStringLiteral("Plant"), nullptr) {}
    QString GetTypeName() const override { return QStringLiteral("Plain"); }
    QString GetConnectionText() const override { return QString(); }
};

// Root / machine "Fan" / point "DE" with one velocity RMS cell.
struct Plant
{
    Plant()
    {
        root = std::make_unique<CBranch>(&db, nullptr, kBranchPlain);
        root->ID = 1;
        machine = Add(new CBranch(&db, root.get(), kBranchMachine), root.get(), "Fan", 2);
        point = Add(new CBranch(&db, machine, kBranchMeasPoint1D), machine, "DE", 3);
        vel = Add(CreateDataCell(DCK_Wideband, &db, point), point, "Vel 1", 10);
        vel->SetUnit(UnitDesc(UR_MeterPerSec, UP_Milli));
        vel->SetFmin(10.0f);
        vel->SetBandFmax(1000.0f);
        vel->SetDetectType(1);
    }
    // The parent goes to the item's constructor and again to this helper, which enters the item
    // among the parent's children. IDs are set by hand because nothing is saved here.
    template <class T>
    T* Add(T* item, I_DB_TreeItem* parent, const char* name, int id)
    {
        item->Name = QString::fromLatin1(name);
        item->ID = id;
        parent->AddChild(item);
        return item;
    }
    PlainDb db;
    // Declared after db, so the tree is destroyed while its database object still exists.
    std::unique_ptr<CBranch> root;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    CDataCell* vel = nullptr;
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
    EXPECT_FALSE(model.data(measured, Qt::ForegroundRole).isValid());
    EXPECT_TRUE(model.data(empty, Qt::ForegroundRole).isValid()); // grey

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
    // The pixel two in from the bottom right corner counts as background, so text must not reach
    // that spot; each differing pixel adds 1.
    int other = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            other += image.pixel(x, y) != background;
    EXPECT_GT(other, 100);
}

TEST(K8100ContentView, DragsItselfByAHandleAndTakesPlantCellsOnlyIntoARoute)
{
    DragFormatRegistry::RegisterDragFormats();
    Downloaded d;
    CK8100ContentView downloaded(&d.route);
    std::uint32_t handle = 0;
    const QByteArray bytes = downloaded.DragPayload(handle);
    SourceWindowPayload payload;
    ASSERT_TRUE(DecodePayload(bytes, payload));
    // Compared as interface pointers, since the interface part of an object may lie at another
    // address than the object itself.
    EXPECT_EQ(DragHandles::Resolve<IK8100ContentDropSource>(payload.source),
              static_cast<IK8100ContentDropSource*>(&downloaded));
    DragHandles::Remove(handle);
    EXPECT_EQ(DragHandles::Resolve<IK8100ContentDropSource>(payload.source), nullptr);

    // One measurement selected: the plant tree may drop it on a fitting cell.
    Plant plant;
    EXPECT_FALSE(downloaded.CanDropOnCell(plant.vel));
    const QModelIndex point = downloaded.Model()->index(0, 0, downloaded.Model()->index(0, 0));
    downloaded.selectionModel()->select(downloaded.Model()->index(0, 0, point), QItemSelectionModel::Select);
    ASSERT_EQ(downloaded.SelectedItems().size(), 1u);
    EXPECT_TRUE(downloaded.CanDropOnCell(plant.vel));

    CK8100Route route(&d.collector, QStringLiteral("New"));
    // A value the test can recognise: the last checks expect the drop to leave the status at 1.
    route.SetStatus(1);
    CK8100Analyser analyser(&d.collector, QStringLiteral("Off"));
    CK8100ContentView routePane(&route), analyserPane(&analyser);
    std::vector<I_DB_TreeItem*> items{plant.machine};
    // The handle refers to this local vector, which has to outlive the drops on both panes.
    const std::uint32_t itemsHandle = DragHandles::Add(&items);
    const QByteArray tree = EncodePayload(TreeLBPayload{itemsHandle, itemsHandle, 1});
    const std::uint16_t format = DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB));
    EXPECT_EQ(analyserPane.DragOver(format, tree, 0, QPoint()), kDropEffectNone);
    EXPECT_EQ(routePane.DragOver(format, tree, 0, QPoint()), kDropEffectCopy);
    // Drop() is called although DragOver() has just refused, so the analyser pane has to refuse
    // here by itself: the result is 0 and no points appear.
    EXPECT_EQ(analyserPane.Drop(format, tree, kDropEffectCopy, QPoint()), 0);
    EXPECT_EQ(routePane.Drop(format, tree, kDropEffectCopy, QPoint()), 1);
    DragHandles::Remove(itemsHandle);
    ASSERT_EQ(routePane.Model()->rowCount(), 1);
    EXPECT_EQ(routePane.Model()->data(routePane.Model()->index(0, 0), Qt::DisplayRole).toString(), QStringLiteral("Fan"));
    EXPECT_EQ(route.GetStatus(), 1);
    EXPECT_TRUE(analyser.Machine.Points.empty());
}
