// Saves the database does not take, walked on the real program: another
// connection holds the file's write lock for longer than the program waits
// (a second program in the middle of a long write), so every write of the
// program fails with "database is locked". The cell dialog's OK, a changed
// limit value and the route commands then store nothing, show nothing as
// stored and say why once; afterwards the dialog, the tree and the route list
// are compared with what the file holds, read through a connection of the
// test's own. Also the refused texts of the cell dialog's frequency and
// averages rows, and the limit value dialog's empty text.
#include "desktop/app/LockedFile.h"
#include "desktop/app/ModalSteps.h"
#include "desktop/app/RealProgramKit.h"
#include "desktop/app/TypingSteps.h"
#include "desktop/app/TabClicks.h"
#include "desktop/app/ServerDatabaseDialog.h"
#include "core/db_server/MariaDbServer.h"

#include "app/MainFrameCommands.h"
#include "dbwindow/DBChild.h"

#include "app/controls/OneValueDialogs.h"
#include "app/controls/PropertyGrid.h"
#include "app/controls/PropertyItems.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/DataCellDlgRules.h"
#include "celldlg/DataCellParams.h"
#include "celldlg/limits/CellStatAbsLimitsMulti.h"
#include "celldlg/limits/LimitsTool2.h"
#include "db/SqliteDb.h"
#include "dbwindow/DbCommands.h"
#include "dbwindow/DbNavCommands.h"
#include "model/DataCell.h"
#include "model/LimitsPack.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Route.h"
#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/RouteList.h"
#include "route_collector_widgets/RouteName.h"
#include "route_collector_widgets/RouteWnd.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <sqlite3.h>

#include <functional>
#include <unistd.h>
#include <optional>

namespace {

using realprogram::HeldWriteLock;
using realprogram::ModalAnswerer;
using realprogram::PictureOverFrame;
using realprogram::RealProgram;
using realprogram::WaitUntil;

// A connection of the test's own to the program's database file, with its readers.
class OwnConnection : public realprogram::FileConnection
{
public:
    using FileConnection::FileConnection;

    // The first column of the first row, as text; empty without a row.
    std::optional<QString> Text(const QString& sql)
    {
        std::optional<QString> text;
        sqlite3_stmt* stmt = nullptr;
        if (m_db && sqlite3_prepare16_v2(m_db, sql.utf16(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const void* value = sqlite3_column_text16(stmt, 0);
            text = value ? QString::fromUtf16(static_cast<const char16_t*>(value)) : QString();
        }
        sqlite3_finalize(stmt);
        return text;
    }
    // The cell ids of a route's stored list.
    std::vector<int32_t> RouteCells(int id)
    {
        std::vector<int32_t> cells;
        sqlite3_stmt* stmt = nullptr;
        const QByteArray sql = QByteArray("SELECT CellCount, CellList FROM Tbl_Routes WHERE ID = ") +
                               QByteArray::number(id);
        if (m_db && sqlite3_prepare_v2(m_db, sql.constData(), -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            const int count = sqlite3_column_int(stmt, 0);
            const auto* bytes = static_cast<const unsigned char*>(sqlite3_column_blob(stmt, 1));
            for (int i = 0; bytes && i < count && (i + 1) * 4 <= sqlite3_column_bytes(stmt, 1); ++i)
                cells.push_back(int32_t(uint32_t(bytes[i * 4]) | uint32_t(bytes[i * 4 + 1]) << 8 |
                                        uint32_t(bytes[i * 4 + 2]) << 16 | uint32_t(bytes[i * 4 + 3]) << 24));
        }
        sqlite3_finalize(stmt);
        return cells;
    }

};

using realprogram::Activate;
using realprogram::FocusedEdit;
using realprogram::Retype;

bool ClickButtonOf(QWidget* window, const QString& text)
{
    return realprogram::ClickButtonOf(window, text, true);
}

void Settle()
{
    for (int turn = 0; turn < 5; ++turn)
        QApplication::processEvents();
}

// The input opens a modal dialog of the class; drive is called once it is in
// front (from a call of its own, outside the poll) and must end it.
template <class Dialog>
testing::AssertionResult DriveDialog(const std::function<void()>& open, const std::function<void(Dialog*)>& drive,
                                     int ms = 120000)
{
    bool driven = false;
    QTimer poll;
    poll.setInterval(30);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || driven)
            return;
        driven = true;
        QTimer::singleShot(0, dialog, [&drive, dialog] { drive(dialog); });
    });
    poll.start();
    open();
    if (!WaitUntil([&] { return driven && !QApplication::activeModalWidget(); }, ms))
        return testing::AssertionFailure() << (driven ? "the dialog did not end" : "no dialog opened");
    return testing::AssertionSuccess();
}

// With PVX_RENDER_DIR set: the open windows over the frame at both screen
// sizes, as name_<width>.png.
void Pictures(QWidget* frame, const QString& name)
{
    for (const QSize size : {QSize(1366, 768), QSize(1920, 1080)}) {
        frame->resize(size);
        Settle();
        PictureOverFrame(frame, QStringLiteral("%1_%2").arg(name).arg(size.width()));
    }
    frame->resize(1366, 768);
    Settle();
}

// Answers every message box that comes while it lives with Return, keeping
// "caption: text"; other windows are left to the test.
// The first box is pictured over the frame when a name is given.
class BoxAnswerer
{
public:
    explicit BoxAnswerer(QWidget* frame = nullptr, const QString& picture = QString())
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this, frame, picture] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || QApplication::activePopupWidget() || m_seen.contains(box))
                return;
            m_seen << box;
            answered << box->windowTitle() + QStringLiteral(": ") + box->text();
            if (frame && !picture.isEmpty() && answered.size() == 1)
                Pictures(frame, picture);
            QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
        });
        m_timer.start();
    }
    QStringList answered;

private:
    QList<QPointer<QMessageBox>> m_seen;
    QTimer m_timer;
};

class RealRefusedSaves : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }

    // The first cell of the tree for which pick is true.
    CDataCell* FindCell(const std::function<bool(CDataCell*)>& pick) const
    {
        for (I_TreeItem* item : program.AllTreeItems()) {
            auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
            if (dbItem && dbItem->GetItemClass() == kItemClassCell && pick(static_cast<CDataCell*>(dbItem)))
                return static_cast<CDataCell*>(dbItem);
        }
        return nullptr;
    }

    static QString DbPath(const CDataCell* cell)
    {
        const auto* sqlite = dynamic_cast<const CSqliteDb*>(cell->GetDb());
        return sqlite ? sqlite->GetFilePath() : QString();
    }
    static std::optional<QString> StoredCellText(const CDataCell* cell, const char* column)
    {
        OwnConnection own(DbPath(cell));
        return own.Text(QStringLiteral("SELECT %1 FROM Tbl_Cell WHERE ID = %2").arg(QLatin1String(column)).arg(cell->ID));
    }

    // The cell's measurement conditions as the file holds them, in a copy of the cell.
    static std::unique_ptr<CDataCell> StoredCopy(CDataCell* cell)
    {
        std::unique_ptr<CDataCell> stored(cell->Clone(cell->GetDb(), nullptr));
        bool found = false;
        cell->GetDb()->ReadCellsEach(
            [&](const CellItemRec& row) {
                if (row.ID == cell->ID)
                    found = stored->SetMeasConditions(MeasConditionsOfRow(row));
                return true;
            },
            nullptr, 0.0, 100.0);
        return found ? std::move(stored) : nullptr;
    }

    // The cell's row clicked (unless selected already: a selection that
    // changes writes the preview page), then Properties.
    testing::AssertionResult OpenCellDialog(CDataCell* cell, const std::function<void(CDataCellDlg*)>& drive)
    {
        if (!program.Tree()->IsItemSelected(cell) || program.Tree()->GetSelectedCount() != 1)
            if (testing::AssertionResult clicked = program.ClickTreeItem(cell); !clicked)
                return clicked;
        return DriveDialog<CDataCellDlg>([&] { ASSERT_TRUE(program.ClickRibbonButton(DbCmd::Properties)); }, drive);
    }

    RealProgram program;
};

// OK while the database is locked: the database's boxes say why, the dialog
// stays open with the typed name; after Cancel the tree shows the name the
// file holds. Once the lock is gone the same OK stores it.
TEST_F(RealRefusedSaves, CellDialogOkThatIsNotStoredKeepsTheDialogAndTheStoredName)
{
    CDataCell* cell = FindCell([](CDataCell*) { return true; });
    ASSERT_NE(cell, nullptr);
    const QString before = cell->GetName();
    const QString typed = QStringLiteral("Renamed while locked");
    ASSERT_EQ(StoredCellText(cell, "Name"), before);

    ASSERT_TRUE(program.ClickTreeItem(cell));
    HeldWriteLock lock;
    ASSERT_TRUE(lock.Take(cell->GetDb()));
    QStringList boxes;
    QString shownName;
    bool stayed = false;
    ASSERT_TRUE(OpenCellDialog(cell, [&](CDataCellDlg* dialog) {
        QPointer<CDataCellDlg> alive(dialog);
        Retype(dialog->NameEdit(), typed);
        {
            BoxAnswerer answer(program.Frame(), QStringLiteral("cell_ok_not_stored"));
            ClickButtonOf(dialog, g_strCommon.OK);
            Settle();
            boxes = answer.answered;
        }
        if (!alive)
            return;
        stayed = alive->isVisible();
        shownName = alive->NameEdit()->text();
        Pictures(program.Frame(), QStringLiteral("cell_ok_not_stored_dialog_kept"));
        ClickButtonOf(alive, g_strCommon.Cancel);
    }));
    lock.Release();
    EXPECT_TRUE(stayed) << "the dialog stays open";
    EXPECT_EQ(shownName, typed) << "with what was typed";
    EXPECT_FALSE(boxes.isEmpty()) << "the reason is said";
    EXPECT_TRUE(boxes.join(QLatin1Char('|')).contains(QStringLiteral("database is locked")))
        << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(boxes.join(QLatin1Char('|')).contains(DataCellDlgRules::CellNotStoredText()))
        << "no box of the dialog's own on top of the database's";
    EXPECT_EQ(cell->GetName(), before) << "the tree shows what is stored";
    EXPECT_EQ(StoredCellText(cell, "Name"), before);

    // Without the lock the same steps store the name.
    ASSERT_TRUE(OpenCellDialog(cell, [&](CDataCellDlg* dialog) {
        Retype(dialog->NameEdit(), typed);
        ModalAnswerer answer;
        ClickButtonOf(dialog, g_strCommon.OK);
        Settle();
    }));
    EXPECT_EQ(cell->GetName(), typed);
    EXPECT_EQ(StoredCellText(cell, "Name"), typed);
}

// A row's editor opened by a click on its value; its edit.
QLineEdit* OpenRowEditor(CDataCellDlg* dialog, const QString& title)
{
    CPropertyGridCtrl* grid = dialog->ParamsPage()->Grid();
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
        IPropertyItem* item = grid->PropertyAt(row);
        if (item && item->GetName() == title) {
            Activate(dialog);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ValueCell(row).center());
            return FocusedEdit();
        }
    }
    return nullptr;
}

QString RowText(CDataCellDlg* dialog, const QString& title)
{
    CPropertyGridCtrl* grid = dialog->ParamsPage()->Grid();
    for (int row = 0; row < grid->model()->rowCount(); ++row)
        if (IPropertyItem* item = grid->PropertyAt(row); item && item->GetName() == title)
            return item->DisplayText();
    return QStringLiteral("(no row)");
}

bool ShowParamsTab(CDataCellDlg* dialog)
{
    for (QTabBar* bar : dialog->findChildren<QTabBar*>())
        if (bar->isVisible() && ClickTabOf(bar, g_strCellDlg.MeasCond))
            return true;
    return false;
}

// "abc" typed into Fmin (10), Fmax (1000) and Avg (4): each is refused by
// name, the row keeps its value, and OK stores the old value, not "< None >",
// the lowest Fmax or "Off".
TEST_F(RealRefusedSaves, ARefusedFrequencyOrAveragesTextKeepsTheOldValue)
{
    struct Field
    {
        QString title;
        QString value;
        float (*stored)(const CDataCell&);
        float expected;
    };
    const Field fields[] = {
        {QStringLiteral("Fmin[Hz]"), QStringLiteral("10"), [](const CDataCell& c) { return c.GetFmin(); }, 10.0f},
        {QStringLiteral("Fmax[Hz]"), QStringLiteral("1000"), [](const CDataCell& c) { return c.GetBandFmax(); },
         1000.0f},
        {QStringLiteral("Avg"), QStringLiteral("4"), [](const CDataCell& c) { return float(c.GetAverages()); }, 4.0f},
    };
    CDataCell* cell =
        FindCell([](CDataCell* c) { return c->HasFmin() && c->HasBandFmax() && c->HasAverages(); });
    ASSERT_NE(cell, nullptr);
    QString failure;
    // The values first, stored with OK.
    ASSERT_TRUE(OpenCellDialog(cell, [&](CDataCellDlg* dialog) {
        if (!ShowParamsTab(dialog)) {
            failure = QStringLiteral("no parameters tab");
        } else {
            for (const Field& field : fields) {
                QLineEdit* edit = OpenRowEditor(dialog, field.title);
                if (!edit) {
                    failure = QStringLiteral("no editor for ") + field.title;
                    break;
                }
                Retype(edit, field.value);
                QTest::keyClick(edit, Qt::Key_Return);
                Settle();
            }
        }
        ModalAnswerer answer;
        ClickButtonOf(dialog, g_strCommon.OK);
        Settle();
    }));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    for (const Field& field : fields)
        ASSERT_EQ(field.stored(*cell), field.expected) << field.title.toStdString();

    struct Seen
    {
        QStringList boxes;
        QString shown;
    };
    std::vector<Seen> seen;
    ASSERT_TRUE(OpenCellDialog(cell, [&](CDataCellDlg* dialog) {
        ShowParamsTab(dialog);
        for (const Field& field : fields) {
            QLineEdit* edit = OpenRowEditor(dialog, field.title);
            if (!edit) {
                failure = QStringLiteral("no editor for ") + field.title;
                break;
            }
            Retype(edit, QStringLiteral("abc"));
            BoxAnswerer answer(seen.empty() ? program.Frame() : nullptr, QStringLiteral("cell_fmin_refused"));
            QTest::keyClick(edit, Qt::Key_Return);
            Settle();
            seen.push_back({answer.answered, RowText(dialog, field.title)});
            if (seen.size() == 1)
                Pictures(program.Frame(), QStringLiteral("cell_fmin_kept"));
        }
        ModalAnswerer answer;
        ClickButtonOf(dialog, g_strCommon.OK);
        Settle();
    }));
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    ASSERT_EQ(seen.size(), std::size(fields));
    const std::unique_ptr<CDataCell> stored = StoredCopy(cell);
    ASSERT_TRUE(stored);
    for (size_t i = 0; i < seen.size(); ++i) {
        const Field& field = fields[i];
        SCOPED_TRACE(field.title.toStdString());
        EXPECT_EQ(seen[i].boxes.join(QStringLiteral(" | ")).toStdString(),
                  QStringLiteral("%1: Not a valid value 'abc' in property '%2'.")
                      .arg(g_strCommon.Error, field.title)
                      .toStdString())
            << "refused once, by name";
        EXPECT_EQ(seen[i].shown, field.value) << "the row keeps its value";
        EXPECT_EQ(field.stored(*cell), field.expected);
        EXPECT_EQ(field.stored(*stored), field.expected) << "stored";
    }
}

// The static limits page's tool, its last value label.
CPositionEdit* FirstLimitLabel(CDataCellDlg* dialog)
{
    CellStatAbsLimitsMulti* page = dialog->StatLimitsPage();
    if (!page)
        return nullptr;
    for (QTabBar* bar : dialog->findChildren<QTabBar*>())
        if (bar->isVisible())
            ClickTabOf(bar, g_strLimitsPack.AbsLimits);
    Settle();
    CLimitsTool2* tool = page->Tool();
    return tool && !tool->ValueLabels().empty() ? tool->ValueLabels().back() : nullptr;
}

// A changed limit value, by a double click on its label in the "Edit limit
// value" dialog: an empty text and Return say why nothing happens; a number
// is taken, and OK while the database is locked stores nothing: the dialog
// stays, the cell keeps the limits the file holds.
TEST_F(RealRefusedSaves, ALimitValueThatIsNotStoredAndAnEmptyLimitValue)
{
    CDataCell* cell = FindCell([](CDataCell* c) {
        const LimPackVect* packs = c->Limits.IfMade() ? c->Limits.get() : nullptr;
        return c->IsStatic() && c->HasData() && packs && packs->limVect.GetCount() > 0;
    });
    if (!cell)
        cell = FindCell([](CDataCell* c) { return c->IsStatic() && c->Limits && c->Limits->limVect.GetCount() > 0; });
    ASSERT_NE(cell, nullptr) << "the sample has a static cell with limits";
    const std::optional<QString> limitsBefore = StoredCellText(cell, "Limits");
    const QString memoryBefore = cell->Limits->ToText();
    std::vector<std::pair<I_DB_TreeItem*, int>> states; // the cell and its branches: their alarm states
    for (I_DB_TreeItem* item = cell; item; item = item->GetParent())
        states.emplace_back(item, item->GetSeverityId());

    ASSERT_TRUE(program.ClickTreeItem(cell));
    HeldWriteLock lock;
    ASSERT_TRUE(lock.Take(cell->GetDb()));
    QString failure;
    QStringList emptyBoxes;
    bool emptyKeptOpen = false;
    QStringList boxes;
    bool stayed = false;
    ASSERT_TRUE(OpenCellDialog(cell, [&](CDataCellDlg* dialog) {
        QPointer<CDataCellDlg> alive(dialog);
        CPositionEdit* label = FirstLimitLabel(dialog);
        if (!label) {
            failure = QStringLiteral("no limit value label");
            ClickButtonOf(dialog, g_strCommon.Cancel);
            return;
        }
        // The value dialog: first emptied and Return, then a number.
        bool valueDriven = false;
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* value = qobject_cast<OneParamDlg*>(QApplication::activeModalWidget());
            if (!value || valueDriven)
                return;
            valueDriven = true;
            QTimer::singleShot(0, value, [&, value] {
                QPointer<OneParamDlg> open(value);
                Retype(value->Edit(), QString());
                {
                    BoxAnswerer answer(program.Frame(), QStringLiteral("limit_value_empty"));
                    QTest::keyClick(value->Edit(), Qt::Key_Return);
                    Settle();
                    emptyBoxes = answer.answered;
                    emptyKeptOpen = open && open->isVisible();
                }
                if (!open)
                    return;
                // Above the values the cell has: their alarm states change.
                Retype(open->Edit(), QStringLiteral("1000"));
                QTest::keyClick(open->Edit(), Qt::Key_Return);
            });
        });
        poll.start();
        Activate(dialog);
        QTest::mouseDClick(label, Qt::LeftButton, {}, label->rect().center());
        WaitUntil([&] { return valueDriven && QApplication::activeModalWidget() == alive.data(); }, 20000);
        poll.stop();
        if (!alive)
            return;
        {
            BoxAnswerer answer;
            ClickButtonOf(dialog, g_strCommon.OK);
            Settle();
            boxes = answer.answered;
        }
        if (!alive)
            return;
        stayed = alive->isVisible();
        ClickButtonOf(alive, g_strCommon.Cancel);
    }));
    lock.Release();
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    EXPECT_EQ(emptyBoxes, QStringList{g_strCommon.Warning + QStringLiteral(": ") + EmptyLimitValueText()})
        << "an empty value says why";
    EXPECT_TRUE(emptyKeptOpen);
    EXPECT_TRUE(stayed) << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes.join(QLatin1Char('|')).contains(QStringLiteral("database is locked")))
        << boxes.join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(cell->Limits->ToText(), memoryBefore) << "the cell keeps the stored limits";
    for (const auto& [item, severity] : states)
        EXPECT_EQ(item->GetSeverityId(), severity) << "the tree keeps its alarm states: " << item->GetName().toStdString();
    EXPECT_EQ(StoredCellText(cell, "Limits"), limitsBefore);
}

// The routes pane on the Route tab.
CRouteList* ShownRouteList(RealProgram& program)
{
    ClickTabOf(program.Ribbon()->findChild<QTabBar*>(), QStringLiteral("Route"));
    Settle();
    CRouteWnd* pane = program.DbWindow()->GetRouteWindow();
    return pane && pane->GetList()->isVisible() ? pane->GetList() : nullptr;
}

testing::AssertionResult ClickRouteLine(CRouteList* list, const RouteItem* line)
{
    const int row = list->FindItemIndex(line);
    if (row < 0)
        return testing::AssertionFailure() << "the route has no row";
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 30, rect.center().y()));
    Settle();
    return testing::AssertionSuccess();
}

// The route list's rows of a route: its own and those under it, as names.
QStringList RouteRows(CRouteList* list, const CRoute* route)
{
    QStringList rows;
    for (const auto& line : list->Rules().Lines())
        if (line->Route == route)
            rows << (line->Object ? line->Object->GetName() : route->GetName());
    return rows;
}

// A rename and a new route while the database is locked: the database's box
// says why, the list shows the route under its stored name and no new route.
TEST_F(RealRefusedSaves, RouteCommandsThatAreNotStoredLeaveTheListAsStored)
{
    CRouteList* list = ShownRouteList(program);
    ASSERT_NE(list, nullptr);
    I_Db* db = list->GetDb();
    ASSERT_FALSE(db->Routes.empty()) << "the sample has routes";
    CRoute* route = db->Routes.front().Get();
    const QString before = route->GetName();
    const std::vector<int32_t> cellsBefore = route->CellIds;
    const QStringList rowsBefore = RouteRows(list, route);
    const size_t routesBefore = db->Routes.size();
    ASSERT_TRUE(ClickRouteLine(list, list->Rules().RouteLine(route)));

    HeldWriteLock lock;
    ASSERT_TRUE(lock.Take(db));
    // The name typed and Return; the boxes come once the dialog has ended.
    const auto nameDialog = [&](const QString& name) {
        return [&, name](CRouteName* dialog) {
            Retype(dialog->Edit(), name);
            QTest::keyClick(dialog->Edit(), Qt::Key_Return);
        };
    };
    QStringList renameBoxes;
    {
        BoxAnswerer answer;
        ASSERT_TRUE(DriveDialog<CRouteName>([&] { ASSERT_TRUE(program.ClickRibbonButton(DbNavCmd::RouteRename)); },
                                            nameDialog(QStringLiteral("Renamed route"))));
        Settle();
        renameBoxes = answer.answered;
    }
    QStringList newBoxes;
    {
        BoxAnswerer answer;
        ASSERT_TRUE(DriveDialog<CRouteName>([&] { ASSERT_TRUE(program.ClickRibbonButton(DbNavCmd::RouteNew)); },
                                            nameDialog(QStringLiteral("Route while locked"))));
        Settle();
        newBoxes = answer.answered;
    }
    lock.Release();

    EXPECT_FALSE(renameBoxes.isEmpty()) << "the rename says why";
    EXPECT_FALSE(newBoxes.isEmpty()) << "the new route says why";
    EXPECT_EQ(route->GetName(), before);
    EXPECT_EQ(route->CellIds, cellsBefore);
    EXPECT_EQ(RouteRows(list, route), rowsBefore) << "the list shows the route as stored";
    EXPECT_EQ(db->Routes.size(), routesBefore);
    for (const auto& line : list->Rules().Lines())
        EXPECT_NE(line->Route ? line->Route->GetName() : QString(), QStringLiteral("Route while locked"));
    OwnConnection own(dynamic_cast<CSqliteDb*>(db)->GetFilePath());
    EXPECT_EQ(own.Text(QStringLiteral("SELECT Name FROM Tbl_Routes WHERE ID = %1").arg(route->ID)), before);
    EXPECT_EQ(own.RouteCells(route->ID), cellsBefore);
    EXPECT_FALSE(own.Text(QStringLiteral("SELECT Name FROM Tbl_Routes WHERE Name = 'Route while locked'")));
}

// The same rename twice on a connection that may only read (the library's
// query-only mode: every change is refused as on a read-only file). The
// database says "readonly" once per connection; the second refusal it does
// not say again, so the route list says that the route was not stored.
// Each rename gives one box, and the list keeps the stored name.
TEST_F(RealRefusedSaves, ARouteRefusedAgainWithoutTheDatabasesWordSaysItItself)
{
    CRouteList* list = ShownRouteList(program);
    ASSERT_NE(list, nullptr);
    I_Db* db = list->GetDb();
    ASSERT_FALSE(db->Routes.empty());
    CRoute* route = db->Routes.front().Get();
    const QString before = route->GetName();
    ASSERT_TRUE(ClickRouteLine(list, list->Rules().RouteLine(route)));
    auto* sqlite = dynamic_cast<CSqliteDb*>(db);
    ASSERT_NE(sqlite, nullptr);
    ASSERT_TRUE(sqlite->Execute(QStringLiteral("PRAGMA query_only = 1;")));
    std::vector<QStringList> boxes;
    for (const QString& name : {QStringLiteral("First try"), QStringLiteral("Second try")}) {
        BoxAnswerer answer(program.Frame(), boxes.empty() ? QString() : QStringLiteral("route_not_stored"));
        ASSERT_TRUE(DriveDialog<CRouteName>([&] { ASSERT_TRUE(program.ClickRibbonButton(DbNavCmd::RouteRename)); },
                                            [&](CRouteName* dialog) {
                                                Retype(dialog->Edit(), name);
                                                QTest::keyClick(dialog->Edit(), Qt::Key_Return);
                                            }));
        Settle();
        boxes.push_back(answer.answered);
        EXPECT_EQ(route->GetName(), before);
        EXPECT_EQ(RouteRows(list, route).value(0), before);
    }
    ASSERT_TRUE(sqlite->Execute(QStringLiteral("PRAGMA query_only = 0;")));
    ASSERT_EQ(boxes.size(), 2u);
    ASSERT_EQ(boxes[0].size(), 1) << boxes[0].join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes[0][0].contains(QStringLiteral("readonly"))) << boxes[0][0].toStdString();
    EXPECT_EQ(boxes[1],
              QStringList{g_strCommon.Error + QStringLiteral(": The route \"%1\" was not stored: the database did not "
                                                             "take the change. The list shows the route as it is stored.")
                                                  .arg(QStringLiteral("Second try"))});
    OwnConnection own(sqlite->GetFilePath());
    EXPECT_EQ(own.Text(QStringLiteral("SELECT Name FROM Tbl_Routes WHERE ID = %1").arg(route->ID)), before);
}

// A route renamed while the server of an online database is stopped: the
// database says why, the list keeps the stored name, and the server holds it
// once it is back.
TEST(RealRefusedServerSaves, ARouteRenamedWhileTheServerIsStoppedKeepsItsStoredName)
{
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString name = QStringLiteral("Refused plant %1").arg(::getpid());
    {
        BoxAnswerer boxes;
        ASSERT_TRUE(DriveDialog<QDialog>(
            [&] {
                realprogram::MenuPicker server({QStringLiteral("Online [MySQL]")});
                server.Arm();
                ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kNew));
            },
            [&](QDialog* dialog) {
                QTest::keyClick(FillServerDialog(dialog, name, QString::fromLatin1(dbtest::kTestPassword)),
                                Qt::Key_Return);
            }));
        ASSERT_TRUE(boxes.answered.isEmpty()) << boxes.answered.join(" | ").toStdString();
    }
    CDBChild* window = nullptr;
    for (CDBChild* each : program.Frame()->findChildren<CDBChild*>())
        if (each->GetDb() && each->GetDb()->GetName() == name)
            window = each;
    ASSERT_NE(window, nullptr);
    ClickTabOf(program.Ribbon()->findChild<QTabBar*>(), QStringLiteral("Route"));
    Settle();
    CRouteList* list = window->GetRouteWindow() ? window->GetRouteWindow()->GetList() : nullptr;
    ASSERT_NE(list, nullptr);
    const auto rename = [&](int command, const QString& to) {
        BoxAnswerer boxes(program.Frame(), command == DbNavCmd::RouteRename ? QStringLiteral("route_server_stopped")
                                                                            : QString());
        EXPECT_TRUE(DriveDialog<CRouteName>([&] { ASSERT_TRUE(program.ClickRibbonButton(command)); },
                                            [&](CRouteName* dialog) {
                                                Retype(dialog->Edit(), to);
                                                QTest::keyClick(dialog->Edit(), Qt::Key_Return);
                                            },
                                            20000));
        Settle();
        return boxes.answered;
    };
    const QStringList made = rename(DbNavCmd::RouteNew, QStringLiteral("Server route"));
    ASSERT_TRUE(made.isEmpty()) << made.join(" | ").toStdString();
    I_Db* db = list->GetDb();
    ASSERT_EQ(db->Routes.size(), 1u);
    CRoute* route = db->Routes.front().Get();
    ASSERT_TRUE(ClickRouteLine(list, list->Rules().RouteLine(route)));

    ASSERT_TRUE(dbtest::SharedMariaDb().Stop());
    // The loss is found on the next read of the window (its tree's row clicked),
    // and said once.
    {
        BoxAnswerer answer;
        CDBTree* tree = window->GetTree();
        const QRect rect = tree->visualRect(tree->model()->index(0, 0));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
        WaitUntil([&] { return !answer.answered.isEmpty(); }, 10000);
        Settle();
    }
    ClickTabOf(program.Ribbon()->findChild<QTabBar*>(), QStringLiteral("Route"));
    Settle();
    ASSERT_TRUE(ClickRouteLine(list, list->Rules().RouteLine(route)));
    const QStringList boxes = rename(DbNavCmd::RouteRename, QStringLiteral("Renamed without server"));
    ASSERT_TRUE(dbtest::SharedMariaDb().Start()) << dbtest::SharedMariaDb().Error().toStdString();
    EXPECT_FALSE(boxes.isEmpty()) << "the reason is said";
    EXPECT_FALSE(boxes.join(QLatin1Char('|')).contains(QStringLiteral("was not stored")))
        << "no box of the list's own on top of the database's: " << boxes.join(" | ").toStdString();
    EXPECT_EQ(route->GetName(), QStringLiteral("Server route"));
    EXPECT_EQ(RouteRows(list, route), QStringList{QStringLiteral("Server route")});
    QString stored;
    ASSERT_TRUE(dbtest::SharedMariaDb().Sql(QStringLiteral("SELECT Name FROM `%1`.Tbl_Routes;").arg(name), &stored));
    EXPECT_EQ(stored, QStringLiteral("Server route"));
    dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
}

} // namespace
