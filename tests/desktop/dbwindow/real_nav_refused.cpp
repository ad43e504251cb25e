// Changes of alarm confirmations, of the database's online flag and the route
// pane's answer to a refused deletion, walked on the real program while
// another connection holds the file's write lock for longer than the program
// waits. The database's box says why once; the tree, the database's flag and
// the route pane show what the file holds, which is compared afterwards with
// the file read through a connection of the test's own.
#include "desktop/app/LockedFile.h"
#include "desktop/app/ModalSteps.h"
#include "desktop/app/RealProgramKit.h"
#include "desktop/app/TabClicks.h"

#include "app/controls/OneValueDialogs.h"
#include "db/SqliteDb.h"
#include "dbwindow/DBChild.h"
#include "dbwindow/DbCommands.h"
#include "dbwindow/DbNavCommands.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Route.h"
#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/RouteList.h"
#include "route_collector_widgets/RouteWnd.h"
#include "tree/CopyMoveDlg.h"
#include "tree/TreeTexts.h"

#include <QDialogButtonBox>
#include <QMessageBox>
#include <QPushButton>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QToolButton>
#include <QTimer>

#include <sqlite3.h>

#include <map>
#include <optional>

namespace {

using realprogram::HeldWriteLock;
using realprogram::PictureOverFrame;
using realprogram::RealProgram;
using realprogram::WaitUntil;

// A connection of the test's own to the program's database file, with its readers.
class OwnConnection : public realprogram::FileConnection
{
public:
    using FileConnection::FileConnection;

    // Every row of the query, its columns as text (blobs in hex) joined by '|'.
    QStringList Rows(const QString& sql)
    {
        QStringList rows;
        sqlite3_stmt* stmt = nullptr;
        if (!m_db || sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) != SQLITE_OK) {
            rows << QStringLiteral("cannot read: ") + sql;
            sqlite3_finalize(stmt);
            return rows;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList columns;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                if (sqlite3_column_type(stmt, i) == SQLITE_BLOB)
                    columns << QString::fromLatin1(
                        QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i))
                            .toHex());
                else if (const void* text = sqlite3_column_text16(stmt, i))
                    columns << QString::fromUtf16(static_cast<const char16_t*>(text));
                else
                    columns << QStringLiteral("NULL");
            }
            rows << columns.join(QLatin1Char('|'));
        }
        sqlite3_finalize(stmt);
        return rows;
    }

    // What every table of the file holds, table by table.
    std::map<QString, QStringList> Content()
    {
        std::map<QString, QStringList> content;
        for (const QString& table :
             Rows(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;")))
            content[table] = Rows(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid;").arg(table));
        return content;
    }

};

// The tables whose rows differ, with the rows of each side that the other lacks.
QString ContentDiff(const std::map<QString, QStringList>& now, const std::map<QString, QStringList>& before)
{
    QStringList diff;
    for (const auto& [table, rows] : now) {
        const auto it = before.find(table);
        const QStringList old = it == before.end() ? QStringList() : it->second;
        if (rows == old)
            continue;
        QStringList added;
        QStringList gone;
        for (const QString& row : rows)
            if (!old.contains(row))
                added << row.left(120);
        for (const QString& row : old)
            if (!rows.contains(row))
                gone << row.left(120);
        diff << table + QStringLiteral(" now: ") + added.join(QStringLiteral("; ")) + QStringLiteral(" before: ") +
                    gone.join(QStringLiteral("; "));
    }
    return diff.join(QStringLiteral("\n"));
}

void Settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
}

// A box as it was shown.
struct Box
{
    QMessageBox::Icon icon;
    QString title;
    QString text;
};

// Answers the modal windows that come while it lives as a user who goes on:
// the date dialog of a confirmation with OK (the time it offers, now), every
// box with Return (its default: Yes, OK), keeping the boxes. The first box is
// pictured over the frame when a name is given (with PVX_RENDER_DIR set).
class Answerer
{
public:
    explicit Answerer(QWidget* frame = nullptr, const QString& picture = QString())
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this, frame, picture] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible() || QApplication::activePopupWidget() || m_seen.contains(modal))
                return;
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                m_seen << modal;
                boxes.push_back({box->icon(), box->windowTitle(), box->text()});
                if (frame && !picture.isEmpty() && boxes.size() == 1)
                    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
                        frame->resize(size);
                        Settle();
                        PictureOverFrame(frame, QStringLiteral("%1_%2").arg(picture).arg(size.width()));
                        frame->resize(1366, 768);
                    }
                QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
            } else if (auto* copyMove = qobject_cast<CCopyMoveDtCellDlg*>(modal)) {
                m_seen << modal;
                QTimer::singleShot(0, copyMove, [copyMove] {
                    auto* buttons = copyMove->findChild<QDialogButtonBox*>();
                    if (QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr)
                        QTest::mouseClick(ok, Qt::LeftButton);
                    else
                        QTest::keyClick(copyMove, Qt::Key_Return);
                });
            } else if (auto* date = qobject_cast<OneParamDateTime*>(modal)) {
                m_seen << modal;
                ++dateDialogs;
                QTimer::singleShot(0, date, [date] { date->accept(); });
            }
        });
        m_timer.start();
    }
    bool Idle() const { return !QApplication::activeModalWidget(); }
    // The error boxes' texts with the database's time stamp left out.
    QStringList ErrorTexts() const
    {
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d-\\d\\d\\.\\d\\d\\.\\d\\d\\(\\d+\\) - "));
        QStringList texts;
        for (const Box& box : boxes)
            if (box.icon == QMessageBox::Critical)
                texts << QString(box.text).remove(stamp);
        return texts;
    }
    QStringList All() const
    {
        QStringList texts;
        for (const Box& box : boxes)
            texts << box.title + QStringLiteral(": ") + box.text;
        return texts;
    }
    std::vector<Box> boxes;
    int dateDialogs = 0;

private:
    QList<QPointer<QWidget>> m_seen;
    QTimer m_timer;
};

CDataCell* AsCell(I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    return dbItem && dbItem->GetItemClass() == kItemClassCell ? static_cast<CDataCell*>(dbItem) : nullptr;
}

class RealNavRefused : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
        db = program.DbWindow() ? program.DbWindow()->GetDb() : nullptr;
        ASSERT_NE(dynamic_cast<CSqliteDb*>(db), nullptr);
        path = dynamic_cast<CSqliteDb*>(db)->GetFilePath();
    }

    // Each item's alarm state and each cell's confirmation times, as the tree holds them.
    QStringList TreeStates() const
    {
        QStringList states;
        for (I_TreeItem* item : program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (!dbItem)
                continue;
            QString state = QStringLiteral("%1 %2: %3").arg(dbItem->GetName()).arg(dbItem->ID).arg(dbItem->GetSeverityId());
            if (CDataCell* cell = AsCell(item))
                state += QStringLiteral(" confirmed %1, before %2").arg(cell->GetConfirmDtTm()).arg(cell->GetConfirmDtTmBckp());
            states << state;
        }
        return states;
    }

    // The cells' alarm states as the file holds them, against the tree's.
    void ExpectCellStatesAsStored()
    {
        OwnConnection own(path);
        for (I_TreeItem* item : program.AllTreeItems())
            if (CDataCell* cell = AsCell(item)) {
                EXPECT_EQ(own.Rows(QStringLiteral("SELECT MaxSeverityId FROM Tbl_Cell WHERE ID = %1").arg(cell->ID)),
                          QStringList{QString::number(cell->GetSeverityId())})
                    << cell->GetName().toStdString();
            }
    }

    testing::AssertionResult ClickRow(const I_TreeItem* item) { return program.ClickTreeItem(item); }

    // The Confirm button, or its drop-down's entry of the command: a click
    // on its arrow, then the keys to the entry.
    testing::AssertionResult ConfirmCommand(int id)
    {
        if (id == DbNavCmd::Confirm)
            return program.ClickRibbonButton(id);
        CMyMFCRibbonBar* ribbon = program.Ribbon();
        QAction* confirm = ribbon->FindAction(DbNavCmd::Confirm);
        QAction* entry = ribbon->FindAction(id);
        if (!confirm || !entry)
            return testing::AssertionFailure() << "no ribbon entry " << id;
        QToolButton* button = nullptr;
        QTabBar* bar = ribbon->findChild<QTabBar*>();
        for (int i = -1; !button && bar && i < bar->count(); ++i) {
            if (i >= 0) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QApplication::processEvents();
            }
            for (QToolButton* shown : ribbon->findChildren<QToolButton*>())
                if (shown->defaultAction() == confirm && shown->isVisible() && shown->menu())
                    button = shown;
        }
        if (!button)
            return testing::AssertionFailure() << "no Confirm drop-down";
        const QPoint at = RealProgram::MenuArrowPoint(button);
        realprogram::MenuPicker picker({realprogram::PlainText(entry->text())});
        picker.Arm();
        QTest::mousePress(button, Qt::LeftButton, {}, at);
        QTest::mouseRelease(button, Qt::LeftButton, {}, at);
        if (!WaitUntil([&] { return picker.Finished(); }, 5000))
            return testing::AssertionFailure() << "the drop-down did not open";
        QApplication::processEvents();
        if (!picker.Error().isEmpty())
            return testing::AssertionFailure() << picker.Error().toStdString();
        return testing::AssertionSuccess();
    }

    RealProgram program;
    I_Db* db = nullptr;
    QString path;
};

// Confirm, Cancel confirmation and Undo confirmation of a cell with stored
// values and of its measuring point, with the file locked: the tree keeps the
// alarm states and confirmation times the file holds, the file is unchanged
// and the database's box says why once.
TEST_F(RealNavRefused, ConfirmationsTheLockedFileRefusesLeaveTheAlarmStatesAsStored)
{
    CDataCell* cell = nullptr;
    for (I_TreeItem* item : program.AllTreeItems())
        if (CDataCell* one = AsCell(item); !cell && one && (one->DbFlags & kCellFlagHasData) && one->GetMeasPointAbove())
            cell = one;
    ASSERT_NE(cell, nullptr) << "the sample has cells with values";
    CBranch* point = cell->GetMeasPointAbove();

    struct Case
    {
        const char* what;
        I_DB_TreeItem* item;
        int command;
    };
    const Case cases[] = {
        {"confirm a cell", cell, DbNavCmd::Confirm},
        {"cancel a cell's confirmation", cell, DbNavCmd::ConfirmCancel},
        {"confirm a point", point, DbNavCmd::Confirm},
        {"undo a point's confirmation", point, DbNavCmd::ConfirmUndo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(ClickRow(c.item));
        Settle();
        const QStringList states = TreeStates();
        const std::map<QString, QStringList> stored = OwnConnection(path).Content();
        Answerer answer(program.Frame(), c.command == DbNavCmd::Confirm && c.item == cell
                                             ? QStringLiteral("nav_refused_confirm")
                                             : QString());
        {
            HeldWriteLock lock;
            ASSERT_TRUE(lock.Take(db));
            ASSERT_TRUE(ConfirmCommand(c.command));
            ASSERT_TRUE(WaitUntil([&] { return answer.Idle(); }, 60000));
            Settle();
            EXPECT_TRUE(ContentDiff(OwnConnection(path).Content(), stored).isEmpty())
                << "the file is unchanged: " << ContentDiff(OwnConnection(path).Content(), stored).toStdString();
        }
        const QStringList errors = answer.ErrorTexts();
        EXPECT_EQ(errors.filter(QStringLiteral("database is locked")).size(), 1) << answer.All().join(" | ").toStdString();
        EXPECT_LE(errors.size(), 2) << "one refused write: " << answer.All().join(" | ").toStdString();
        EXPECT_EQ(answer.boxes.size(), size_t(errors.size())) << answer.All().join(" | ").toStdString();
        EXPECT_EQ(TreeStates(), states) << "the tree shows the alarm states as stored";
        ExpectCellStatesAsStored();
    }

    // Once the lock is gone the same confirmation is stored and shown.
    ASSERT_TRUE(ClickRow(cell));
    const double confirmedBefore = cell->GetConfirmDtTm();
    Answerer answer;
    ASSERT_TRUE(program.ClickRibbonButton(DbNavCmd::Confirm));
    ASSERT_TRUE(WaitUntil([&] { return answer.Idle(); }, 60000));
    Settle();
    EXPECT_TRUE(answer.boxes.empty()) << answer.All().join(" | ").toStdString();
    EXPECT_NE(cell->GetConfirmDtTm(), confirmedBefore);
    ExpectCellStatesAsStored();
}

// "Set as Online DB" and "Set as Normal DB" of the tree's menu (the developer's
// key held) with the file locked: the database stays as stored, and so does
// the program's idea of it.
TEST_F(RealNavRefused, OnlineFlagChangesTheLockedFileRefusesAreNotTaken)
{
    CDBTree* tree = program.Tree();
    I_TreeItem* root = tree->GetItemAt(0);
    ASSERT_NE(root, nullptr);
    const QRect row = tree->visualRect(tree->model()->index(0, 0));
    const QPoint at(row.left() + 40, row.center().y());
    const auto menuCommand = [&](const QString& text) {
        ASSERT_TRUE(ClickRow(root));
        QTest::keyPress(tree, Qt::Key_QuoteLeft);
        std::vector<QStringList> shown;
        const testing::AssertionResult picked = program.ContextMenu(tree->viewport(), {text}, at, &shown);
        QTest::keyRelease(tree, Qt::Key_QuoteLeft);
        ASSERT_TRUE(picked) << (shown.empty() ? QString() : shown.front().join(" | ")).toStdString();
    };
    const auto storedInfo = [&] { return OwnConnection(path).Rows(QStringLiteral("SELECT XmlInfo FROM Tbl_Info;")); };

    struct Case
    {
        const char* what;
        QString text;
        int flag; // what the command sets
    };
    const Case cases[] = {
        {"online", QStringLiteral("#Set as Online DB"), 1},
        {"normal", QStringLiteral("#Set as Normal DB"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other flag stored first, while the file is free.
        {
            Answerer answer;
            ASSERT_NO_FATAL_FAILURE(menuCommand(cases[c.flag].text));
            ASSERT_TRUE(WaitUntil([&] { return answer.Idle(); }, 60000));
            ASSERT_TRUE(answer.boxes.empty()) << answer.All().join(" | ").toStdString();
            ASSERT_EQ(db->IsOnlineDb(), 1 - c.flag);
        }
        const QStringList info = storedInfo();
        Answerer answer;
        {
            HeldWriteLock lock;
            ASSERT_TRUE(lock.Take(db));
            ASSERT_NO_FATAL_FAILURE(menuCommand(c.text));
            ASSERT_TRUE(WaitUntil([&] { return answer.Idle(); }, 60000));
            Settle();
        }
        const QStringList errors = answer.ErrorTexts();
        EXPECT_EQ(errors.filter(QStringLiteral("database is locked")).size(), 1) << answer.All().join(" | ").toStdString();
        EXPECT_EQ(answer.boxes.size(), size_t(errors.size())) << answer.All().join(" | ").toStdString();
        EXPECT_EQ(storedInfo(), info) << "the file is unchanged";
        EXPECT_EQ(db->IsOnlineDb(), 1 - c.flag) << "the program goes on with the stored flag";
    }
}

// The routes pane on the Route tab.
CRouteList* ShownRouteList(RealProgram& program)
{
    ClickTabOf(program.Ribbon()->findChild<QTabBar*>(), QStringLiteral("Route"));
    Settle();
    CRouteWnd* pane = program.DbWindow()->GetRouteWindow();
    return pane && pane->GetList()->isVisible() ? pane->GetList() : nullptr;
}

// Each route's lines as "route: object's path in the route", in list order.
QStringList RouteLines(CRouteList* list)
{
    QStringList lines;
    for (const auto& line : list->Rules().Lines()) {
        QString chain;
        for (const RouteItem* up = line.get(); up && up->Object; up = up->ParentLine)
            chain = up->Object->GetName() + QLatin1Char('/') + chain;
        lines << (line->Route ? line->Route->GetName() : QString()) + QStringLiteral(": ") + chain;
    }
    lines.sort();
    return lines;
}

// A point on a route deleted through the tree's menu while the file is
// locked: the tree keeps the point and the route pane its lines; deleted for
// real afterwards, its lines go.
TEST_F(RealNavRefused, TheRoutePaneKeepsTheLinesOfAPointWhoseDeletionWasRefused)
{
    CRouteList* list = ShownRouteList(program);
    ASSERT_NE(list, nullptr);
    ASSERT_FALSE(db->Routes.empty()) << "the sample has routes";
    CRoute* route = db->Routes.front().Get();
    const std::vector<CDataCell*> cells = route->GetCells();
    ASSERT_FALSE(cells.empty());
    CBranch* point = cells.front()->GetMeasPointAbove();
    ASSERT_NE(point, nullptr);
    const QString pointName = point->GetName();
    const int pointId = point->ID;
    // The route opened whole, as a user does with the keypad's star on its line.
    {
        const int row = list->FindItemIndex(list->Rules().RouteLine(route));
        ASSERT_GE(row, 0);
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 30, rect.center().y()));
        QTest::keyClick(list, Qt::Key_Asterisk, Qt::KeypadModifier);
        Settle();
    }
    const QStringList lines = RouteLines(list);
    // The point's path in the route lines, from the plant down.
    QString pointChain;
    for (const I_DB_TreeItem* up = point; up && up->GetParent(); up = up->GetParent())
        pointChain = up->GetName() + QLatin1Char('/') + pointChain;
    const QString pointLine = QStringLiteral(": ") + pointChain;
    ASSERT_FALSE(lines.filter(pointLine).isEmpty()) << lines.join(" | ").toStdString();
    const int rows = list->model()->rowCount();
    ASSERT_GT(rows, int(db->Routes.size())) << "the route's lines show";

    CDBTree* tree = program.Tree();
    const auto deleteFromMenu = [&] {
        ASSERT_TRUE(ClickRow(point));
        const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(point), 0));
        ASSERT_TRUE(program.ContextMenu(tree->viewport(), {realprogram::PlainText(g_strTreePopup.Delete)},
                                        QPoint(rect.left() + 40, rect.center().y())));
    };
    const std::map<QString, QStringList> stored = OwnConnection(path).Content();
    Answerer answer(program.Frame(), QStringLiteral("nav_refused_route_delete"));
    {
        HeldWriteLock lock;
        ASSERT_TRUE(lock.Take(db));
        ASSERT_NO_FATAL_FAILURE(deleteFromMenu());
        ASSERT_TRUE(WaitUntil([&] { return answer.Idle(); }, 60000));
        Settle();
        EXPECT_TRUE(ContentDiff(OwnConnection(path).Content(), stored).isEmpty())
                << "the file is unchanged: " << ContentDiff(OwnConnection(path).Content(), stored).toStdString();
    }
    EXPECT_EQ(answer.ErrorTexts().filter(QStringLiteral("database is locked")).size(), 1)
        << answer.All().join(" | ").toStdString();
    ASSERT_GE(tree->FindItemIndex(point), 0) << "the tree keeps the point";
    EXPECT_TRUE(WaitUntil([&] { return RouteLines(list) == lines; }, 5000)) << RouteLines(list).join(" | ").toStdString();
    EXPECT_EQ(list->model()->rowCount(), rows) << "the lines show as they did";
    EXPECT_EQ(OwnConnection(path).Rows(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1").arg(pointId)),
              QStringList{pointName});
    PictureOverFrame(program.Frame(), QStringLiteral("nav_refused_route_after_1366"));

    // The file free again: the point goes, and so do its lines.
    {
        Answerer free;
        ASSERT_NO_FATAL_FAILURE(deleteFromMenu());
        ASSERT_TRUE(WaitUntil([&] { return free.Idle(); }, 60000));
        Settle();
        EXPECT_TRUE(free.ErrorTexts().isEmpty()) << free.All().join(" | ").toStdString();
    }
    EXPECT_TRUE(OwnConnection(path).Rows(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1").arg(pointId)).isEmpty());
    EXPECT_TRUE(WaitUntil([&] { return RouteLines(list).filter(pointLine).isEmpty(); }, 5000))
        << RouteLines(list).join(" | ").toStdString();
}

// A point with a mark copied and pasted onto its machine while the file
// refuses new marks (a trigger of the test's own): the copy is not kept,
// neither in the file nor in the tree, and the database's box says why once.
TEST_F(RealNavRefused, APastedPointWhoseMarkIsRefusedIsNotShown)
{
    CBranch* point = nullptr;
    for (I_TreeItem* item : program.AllTreeItems())
        if (auto* branch = dynamic_cast<CBranch*>(item); !point && branch && branch->IsMeasPoint())
            point = branch;
    ASSERT_NE(point, nullptr);
    I_DB_TreeItem* machine = point->GetParent();
    const unsigned children = machine->GetChildCount();
    {
        OwnConnection own(path);
        ASSERT_TRUE(own.Execute(QStringLiteral("INSERT INTO Tbl_TreeMarks(TreeId, Name, Value, Unit, IdGroup) "
                                               "VALUES(%1, 'Mark A', 1.5, X'', 0);")
                                    .arg(point->ID)
                                    .toUtf8()
                                    .constData()));
        ASSERT_TRUE(own.Execute(QStringLiteral("CREATE TRIGGER refuse_new_marks BEFORE INSERT ON Tbl_TreeMarks "
                                               "WHEN NEW.TreeId <> %1 BEGIN SELECT RAISE(ABORT, 'new marks refused'); END;")
                                    .arg(point->ID)
                                    .toUtf8()
                                    .constData()));
    }
    const auto command = [&](int id) {
        QAction* action = program.Ribbon()->FindAction(id);
        ASSERT_NE(action, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return action->isEnabled(); })) << id;
        ASSERT_TRUE(program.ClickRibbonButton(id));
    };
    Answerer answer(program.Frame(), QStringLiteral("nav_refused_paste_mark"));
    ASSERT_TRUE(ClickRow(point));
    ASSERT_NO_FATAL_FAILURE(command(DbCmd::Copy));
    ASSERT_TRUE(ClickRow(machine));
    Settle();
    // After the clicks: the preview stores the view of a cell it leaves.
    const std::map<QString, QStringList> stored = OwnConnection(path).Content();
    ASSERT_NO_FATAL_FAILURE(command(DbCmd::Paste));
    ASSERT_TRUE(WaitUntil([&] { return answer.Idle(); }, 60000));
    Settle();

    EXPECT_EQ(answer.ErrorTexts().filter(QStringLiteral("new marks refused")).size(), 1)
        << answer.All().join(" | ").toStdString();
    EXPECT_TRUE(ContentDiff(OwnConnection(path).Content(), stored).isEmpty())
        << "the file holds no copy: " << ContentDiff(OwnConnection(path).Content(), stored).toStdString();
    EXPECT_EQ(machine->GetChildCount(), children) << "the tree shows no copy";
    for (unsigned i = 0; i < machine->GetChildCount(); ++i)
        EXPECT_GE(program.Tree()->FindItemIndex(machine->GetChild(i)), 0);
}

} // namespace
