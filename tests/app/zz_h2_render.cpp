// Throwaway: pictures for looking at (not committed).
#include "AppTestFolders.h"

#include "app/MainFrame.h"
#include "app/WQTApp.h"
#include "app/dbwindow/DBChild.h"
#include "db/DbRegistry.h"
#include "graph/widgets/CanvasCursors.h"
#include "model/dbinterface/I_Db.h"
#include "model/TreeItem.h"
#include "tree/DBTree.h"

#include <QApplication>
#include <QPainter>
#include <QTest>

namespace {

// Steps the caret down one key press at a time, so an item above the starting caret is not found.
// The parent's name is part of the match because one name can occur twice: "Speed" is wanted both
// under "Motor DE" and under "Inboard".
bool MoveTo(CDBTree* tree, const QString& parent, const QString& name)
{
    for (int step = 0; step < tree->Rows().RowCount(); ++step) {
        I_TreeItem* caret = tree->GetCaretItem();
        if (caret && caret->GetName() == name && caret->GetParent() && caret->GetParent()->GetName() == parent)
            return true;
        QTest::keyClick(tree, Qt::Key_Down);
        QApplication::processEvents();
    }
    return false;
}

TEST(H2Render, Pictures)
{
    // Holds four pictures of 256 pixels with margins and gaps of 10: 10 + 4 * 256 + 3 * 10 + 10 =
    // 1074 wide and 10 + 256 + 10 = 276 high.
    QImage sheet(4 * 32 * 8 + 50, 32 * 8 + 20, QImage::Format_ARGB32);
    sheet.fill(QColor(90, 140, 200));
    {
        // The inner block ends the painter before the sheet is saved.
        QPainter p(&sheet);
        for (int k = 2; k <= 5; ++k) {
            const QImage img = CanvasCursorImage(k).scaled(256, 256);
            const int x = 10 + (k - 2) * (256 + 10);
            p.drawImage(x, 10, img);
            // The hot spot is scaled by 8 like the picture, and the extra 4 centres the mark in
            // the enlarged pixel: for k = 2, x is 10 and hot spot (3, 5) lands on (38, 54).
            const QPoint hot = CanvasCursorHotSpot(k) * 8 + QPoint(x + 4, 14);
            p.setPen(Qt::red);
            p.drawEllipse(hot, 4, 4);
        }
    }
    sheet.save("/tmp/h2_png/cursors.png");

    for (QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        apptest::TestFolders folders;
        ASSERT_TRUE(folders.Make());
        RegisterDbWindow();
        auto app = std::make_unique<CWQTApp>(QStringList{"PVX2014", "--exit-after-start"});
        ASSERT_TRUE(app->InitInstance());
        CMainFrame* frame = theMainFrame;
        frame->showNormal();
        frame->resize(size);
        frame->activateWindow();
        QTest::qWait(200);
        auto* window = dynamic_cast<CDBChild*>(frame->FindDbChild(FindRegisteredDb("PVX_2014")));
        CDBTree* tree = window->GetTree();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 8));
        QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier);
        const QString tag = QString::number(size.width());
        struct Shot { const char* parent; const char* name; const char* file; };
        const Shot shots[] = {{"Motor DE", "Velocity spectrum", "spectrum"}, {"Motor DE", "Speed", "speed"},
                              {"Motor DE", "Acceleration waveform", "waveform"}, {"Inboard", "Speed", "speed_inboard"}};
        for (const Shot& s : shots) {
            // MoveTo only walks downwards, so each shot starts again from the top.
            QTest::keyClick(tree, Qt::Key_Home);
            QTest::keyClick(tree, Qt::Key_Asterisk, Qt::KeypadModifier);
            MoveTo(tree, s.parent, s.name);
            QTest::qWait(2500);
            frame->grab().save(QStringLiteral("/tmp/h2_png/%1_%2.png").arg(QLatin1String(s.file), tag));
        }
        // The application is shut down and destroyed while its test folders still exist, and
        // before the next size creates another one.
        app->ExitInstance();
        app.reset();
    }
}

} // namespace
