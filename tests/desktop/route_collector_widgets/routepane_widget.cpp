#include "support/DbTestSupport.h"

#include "app/IconTheme.h"
#include "app/controls/DragFormats.h"
#include "db/DbSqlite.h"
#include "route_collector_widgets/RouteDragPayload.h"
#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/RouteList.h"
#include "route_collector_widgets/RouteWnd.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/Route.h"

#include <gtest/gtest.h>

#include <QImage>

namespace {

struct NamePrompts : IRouteListPrompts
{
    bool AskRouteName(bool, QString& name) override
    {
        proposed.push_back(name);
        name = answer;
        return true;
    }
    void Message(const QString& text, const QString&, bool) override { messages.push_back(text); }
    bool AskYesNo(const QString&, const QString&, bool) override { return true; }
    QString answer;
    QStringList proposed, messages;
};

// A plant with machine "Fan" > point "Motor" of three cells, two stored routes.
class RoutePane : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        DragFormatRegistry::RegisterDragFormats();
        SetUpIconTheme();
        MakeCurrentDb(path, QStringLiteral("Works"));
        db = dbtest::OpenDbFile(QStringLiteral("Works"), path, &sink);
        ASSERT_TRUE(db && db->TreeRoot);
        CBranch* root = db->TreeRoot.Get();
        root->Name = QStringLiteral("Works");
        fan = new CBranch(db.get(), root, kBranchMachine);
        fan->Name = QStringLiteral("Fan");
        root->AddChild(fan);
        ASSERT_TRUE(fan->SaveToDb());
        auto* motor = new CBranch(db.get(), fan, kBranchMeasPoint1D);
        motor->Name = QStringLiteral("Motor");
        fan->AddChild(motor);
        ASSERT_TRUE(motor->SaveToDb());
        for (const char* name : {"Velocity", "Envelope", "Temperature"}) {
            CDataCell* cell = CreateDataCell(DCK_Wideband, db.get(), motor);
            cell->Name = QString::fromLatin1(name);
            cell->ToRoute = 1;
            motor->AddChild(cell);
            ASSERT_TRUE(cell->SaveToDb());
            cells.push_back(cell);
        }
        for (const char* name : {"Weekly", "Monthly"}) {
            CRoute* route = CRoute::CreateNew(QString::fromLatin1(name), db.get());
            route->AddCell(cells[0]);
            if (name[0] == 'M')
                route->AddCell(cells[2]);
            ASSERT_TRUE(db->SaveRoute(route));
        }
    }
    void TearDown() override
    {
        db.reset();
        dbtest::DbFolderTest::TearDown();
    }
    QByteArray TreePayload(std::vector<I_DB_TreeItem*>& items, std::uint32_t& handle)
    {
        handle = DragHandles::Add(&items);
        TreeLBPayload payload;
        payload.source = handle;
        payload.items = handle;
        payload.count = std::int32_t(items.size());
        return EncodePayload(payload);
    }

    std::unique_ptr<DB_SQLite> db;
    CBranch* fan = nullptr;
    std::vector<CDataCell*> cells;
};

TEST_F(RoutePane, ShowsTheRoutesUnderItsHeaderAndTakesPlantTreeDrops)
{
    CRouteWnd pane(db.get(), nullptr);
    pane.resize(420, 320);
    pane.show();
    CRouteList* list = pane.GetList();
    EXPECT_EQ(pane.GetInfo()->geometry(), QRect(0, 0, 420, CRouteWnd::kHeaderHeight));
    EXPECT_EQ(list->geometry(), QRect(0, CRouteWnd::kHeaderHeight, 420, 320 - CRouteWnd::kHeaderHeight));
    EXPECT_EQ(pane.GetInfo()->GetText(), QStringLiteral("Routes"));
    // Both routes as collapsed top-level rows.
    ASSERT_EQ(list->Rows().RowCount(), 2);
    EXPECT_EQ(list->GetItemAt(0)->GetName(), QStringLiteral("Weekly"));
    EXPECT_EQ(list->GetItemAt(1)->GetName(), QStringLiteral("Monthly"));
    // Lines of the first route on light yellow, of the second on the window colour.
    EXPECT_EQ(list->GetRowBrush(list->GetItemAt(0)).color(), QColor(255, 250, 205));
    EXPECT_EQ(list->GetRowBrush(list->GetItemAt(1)).style(), Qt::NoBrush);
    EXPECT_GE(list->GetRowHeight(list->GetItemAt(0)), 20);

    NamePrompts prompts;
    prompts.answer = QStringLiteral("Fan round");
    list->SetPrompts(&prompts);
    const std::uint16_t tree = DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB));
    std::vector<I_DB_TreeItem*> items{fan};
    std::uint32_t handle = 0;
    const QByteArray bytes = TreePayload(items, handle);
    const QPoint empty(10, list->viewport()->height() - 5);
    const QPoint overFirst(30, list->Rows().RowRect(0, 400).center().y());
    EXPECT_EQ(list->DragOver(tree, bytes, 0, empty), kDropEffectLink);
    EXPECT_EQ(list->DragOver(tree, bytes, 0, overFirst), kDropEffectCopy);
    EXPECT_EQ(list->DragOver(RouteDragFormatId(), bytes, 0, empty), kDropEffectNone);
    // Copy onto empty space is not a drop the pane makes.
    EXPECT_EQ(list->Drop(tree, bytes, kDropEffectCopy, empty), 0);
    EXPECT_EQ(list->Drop(tree, bytes, kDropEffectLink, empty), 1);
    DragHandles::Remove(handle);
    EXPECT_EQ(prompts.proposed, QStringList{QStringLiteral("Fan")});
    ASSERT_EQ(db->Routes.size(), 3u);
    EXPECT_EQ(db->Routes[2]->GetCells().size(), 3u);
    ASSERT_EQ(list->Rows().RowCount(), 3);
    // The handle is gone with the drag: the same bytes name nothing now.
    EXPECT_EQ(list->DragOver(tree, bytes, 0, empty), kDropEffectNone);

    for (int row = list->Rows().RowCount(); row-- > 0;)
        list->ExpandAll(list->GetItemAt(row));
    EXPECT_EQ(list->Rows().RowCount(), 4 + 5 + 6);
    const QImage image = pane.grab().toImage();
    ASSERT_FALSE(image.isNull());
    image.save(QStringLiteral("/tmp/route_pane.png"));
    // The header's bottom line is black; the first route's row light yellow.
    EXPECT_EQ(image.pixelColor(200, CRouteWnd::kHeaderHeight - 1), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(list->geometry().right() - 30, CRouteWnd::kHeaderHeight + 10), QColor(255, 250, 205));
}

TEST_F(RoutePane, DragsTheRouteOfTheLineOutByAHandle)
{
    CRouteWnd pane(db.get(), nullptr);
    CRouteList* list = pane.GetList();
    list->ExpandAll(list->GetItemAt(1));
    auto* line = dynamic_cast<RouteItem*>(list->GetItemAt(list->Rows().RowCount() - 1));
    ASSERT_TRUE(line && line->IsCellLine());

    std::vector<CRoute*> routes{line->Route};
    std::uint32_t handle = 0;
    const QByteArray bytes = CRouteList::RoutePayloadFor(routes, handle);
    ASSERT_EQ(bytes.size(), RoutePayload::kSize);
    const std::vector<CRoute*>* dragged = ResolveRouteDrag(bytes);
    ASSERT_TRUE(dragged);
    EXPECT_EQ(*dragged, std::vector<CRoute*>{db->Routes[1].Get()});
    // A count that does not match, another format's bytes, or after the drag.
    QByteArray wrongCount = bytes;
    wrongCount[4] = 2;
    EXPECT_EQ(ResolveRouteDrag(wrongCount), nullptr);
    EXPECT_EQ(ResolveRouteDrag(bytes.left(8)), nullptr);
    DragHandles::Remove(handle);
    EXPECT_EQ(ResolveRouteDrag(bytes), nullptr);

    // A plant-tree item deleted: its lines go, the route keeps its ids.
    pane.RemoveCellItems(cells[2]);
    EXPECT_FALSE(list->Rules().FindLine(db->Routes[1].Get(), cells[2]));
    EXPECT_EQ(db->Routes[1]->CellIds.size(), 2u);
    // A cell that joined a route later shows under it.
    pane.AddRouteItem(db->Routes[0].Get(), cells[1]);
    EXPECT_TRUE(list->Rules().FindLine(db->Routes[0].Get(), cells[1]));
}

} // namespace
