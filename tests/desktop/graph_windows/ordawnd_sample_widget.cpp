// The order-analysis window over the sample database's run-up, pictured in
// each of its modes with the cursor on.
#include "OrdAWndTestKit.h"

#include "graph/Canvas.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QFile>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Depth-first search in which each child is tested before its own subtree, so with duplicate names
// the first in that order wins. The starting item's own name is not compared, and a null start
// gives null.
I_DB_TreeItem* FindAnywhere(I_DB_TreeItem* item, const QString& name)
{
    if (!item)
        return nullptr;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        if (child->GetName() == name)
            return child;
        if (I_DB_TreeItem* found = FindAnywhere(child, name))
            return found;
    }
    return nullptr;
}

TEST(OrderSample, RunUpInEveryModeWithTheCursorOn)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
    // Works on a copy in the temporary folder, so the sample database itself stays unchanged.
    const QString path = tmp.path() + QStringLiteral("/sample.wqd");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PVX_SAMPLE_DB), path));
    // Declared before the database that receives its address, so it is destroyed after it.
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db = dbtest::OpenDbFile(QStringLiteral("sample"), path, &sink);
    ASSERT_TRUE(db && db->TreeRoot);
    I_DB_TreeItem* compressor = FindAnywhere(db->TreeRoot.Get(), QStringLiteral("Compressor C-301"));
    CDataCell* cell = dbtest::FindCellByPath(compressor, {QStringLiteral("Inboard"), QStringLiteral("Run-up orders")});
    ASSERT_NE(cell, nullptr);
    cUserGlobalSettings& s = GetUserSettings();
    // The settings are held by reference and shared beyond this test, so the old values are kept
    // and put back after the loop.
    const int stacked = s.StackedGraphCnt;
    const int columns = s.StackedGraphColumnCnt;
    s.StackedGraphCnt = 4;
    s.StackedGraphColumnCnt = 2;
    graphkit::FakePage page;
    page.resize(1300, 900);
    page.show();
    // Without PVX_PNG_OUT the string is empty and no picture is saved, while the checks still run.
    const QString out = qEnvironmentVariable("PVX_PNG_OUT");
    // Mode 5 is not among those run. Each mode gets new parameters and a new window, which is
    // destroyed before the page and database it points to.
    for (int mode : {1, 2, 3, 4, 6}) {
        auto* params = new GraphParams;
        params->AddCell(cell);
        params->ViewParams.ViewType = mode;
        ordakit::PassWnd window(params, db.get(), &page);
        window.setGeometry(QRect(QPoint(10, 10), QSize(1100, 720)));
        window.show();
        window.RestartLoad();
        ASSERT_TRUE(window.passes.WaitFor(1)) << mode;
        QCoreApplication::processEvents();
        // The cursor on the first order, as the user switches it on.
        const int before = window.passes.Passes();
        window.GetOrderCursor().SetX(1.0, 0);
        ASSERT_TRUE(window.ApplyCursorType(1)) << mode;
        ASSERT_TRUE(window.passes.WaitFor(before + 1)) << mode;
        QCoreApplication::processEvents();
        EXPECT_EQ(window.GetViewType(), mode);
        EXPECT_GT(window.GetCursorBar().GetItemCount(), 0) << mode;
        const QImage picture = window.RenderClientImage();
        ASSERT_FALSE(picture.isNull());
        if (!out.isEmpty())
            picture.save(out + QStringLiteral("/orda_sample_mode%1.png").arg(mode));
    }
    s.StackedGraphCnt = stacked;
    s.StackedGraphColumnCnt = columns;
}

} // namespace
