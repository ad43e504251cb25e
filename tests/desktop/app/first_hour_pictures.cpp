// What a new user sees first, on the sample database: the data list beside the
// tree keeps every value and title whole, and a narrow list puts the units of
// its column titles on a second line so that the titles stay readable; what
// still does not fit is reached by scrolling sideways. With
// PVX_RENDER_DIR set, the list is also pictured there.
#include "support/DbTestSupport.h"

#include "dbwindow/LBDataList.h"
#include "dbwindow/LBDataListView.h"

#include <QCoreApplication>
#include <QFile>
#include <QHeaderView>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

class SampleDataList : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        dbtest::DbFolderTest::SetUp();
        const QString copy = tmp.path() + "/sample.wqd";
        ASSERT_TRUE(QFile::copy(QStringLiteral(PVX_PROGRAM_DIR) + "/data/demoDbBckp.wqd", copy));
        db = dbtest::OpenDbFile(QStringLiteral("PVX_2014"), copy, &sink);
        ASSERT_TRUE(db && db->TreeRoot);
        std::vector<CDataCell*> cells;
        db->TreeRoot->CollectCells(cells);
        for (CDataCell* c : cells) {
            if (c->Name == QStringLiteral("Velocity RMS") && c->IsStatic() && !cell)
                cell = c;
        }
        ASSERT_NE(cell, nullptr);
    }

    std::unique_ptr<DB_SQLite> db;
    CDataCell* cell = nullptr;
};

TEST_F(SampleDataList, ValuesStayWholeAndTitlesBreakBeforeTheirUnitWhenNarrow)
{
    // The list's width beside the tree in the default 1280 x 800 frame, at
    // 1366 x 768, and a wide one.
    const struct
    {
        int width;
        bool broken;
    } cases[] = {{314, true}, {340, true}, {600, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        CLBDataList list;
        CLBDataListView view(&list);
        view.resize(c.width, 300);
        view.show();
        QCoreApplication::processEvents();
        ASSERT_TRUE(list.ShowCell(cell, false));
        QCoreApplication::processEvents();
        QHeaderView* header = view.horizontalHeader();
        const QFontMetrics cellFont = view.fontMetrics();
        ASSERT_GE(list.columnCount(), 4);
        ASSERT_GT(list.rowCount(), 300);
        bool anyBroken = false;
        int total = 0;
        for (int column = 0; column < list.columnCount(); ++column) {
            const QString title = list.headerData(column, Qt::Horizontal).toString();
            SCOPED_TRACE(title.toStdString());
            // Every value of the column, with the cell's 3-pixel margins.
            for (int row = 0; row < list.rowCount(); ++row) {
                const QString text = list.GetItemText(row, column);
                ASSERT_GE(header->sectionSize(column), cellFont.horizontalAdvance(text) + 6) << text.toStdString();
            }
            anyBroken = anyBroken || title.contains(QLatin1Char('\n'));
            // Every title whole; one with a unit may put it on its own line.
            for (const QString& line : title.split(QLatin1Char('\n')))
                EXPECT_GE(header->sectionSize(column), header->fontMetrics().horizontalAdvance(line) + 6)
                    << line.toStdString();
            total += header->sectionSize(column);
        }
        EXPECT_EQ(anyBroken, c.broken);
        // Where not every title and value fits, the list scrolls sideways to the rest.
        if (total > view.viewport()->width()) {
            EXPECT_TRUE(view.horizontalScrollBar()->isVisible());
            EXPECT_GE(view.horizontalScrollBar()->maximum(), total - view.viewport()->width());
        }
        if (const QString dir = qEnvironmentVariable("PVX_RENDER_DIR"); !dir.isEmpty())
            view.grab().save(dir + QStringLiteral("/data_list_%1.png").arg(c.width));
    }
}

} // namespace
