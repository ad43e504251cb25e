#include "route_collector_widgets/RouteName.h"
#include "model/dbinterface/Route.h"
#include "model/dbinterface/RouteRow.h"
#include "support/FakeDb.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

void Render(QWidget& w, const char* name)
{
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        w.grab().save(QString::fromLocal8Bit(dir) + "/" + name + ".png");
}

CRoute* StoredRoute(I_Db* db, int id, const QString& name)
{
    RouteRow row;
    row.ID = id;
    row.Name = name;
    auto* route = new CRoute(db, row);
    route->ListIndex = int(db->Routes.size());
    db->Routes.emplace_back(route);
    return route;
}

} // namespace

TEST(RouteName, TextsOfANewRouteAndARename)
{
    const RouteNameTexts created = GetRouteNameTexts(true);
    EXPECT_EQ(created.caption, QStringLiteral("New route creation"));
    EXPECT_EQ(created.label, QStringLiteral("New route name"));
    const RouteNameTexts renamed = GetRouteNameTexts(false);
    EXPECT_EQ(renamed.caption, QStringLiteral("Rename Route"));
    EXPECT_EQ(renamed.label, QStringLiteral("Route Name"));
    EXPECT_EQ(renamed.ok, QStringLiteral("OK"));
    EXPECT_EQ(renamed.cancel, QStringLiteral("Cancel"));
}

TEST(RouteName, NamesThatTheCallersRefuse)
{
    FakeDb db;
    CRoute* morning = StoredRoute(&db, 1, QStringLiteral("Morning round"));
    StoredRoute(&db, 2, QStringLiteral("Pumps"));
    const struct {
        const char* what;
        QString name;
        const CRoute* self;
        int verdict;
    } rows[] = {
        {"a new name", QStringLiteral("Evening round"), nullptr, 0},
        {"empty", QString(), nullptr, 1},
        {"blanks only", QStringLiteral("  \t "), nullptr, 1},
        {"another route's name", QStringLiteral("Pumps"), nullptr, 2},
        {"the same name with other case", QStringLiteral("pumps"), nullptr, 0},
        {"the route's own name on rename", QStringLiteral("Morning round"), morning, 0},
        {"another's name on rename", QStringLiteral("Pumps"), morning, 2},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CheckRouteName(row.name, &db, row.self), row.verdict) << row.what;
    EXPECT_EQ(CheckRouteName(QStringLiteral("x"), nullptr, nullptr), 0);
}

TEST(RouteName, DialogShowsTheNameSelectedAndTakesTheEditedText)
{
    for (bool newRoute : {true, false}) {
        CRouteName dialog(nullptr, newRoute);
        dialog.Name = QStringLiteral("Morning round");
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        EXPECT_EQ(dialog.windowTitle(), GetRouteNameTexts(newRoute).caption);
        EXPECT_EQ(dialog.Label()->text(), GetRouteNameTexts(newRoute).label);
        EXPECT_EQ(dialog.Edit()->text(), QStringLiteral("Morning round"));
        EXPECT_EQ(dialog.Edit()->selectedText(), QStringLiteral("Morning round"));
        Render(dialog, newRoute ? "routename_new" : "routename_rename");
        // Typing replaces the selected text; OK hands it out as it stands.
        QTest::keyClicks(dialog.Edit(), QStringLiteral("  "));
        dialog.accept();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.Name, QStringLiteral("  "));
    }
    CRouteName cancelled(nullptr, true);
    cancelled.Name = QStringLiteral("kept");
    cancelled.show();
    cancelled.reject();
    EXPECT_EQ(cancelled.Name, QStringLiteral("kept"));
}
