/*
 * Opens a copy of the sample database, shows its whole tree in a view and checks the alarm discs,
 * the cell selection and the rendering. The view is built on the database's root and works on the
 * items held there, so the database is opened before it and freed after it.
 */
#include "RecordingHost.h"

#include "support/DbTestSupport.h"

#include "app/IconTheme.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "settings/UserGlobalSettings.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// The program's sample database, copied so that nothing writes the shipped file.
TEST(SampleDatabaseTree, OpensWithItsAlarmStates)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("sample.wqd");
    ASSERT_TRUE(QFile::copy(QStringLiteral(PVX_SAMPLE_DB), path));
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db = dbtest::OpenDbFile("sample", path, &sink);
    ASSERT_TRUE(db && db->TreeRoot);

    SetUpIconTheme();
    // The setting is global to the process, so its value is kept here and put back at the end for
    // later tests.
    const int icons = GetUserSettings().DisplayTreeIcons;
    GetUserSettings().DisplayTreeIcons = 1;
    RecordingHost host;
    auto tree = std::make_unique<CDBTree>(db->TreeRoot.Get(), &host);
    tree->resize(340, 520);
    tree->ExpandAll(db->TreeRoot.Get());

    // Every shown item that carries an alarm state has its disc, and at least
    // one cell is above the lowest level.
    int discs = 0;
    for (int row = 0; row < tree->Rows().RowCount(); ++row) {
        auto* item = static_cast<I_DB_TreeItem*>(tree->GetItemAt(row));
        int colour = 0;
        if (item->GetSeverityId() > 0) {
            EXPECT_TRUE(tree->GetAlarmDiscColor(item, colour)) << item->GetName().toStdString();
            ++discs;
        }
    }
    EXPECT_GT(discs, 0);
    EXPECT_GT(db->TreeRoot->GetSeverityId(), 0) << "the root shows the worst state below it";

    std::vector<CDataCell*> cells;
    tree->SelectItem(db->TreeRoot.Get());
    tree->GetSelectedDataCells(cells);
    ASSERT_FALSE(cells.empty());
    tree->GoToItem(cells.front());
    EXPECT_EQ(host.TakeCalls(), QStringList{"selection"});

    tree->show();
    QImage picture(tree->size(), QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::white);
    tree->render(&picture);
    // A picture is written only when PVX_RENDER_DIR is set; otherwise the rendering just has to
    // run through.
    const QString folder = qEnvironmentVariable("PVX_RENDER_DIR");
    if (!folder.isEmpty())
        picture.save(QDir(folder).filePath("dbtree_sample.png"));

    // The view goes before FreeTree, since it was built on a raw pointer into that tree.
    tree.reset();
    GetUserSettings().DisplayTreeIcons = icons;
    db->FreeTree();
    db->Close();
}

} // namespace
