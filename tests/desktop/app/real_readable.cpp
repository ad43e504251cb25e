// Texts a user must read off the main road, in the real program at the
// screen sizes it runs on: every text is whole in its box, title or column.
// With PVX_RENDER_DIR set, the windows are also pictured there.
#include "RealProgramKit.h"

#include "dbwindow/DbCommands.h"
#include "dbwindow/DbPageCommands.h"
#include "dbwindow/LBDataList.h"
#include "dbwindow/LBDataListView.h"
#include "model/DataCell.h"
#include "pages/Tab.h"
#include "pages/TabItems.h"
#include "settings/StrCommon.h"
#include "tree/BearingDialogs.h"

#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QFontMetrics>

namespace {

using realprogram::RealProgram;

const QSize kScreens[] = {QSize(1366, 768), QSize(1920, 1080)};

void Picture(QWidget* widget, const QString& name, const QSize& screen)
{
    const QString dir = qEnvironmentVariable("PVX_RENDER_DIR");
    if (dir.isEmpty() || !widget)
        return;
    widget->grab().save(
        QDir(dir).filePath(QStringLiteral("%1_%2x%3.png").arg(name).arg(screen.width()).arg(screen.height())));
}

// Report > Add > Time on a new page: the box shows the whole time text, its
// both ends inside the box.
TEST(RealReadable, TheTimeBoxShowsItsWholeText)
{
    for (const QSize& screen : kScreens) {
        SCOPED_TRACE(screen.width());
        RealProgram program;
        ASSERT_TRUE(program.Start(screen));
        realprogram::ModalAnswerer answer;
        ASSERT_TRUE(program.ClickRibbonButton(DbPageCmd::PageNew));
        ASSERT_TRUE(program.ClickRibbonButton(DbPageCmd::PageTimeBox));
        QApplication::processEvents();
        std::vector<CTabTime*> boxes;
        for (CTabTime* box : program.DbWindow()->findChildren<CTabTime*>())
            if (box->isVisible())
                boxes.push_back(box);
        ASSERT_EQ(boxes.size(), 1u) << "one time box on the new page";
        CTabTime* box = boxes.front();
        QApplication::processEvents();
        Picture(box->parentWidget(), QStringLiteral("timebox_page"), screen);
        Picture(box, QStringLiteral("timebox"), screen);

        const QRect r = box->rect();
        const QString text = box->GetShownText();
        const QFontMetrics metrics(box->TextFont(r, box), box);
        EXPECT_LE(metrics.horizontalAdvance(text), r.width()) << text.toStdString() << " in " << r.width();
        EXPECT_LE(metrics.height(), r.height());
        EXPECT_GE(metrics.height(), r.height() / 3) << "the text fills its box";
        // The time itself (black), without its blanks, keeps clear of both
        // edges and of the focus frame (blue).
        const QImage drawn = box->grab().toImage();
        int first = -1;
        int last = -1;
        for (int x = 0; x < drawn.width(); ++x)
            for (int y = 2; y < drawn.height() - 2; ++y)
                if (const QRgb p = drawn.pixel(x, y); qRed(p) < 96 && qGreen(p) < 96 && qBlue(p) < 96) {
                    if (first < 0)
                        first = x;
                    last = x;
                }
        ASSERT_GE(first, 0) << "the text is drawn";
        EXPECT_GT(first, 3) << "the text's start is inside the box";
        EXPECT_LT(last, drawn.width() - 4) << "the text's end is inside the box";
    }
}

// The data list beside the tree, for the static cell of the sample with the
// most columns (value, speed, alarm, instrument) and a dynamic one, clicked in
// the tree, at both screen sizes and with a larger font: every column title
// and every value of the rows in view is whole, and the newest row, selected,
// is whole in view.
TEST(RealReadable, TheDataListShowsWholeTitlesValuesAndRows)
{
    const QFont usual = QApplication::font();
    // The usual font, and the larger one of a user who reads better with it.
    const struct
    {
        QSize screen;
        double font;
    } runs[] = {{kScreens[0], 1.0}, {kScreens[1], 1.0}, {kScreens[0], 1.25}};
    for (const auto& run : runs) {
        const QSize& screen = run.screen;
        SCOPED_TRACE(QStringLiteral("%1 px, font x %2").arg(screen.width()).arg(run.font).toStdString());
        QFont font = usual;
        font.setPointSizeF(usual.pointSizeF() * run.font);
        QApplication::setFont(font);
        const auto restore = qScopeGuard([&usual] { QApplication::setFont(usual); });
        RealProgram program;
        ASSERT_TRUE(program.Start(screen));
        realprogram::ModalAnswerer answer;
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
        CLBDataList* list = program.DbWindow()->GetDataList();
        CLBDataListView* view = program.DbWindow()->GetDataListView();
        ASSERT_TRUE(list && view && view->isVisible());

        // The cells whose lists have the most columns, a static and a dynamic one.
        CDataCell* widest[2] = {nullptr, nullptr};
        int columns[2] = {0, 0};
        for (I_TreeItem* item : program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (!dbItem || dbItem->GetItemClass() != kItemClassCell)
                continue;
            auto* cell = static_cast<CDataCell*>(dbItem);
            const int kind = cell->IsStatic() ? 0 : 1;
            if (!list->ShowCell(cell, true) || list->rowCount() == 0)
                continue;
            if (list->columnCount() > columns[kind]) {
                columns[kind] = list->columnCount();
                widest[kind] = cell;
            }
        }
        list->ShowCell(nullptr, true);
        for (int kind = 0; kind < 2; ++kind) {
            SCOPED_TRACE(kind == 0 ? "static" : "dynamic");
            ASSERT_NE(widest[kind], nullptr);
            ASSERT_TRUE(program.ClickTreeItem(widest[kind]));
            QApplication::processEvents();
            ASSERT_EQ(list->GetCell(), widest[kind]) << "the list shows the clicked cell";
            const QString name =
                QStringLiteral("datalist_%1%2").arg(kind == 0 ? "static" : "dynamic", run.font > 1.0 ? "_large" : "");
            Picture(program.Frame(), name, screen);
            Picture(view, name + QStringLiteral("_list"), screen);

            QHeaderView* header = view->horizontalHeader();
            const QFontMetrics titleFont = header->fontMetrics();
            const QFontMetrics cellFont = view->fontMetrics();
            for (int column = 0; column < list->columnCount(); ++column) {
                const QString title = list->headerData(column, Qt::Horizontal).toString();
                SCOPED_TRACE(title.toStdString());
                const QStringList lines = title.split(QLatin1Char('\n'));
                EXPECT_GE(header->height(), titleFont.height() * int(lines.size())) << "every line of the title";
                for (const QString& line : lines)
                    EXPECT_GE(header->sectionSize(column), titleFont.horizontalAdvance(line) + 6) << line.toStdString();
                for (int row = view->rowAt(0); row >= 0 && row <= view->rowAt(view->viewport()->height() - 1);
                     ++row) {
                    const QString text = list->GetItemText(row, column);
                    EXPECT_GE(header->sectionSize(column), cellFont.horizontalAdvance(text) + 6)
                        << text.toStdString();
                }
            }
            const int newest = list->rowCount() - 1;
            ASSERT_EQ(list->GetSelectedRow(), newest);
            const QRect row = view->visualRect(list->index(newest, 0));
            EXPECT_GE(row.height(), cellFont.height()) << "as high as its text";
            EXPECT_GE(row.top(), 0);
            EXPECT_LE(row.bottom(), view->viewport()->height() - 1) << "the newest row is whole in view";
        }
    }
}

// The bearing library from the database window's Bearings button: a letter
// typed into a number box and Save as clicked; the message names the box.
TEST(RealReadable, BearingSaveAsNamesTheBoxThatHoldsNoNumber)
{
    RealProgram program;
    ASSERT_TRUE(program.Start());
    QStringList told;
    int step = 0;
    // What opens inside the click is answered by a timer of its own: a
    // message box with Return, any other dialog (the name to save under)
    // is noted and cancelled.
    QTimer answer;
    answer.setInterval(30);
    QObject::connect(&answer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told << box->windowTitle() + QStringLiteral(": ") + box->text();
            QTest::keyClick(box, Qt::Key_Return);
        } else if (auto* other = qobject_cast<QDialog*>(modal); other && !qobject_cast<BearingUserDlg*>(other)) {
            told << QStringLiteral("asked: ") + other->windowTitle();
            other->reject();
        }
    });
    answer.start();
    QTimer driver;
    driver.setInterval(30);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<BearingUserDlg*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (step == 0) {
            // BD of the first bearing, or of a new one in an empty library.
            QLineEdit* bd = dialog->ValueBox(1);
            if (!bd->isEnabled())
                return;
            QTest::mouseClick(bd, Qt::LeftButton);
            bd->selectAll();
            QTest::keyClick(bd, Qt::Key_Delete);
            QTest::keyClicks(bd, QStringLiteral("7.9x"));
            for (QPushButton* button : dialog->findChildren<QPushButton*>())
                if (realprogram::PlainText(button->text()) == realprogram::PlainText(g_strCommon.SaveAs)) {
                    step = 1;
                    QTest::mouseClick(button, Qt::LeftButton);
                    return;
                }
        } else if (step == 1 && !told.isEmpty()) {
            step = 2;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : dialog, Qt::Key_Escape);
        }
    });
    driver.start();
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->done(QDialog::Rejected);
    });
    giveUp.start(30000);
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::Bearings));
    driver.stop();
    answer.stop();
    giveUp.stop();
    EXPECT_EQ(step, 2) << "the dialog was not worked through: no Save as button or no message";
    EXPECT_EQ(told.join(QStringLiteral(" | ")).toStdString(), "Error: 'BD [mm]' is not a number!");
}

} // namespace
