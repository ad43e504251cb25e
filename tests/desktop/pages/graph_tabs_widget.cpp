/*
 * Drives one graph tab control through the life of its pages and compares the whole tab bar after
 * each step. The pages are made first, then one gets a graph window, and closing the empty pages
 * shows which of them stay. The steps build on each other, so a change to one shifts the names and
 * indices expected later.
 */
#include "support/FakeDb.h"

#include "model/DataCellFactory.h"
#include "pages/GraphTabCtrl.h"
#include "pages/PageGraphWnd.h"
#include "pages/Tab.h"

#include <QStringList>
#include <QTabBar>
#include <gtest/gtest.h>

namespace {

// Gives the bar as one line with a star before the active tab: "*Preview Spec +". The last "+" is
// the new page tab, which counts as a page here.
QString Names(CGraphTabCtrl& tabs)
{
    QStringList names;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        names << (i == tabs.GetActiveTabIndex() ? "*" : "") + tabs.GetPage(i)->GetName();
    return names.join(' ');
}

TEST(GraphTabCtrl, GeneratedAndFastViewPagesKeepTheirPlacesBeforeTheNewPageTab)
{
    FakeDb db;
    CGraphTabCtrl tabs(&db);
    tabs.resize(600, 400);
    int activations = 0;
    tabs.onFastviewActivated = [&] { ++activations; };
    EXPECT_EQ(Names(tabs), "*+");
    EXPECT_EQ(tabs.GetNewPageTabIndex(), 0);

    CTab* fast = tabs.EnsureFastviewPage("Preview");
    EXPECT_EQ(tabs.EnsureFastviewPage("Preview"), fast) << "made once";
    EXPECT_EQ(Names(tabs), "*Preview +");
    EXPECT_EQ(activations, 0) << "made and shown by the fast view itself";
    CTab* wb = tabs.CreateGeneratedPage("Wb - VEL", 1);
    CTab* spec = tabs.CreateGeneratedPage("Spec", 2);
    EXPECT_EQ(Names(tabs), "*Preview Wb - VEL Spec +");
    EXPECT_EQ(tabs.FindTabByName("Spec"), spec);
    EXPECT_EQ(tabs.FindTabByName("spec"), nullptr) << "the exact name only";
    EXPECT_TRUE(wb->IsGenerated());
    EXPECT_FALSE(fast->IsGenerated());

    // Leaving for Spec and coming back counts once. Activating a tab that is active already does
    // not count.
    tabs.ActivateTab(2);
    tabs.ActivateTab(0);
    EXPECT_EQ(activations, 1) << "the user's switch to the fast view";
    tabs.ActivateTab(0);
    EXPECT_EQ(activations, 1) << "already active";

    // A generated page with a window survives the closing of empty ones.
    auto* plant = new CBranch(&db, nullptr, kBranchPlain);
    auto* point = new CBranch(&db, plant, kBranchMeasPoint1D);
    plant->AddChild(point);
    CDataCell* cell = CreateDataCell(DCK_Wideband, &db, point);
    cell->ID = 7;
    point->AddChild(cell);
    db.TreeRoot.Reset(plant);
    CPageGraphWnd* window = nullptr;
    spec->AddGraphForCell(cell, &window, QRect(0, 0, 100, 100));
    ASSERT_NE(window, nullptr);
    // "Wb - VEL" has no window and goes. The fast view page is empty too but not generated, so it
    // stays.
    tabs.CloseEmptyGeneratedPages();
    EXPECT_EQ(Names(tabs), "*Preview Spec +");
    tabs.ActivateFirstGeneratedPage();
    EXPECT_EQ(Names(tabs), "Preview *Spec +");
    // Removes the windows but keeps the page: Spec is still in the bar below.
    tabs.ClearGeneratedPages();
    EXPECT_TRUE(spec->GetWindows().empty());

    tabs.CloseTab(fast);
    EXPECT_EQ(tabs.GetFastviewPage(), nullptr);
    EXPECT_EQ(Names(tabs), "*Spec +");
    db.TreeRoot.Reset(nullptr);
}

} // namespace
