// Tree saves that the database refuses, walked on the real program: the
// sample's file kept locked by another connection until the program's busy
// wait runs out, and the private MariaDB server stopped under an open online
// database. The database's own box says why, once; nothing is shown as stored
// that is not (the item dialog comes back with what was typed, the tree and
// the data list show what the database holds), and an operation on several
// items says how far it got.
#include "LockedFile.h"
#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "ServerDatabaseDialog.h"

#include "core/db_server/MariaDbServer.h"

#include "app/MainFrameCommands.h"
#include "app/RibbonLayout.h"
#include "app/controls/DragFormats.h"
#include "common/DataPaths.h"
#include "db/SqliteDb.h"
#include "dbwindow/DbCommands.h"
#include "dbwindow/LBDataList.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "tree/CopyMoveDlg.h"
#include "tree/TreeTexts.h"
#include "tree/itemdlg/TreeDlg.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>

#include <unistd.h>

namespace {

using realprogram::BoxTexts;
using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::PictureOverFrame;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::StampedErrorTexts;
using realprogram::TypeInto;
using realprogram::WaitUntil;

bool IsTreeDlg(QWidget* modal) { return qobject_cast<CTreeDlg*>(modal) != nullptr; }
bool IsCopyMoveDlg(QWidget* modal) { return qobject_cast<CCopyMoveDtCellDlg*>(modal) != nullptr; }

void ClickOk(QWidget* dialog)
{
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    QPushButton* ok = buttons ? buttons->button(QDialogButtonBox::Ok) : nullptr;
    if (ok)
        QTest::mouseClick(ok, Qt::LeftButton);
    else
        QTest::keyClick(dialog, Qt::Key_Return);
}

// A click on the check box's square.
void ClickBox(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
}

CBranch* AsBranch(I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    return dbItem && dbItem->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(dbItem) : nullptr;
}

CDataCell* AsCell(I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    return dbItem && dbItem->GetItemClass() == kItemClassCell ? static_cast<CDataCell*>(dbItem) : nullptr;
}

// The rows of the tree items as "class id|name|parent id|sort id", in the
// order of their ids: the tree in memory, which the rows show.
QStringList TreeContent(RealProgram& program)
{
    std::map<int, QString> rows;
    for (I_TreeItem* item : program.AllTreeItems()) {
        auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
        if (!dbItem || !dbItem->GetParent())
            continue;
        rows[dbItem->ID * 2 + (AsCell(item) ? 1 : 0)] = QStringLiteral("%1 %2|%3|%4|%5")
                                                            .arg(AsCell(item) ? QLatin1String("cell")
                                                                              : QLatin1String("branch"))
                                                            .arg(dbItem->ID)
                                                            .arg(dbItem->GetName())
                                                            .arg(dbItem->GetParent()->ID)
                                                            .arg(dbItem->GetSortId());
    }
    QStringList list;
    for (const auto& [key, row] : rows)
        list << row;
    std::sort(list.begin(), list.end());
    return list;
}

// The other connection to the program's file (LockedFile.h), which also reads
// what the file holds.
class FileReader : public realprogram::OtherConnection
{
public:
    // Tbl_Tree and Tbl_Cell as TreeContent gives them (the root left out).
    QStringList Content()
    {
        QStringList list;
        for (const char* table : {"Tbl_Tree", "Tbl_Cell"}) {
            std::int32_t id = 0;
            std::int32_t parent = 0;
            std::int32_t sortId = 0;
            QString name;
            const bool cells = QLatin1String(table) == QLatin1String("Tbl_Cell");
            m_db.SelectEach(QStringLiteral("SELECT ID, Name, Parent, SortId FROM %1 ORDER BY ID;").arg(table),
                            {id, name, parent, sortId}, [&] {
                                if (cells || parent > 0)
                                    list << QStringLiteral("%1 %2|%3|%4|%5")
                                                .arg(cells ? QLatin1String("cell") : QLatin1String("branch"))
                                                .arg(id)
                                                .arg(name)
                                                .arg(parent)
                                                .arg(sortId);
                            });
        }
        std::sort(list.begin(), list.end());
        return list;
    }
};

class RealTreeRefused : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start());
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
        // The preview stores the view of the cell it leaves: a write of its
        // own, on every click of a row, that these walks leave aside.
        QAction* preview = program.Ribbon()->FindAction(CMainFrameCommands::kPreview);
        ASSERT_NE(preview, nullptr);
        if (preview->isChecked()) {
            // Its check box on the ribbon tab that holds it.
            QCheckBox* box = nullptr;
            QTabBar* bar = program.Ribbon()->findChild<QTabBar*>();
            for (int i = 0; !box && bar && i < bar->count(); ++i) {
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                QApplication::processEvents();
                for (QCheckBox* shown : program.Ribbon()->findChildren<QCheckBox*>())
                    if (shown->isVisible() && shown->isChecked() &&
                        realprogram::PlainText(shown->text()) == realprogram::PlainText(preview->text()))
                        box = shown;
            }
            ASSERT_NE(box, nullptr);
            ClickBox(box);
            QApplication::processEvents();
        }
        ASSERT_FALSE(preview->isChecked());
        ASSERT_TRUE(other.Open(program.DbWindow()->GetDb()));
    }

    // The first branch of the type with children, whose parent has at least
    // `siblings` children of that type.
    CBranch* FirstBranch(int type, int nth = 0) const
    {
        for (I_TreeItem* item : program.AllTreeItems()) {
            CBranch* branch = AsBranch(item);
            if (!branch || branch->Type != type || !branch->GetParent() || branch->GetChildCount() == 0)
                continue;
            if (nth-- == 0)
                return branch;
        }
        return nullptr;
    }
    CDataCell* FirstCell(I_TreeItem* under, int nth = 0) const
    {
        for (unsigned i = 0; under && i < under->GetChildCount(); ++i)
            if (CDataCell* cell = AsCell(under->GetChild(i)); cell && nth-- == 0)
                return cell;
        return nullptr;
    }

    // A click on the item's row with the keys held.
    testing::AssertionResult ClickRow(const I_TreeItem* item, Qt::KeyboardModifiers keys = {})
    {
        if (!keys)
            return program.ClickTreeItem(item);
        CDBTree* tree = program.Tree();
        const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(item), 0));
        if (!rect.isValid())
            return testing::AssertionFailure() << "the item has no row";
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, keys, QPoint(rect.left() + 40, rect.center().y()));
        QApplication::processEvents();
        return testing::AssertionSuccess();
    }

    // The rows picked as a user picks several: the first clicked alone, the
    // others with Ctrl held.
    testing::AssertionResult ClickRows(std::initializer_list<const I_TreeItem*> items)
    {
        Qt::KeyboardModifiers keys = {};
        for (const I_TreeItem* item : items) {
            if (auto clicked = ClickRow(item, keys); !clicked)
                return clicked;
            keys = Qt::ControlModifier;
        }
        return testing::AssertionSuccess();
    }

    // The rows picked, then the command on the ribbon.
    testing::AssertionResult OnRows(std::initializer_list<const I_TreeItem*> items, int id)
    {
        if (auto clicked = ClickRows(items); !clicked)
            return clicked;
        return Command(id);
    }

    testing::AssertionResult Command(int id)
    {
        QAction* action = program.Ribbon()->FindAction(id);
        if (!action || !WaitUntil([&] { return action->isEnabled(); }))
            return testing::AssertionFailure() << "command " << id << " is not enabled";
        return program.ClickRibbonButton(id);
    }

    // The selected items dropped on the lower half of the target's row, as
    // the platform delivers a drag of the tree's rows.
    void DropOn(const std::vector<I_DB_TreeItem*>& items, I_TreeItem* target)
    {
        CDBTree* tree = program.Tree();
        QWidget* viewport = tree->viewport();
        const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(target), 0));
        const QPoint to(rect.left() + 40, rect.bottom() - 2);
        std::vector<I_DB_TreeItem*> dragged = items;
        TreeLBPayload payload;
        payload.source = DragHandles::Add(tree);
        payload.items = DragHandles::Add(&dragged);
        payload.count = int(dragged.size());
        CDragMimeData data(DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB)),
                           EncodePayload(payload));
        QDragEnterEvent enter(to, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &enter);
        QDragMoveEvent move(to, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &move);
        QDropEvent drop(QPointF(to), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(viewport, &drop);
        DragHandles::Remove(payload.items);
        DragHandles::Remove(payload.source);
    }

    RealProgram program;
    FileReader other;
};

// With PVX_RENDER_DIR set: the frame and its modal windows as
// name_<frame width>.png. No events are handled meanwhile: the steps that
// answer the windows must not see them again.
void PicturesOverFrame(QWidget* frame, const QString& name)
{
    PictureOverFrame(frame, QStringLiteral("%1_%2").arg(name).arg(frame->width()));
}

// Each save of the tree with the file locked by another connection: what the
// database holds stays as it was, the tree shows just that, the reasons are
// the database's boxes (one per refused write) and of several items a warning
// says how many got through.
TEST_F(RealTreeRefused, SavesTheLockedFileRefusesAreNotShownAsDone)
{
    CBranch* point = FirstBranch(kBranchMeasPoint1D);
    ASSERT_NE(point, nullptr);
    CBranch* machine = AsBranch(point->GetParent());
    CBranch* otherMachine = nullptr;
    for (int nth = 0; !otherMachine || otherMachine == machine; ++nth) {
        otherMachine = FirstBranch(kBranchMachine, nth);
        ASSERT_NE(otherMachine, nullptr);
    }
    ASSERT_NE(machine, nullptr);
    ASSERT_NE(otherMachine, nullptr);
    ASSERT_NE(point, nullptr);
    I_DB_TreeItem* pointParent = point->GetParent();
    CBranch* secondPoint = nullptr;
    for (unsigned i = 0; i < pointParent->GetChildCount() && !secondPoint; ++i)
        if (CBranch* b = AsBranch(pointParent->GetChild(i)); b && b != point && b->IsMeasPoint())
            secondPoint = b;
    ASSERT_NE(secondPoint, nullptr);
    CDataCell* cell = FirstCell(point);
    CDataCell* otherCell = FirstCell(secondPoint);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(otherCell, nullptr);
    const QString pointName = point->GetName();

    QString shownName;
    struct Case
    {
        const char* what;
        std::function<testing::AssertionResult()> input;
        std::vector<ModalSteps::Step> steps;
        // The warning of how far it got, when several items were asked for.
        QString warning;
    };
    const auto typedInto = [&](const QString& name, bool asPoint) -> ModalSteps::Step {
        return {QStringLiteral("the item dialog"), IsTreeDlg, [name, asPoint](QWidget* modal) {
                    auto* dialog = static_cast<CTreeDlg*>(modal);
                    TypeInto(dialog->NameEdit(), name);
                    if (asPoint)
                        ClickBox(dialog->PointBox());
                    ClickOk(dialog);
                }};
    };
    std::vector<SeenBox> boxes;
    const ModalSteps::Step noted{QStringLiteral("the boxes"), IsBox, Note(boxes), true};
    const auto dialogAgain = [&](const char* picture) -> ModalSteps::Step {
        return {QStringLiteral("the item dialog again"), IsTreeDlg, [&, picture](QWidget* modal) {
                    shownName = static_cast<CTreeDlg*>(modal)->NameEdit()->text();
                    if (picture)
                        PicturesOverFrame(program.Frame(), QString::fromLatin1(picture));
                    QTest::keyClick(modal, Qt::Key_Escape);
                }};
    };
    const ModalSteps::Step copyMoveOk{QStringLiteral("the copy and move dialog"), IsCopyMoveDlg, ClickOk};
    const ModalSteps::Step moveOk{QStringLiteral("the copy and move dialog, Move chosen"), IsCopyMoveDlg,
                                  [](QWidget* dialog) {
                                      for (QRadioButton* radio : dialog->findChildren<QRadioButton*>())
                                          if (radio->isEnabled() && realprogram::PlainText(radio->text()) ==
                                                                        realprogram::PlainText(g_strTreeCopy.CopyMove_move))
                                              QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
                                      ClickOk(dialog);
                                  }};
    const auto warningSeen = [&](const char* picture) -> ModalSteps::Step {
        return {QStringLiteral("the warning"),
                [](QWidget* modal) {
                    auto* box = qobject_cast<QMessageBox*>(modal);
                    return box && box->icon() == QMessageBox::Warning;
                },
                [&, picture](QWidget* modal) {
                    PicturesOverFrame(program.Frame(), QString::fromLatin1(picture));
                    Note(boxes)(modal);
                }};
    };
    const ModalSteps::Step errorBoxes{QStringLiteral("the database's boxes"),
                                      [](QWidget* modal) {
                                          auto* box = qobject_cast<QMessageBox*>(modal);
                                          return box && box->icon() == QMessageBox::Critical;
                                      },
                                      Note(boxes), true};
    const Case cases[] = {
        {"add of a point",
         [&] { return OnRows({machine}, DbCmd::AddBranch); },
         {typedInto(QStringLiteral("Refused point"), true), noted, dialogAgain("tree_refused_add")},
         {}},
        {"rename",
         [&] { return OnRows({point}, DbCmd::Properties); },
         {typedInto(QStringLiteral("Refused name"), false), noted, dialogAgain("tree_refused_rename")},
         {}},
        {"rename of two points",
         [&] { return OnRows({point, secondPoint}, DbCmd::Properties); },
         {typedInto(QStringLiteral("Refused name"), false), errorBoxes, warningSeen("tree_refused_rename_two"),
          dialogAgain(nullptr)},
         QStringLiteral("0 of 2 items were saved; the database did not store the others.")},
        {"delete of a point",
         [&] { return OnRows({point}, DbCmd::Delete); },
         {noted},
         {}},
        {"delete of two points",
         [&] { return OnRows({point, secondPoint}, DbCmd::Delete); },
         {{QStringLiteral("the question"), IsBox, Note(boxes)}, errorBoxes, warningSeen("tree_refused_delete")},
         QStringLiteral("0 of 2 items were deleted; the database kept the others.")},
        {"paste of a cell",
         [&] {
             if (auto copied = OnRows({otherCell}, DbCmd::Copy); !copied)
                 return copied;
             return OnRows({point}, DbCmd::Paste);
         },
         {copyMoveOk, noted},
         {}},
        {"paste of two cells",
         [&] {
             if (auto copied = OnRows({otherCell, cell}, DbCmd::Copy); !copied)
                 return copied;
             return OnRows({point}, DbCmd::Paste);
         },
         {copyMoveOk, errorBoxes, warningSeen("tree_refused_paste")},
         QStringLiteral("0 of 2 items were copied; the database did not store the others.")},
        {"drag of a point onto another machine",
         [&] {
             if (auto clicked = ClickRows({point}); !clicked)
                 return clicked;
             DropOn({point}, otherMachine);
             return testing::AssertionSuccess();
         },
         {moveOk, noted},
         {}},
        {"drag of two points onto another machine",
         [&] {
             if (auto clicked = ClickRows({point, secondPoint}); !clicked)
                 return clicked;
             DropOn({point, secondPoint}, otherMachine);
             return testing::AssertionSuccess();
         },
         {moveOk, errorBoxes, warningSeen("tree_refused_drag")},
         QStringLiteral("0 of 2 items were moved; the others stay where they were.")}
    };

    const QStringList stored = other.Content();
    ASSERT_FALSE(stored.isEmpty());
    ASSERT_EQ(TreeContent(program), stored) << "the tree shows the file before the lock";
    // Nothing is stored, so the walk can be taken again on the larger screen.
    for (const QSize frame : {QSize(1366, 768), QSize(1920, 1080)})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(frame.width());
        program.Frame()->resize(frame);
        QApplication::processEvents();
        boxes.clear();
        shownName.clear();
        // The data list of a cell whose point the case works on.
        ASSERT_TRUE(ClickRow(cell));
        CLBDataList* list = program.DbWindow()->GetDataList();
        ASSERT_TRUE(WaitUntil([&] { return list->GetCell() == cell; }));
        const size_t listRows = list->GetRows().size();

        ASSERT_TRUE(other.Lock());
        {
            ModalSteps steps(c.steps);
            ASSERT_TRUE(c.input());
            ASSERT_TRUE(WaitUntil([&] { return steps.Finished() && !QApplication::activeModalWidget(); }, 60000))
                << "waiting for " << steps.Waiting().toStdString() << "; seen " << BoxTexts(boxes).join(" | ").toStdString();
            QApplication::processEvents();
            EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        }
        EXPECT_EQ(other.Content(), stored) << "the file is unchanged";
        ASSERT_TRUE(other.Unlock());

        // The reasons: the database's own error boxes, the first naming the
        // busy file; then, of several items, the warning of how far it got.
        std::vector<SeenBox> errors;
        QStringList warnings;
        for (const SeenBox& box : boxes) {
            if (box.icon == QMessageBox::Critical)
                errors.push_back(box);
            else if (box.icon == QMessageBox::Warning)
                warnings << box.text;
        }
        const QStringList reasons = StampedErrorTexts(errors);
        ASSERT_FALSE(reasons.isEmpty()) << "no word of the refusal";
        EXPECT_TRUE(reasons.filter(QStringLiteral("database is locked")).size() == 1) << reasons.join(" | ").toStdString();
        EXPECT_LE(reasons.size(), 2) << "one refused write: " << reasons.join(" | ").toStdString();
        EXPECT_EQ(warnings, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});

        // What the tree holds is what the file holds.
        EXPECT_EQ(TreeContent(program), stored);
        EXPECT_EQ(point->GetName(), pointName);
        if (std::string(c.what) == "add of a point") {
            EXPECT_EQ(shownName, QStringLiteral("Refused point")) << "the dialog came back with what was typed";
        } else if (std::string(c.what).rfind("rename", 0) == 0) {
            EXPECT_EQ(shownName, QStringLiteral("Refused name")) << "the dialog came back with what was typed";
        }
        // Every item whose parent is open has its row, under that parent.
        for (I_TreeItem* item : program.AllTreeItems()) {
            if (item->GetParent() && item->GetParent()->IsExpanded() && item->IsVisible()) {
                EXPECT_GE(program.Tree()->FindItemIndex(item), 0) << item->GetName().toStdString();
            }
        }
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
        ASSERT_GE(program.Tree()->FindItemIndex(point), 0);
        EXPECT_EQ(program.Tree()->model()->index(program.Tree()->FindItemIndex(point), 0).data().toString(),
                  pointName);
        // The data list shows the cell as before.
        ASSERT_TRUE(ClickRow(cell));
        ASSERT_TRUE(WaitUntil([&] { return list->GetCell() == cell; }));
        EXPECT_EQ(list->GetRows().size(), listRows);
    }
}

// The online database on the private MariaDB server, its server stopped: an
// added point and a rename give the driver's word and the database's, the
// item dialog comes back with what was typed, and the tree shows what the
// server holds once it is back.
TEST(RealTreeRefusedServer, AddAndRenameWithTheServerStoppedAreNotShownAsDone)
{
    ASSERT_TRUE(dbtest::SharedMariaDb().Ok()) << dbtest::SharedMariaDb().Error().toStdString();
    RealProgram program;
    ASSERT_TRUE(program.Start());
    const QString name = QStringLiteral("Refusing plant %1").arg(::getpid());
    {
        ModalSteps steps({
            {QStringLiteral("the server database dialog"), IsServerDialog,
             [&](QWidget* dialog) {
                 QTest::keyClick(FillServerDialog(dialog, name, QString::fromLatin1(dbtest::kTestPassword)),
                                 Qt::Key_Return);
             }},
        });
        realprogram::MenuPicker server({QStringLiteral("Online [MySQL]")});
        server.Arm();
        ASSERT_TRUE(program.ClickRibbonButton(CMainFrameCommands::kNew));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished(); }, 30000));
        QApplication::processEvents();
        ASSERT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    CDBChild* window = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        for (CDBChild* open : program.Frame()->findChildren<CDBChild*>())
            if (open->GetDb() && open->GetDb()->GetName() == name)
                window = open;
        return window != nullptr;
    }, 30000));
    CDBTree* tree = window->GetTree();
    I_TreeItem* root = tree->GetItemAt(0);
    ASSERT_NE(root, nullptr);
    const auto clickRow = [&](const I_TreeItem* item) {
        const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(item), 0));
        ASSERT_TRUE(rect.isValid());
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.left() + 40, rect.center().y()));
        QApplication::processEvents();
    };
    const auto serverNames = [&] {
        QString out;
        dbtest::SharedMariaDb().Sql(QStringLiteral("SELECT Name FROM `%1`.Tbl_Tree ORDER BY ID;").arg(name), &out);
        return out.split(QLatin1Char('\n'));
    };

    // A plant stored while the server runs.
    {
        ModalSteps steps({{QStringLiteral("the item dialog"), IsTreeDlg, [](QWidget* modal) {
                               TypeInto(static_cast<CTreeDlg*>(modal)->NameEdit(), QStringLiteral("Plant A"));
                               ClickOk(modal);
                           }}});
        ASSERT_NO_FATAL_FAILURE(clickRow(root));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::AddBranch));
        ASSERT_TRUE(WaitUntil([&] { return steps.Finished() && !QApplication::activeModalWidget(); }, 30000));
        EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
    }
    ASSERT_EQ(root->GetChildCount(), 1u);
    I_TreeItem* plant = root->GetChild(0);
    const QStringList before = serverNames();
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before[1], QStringLiteral("Plant A"));

    ASSERT_TRUE(dbtest::SharedMariaDb().Stop());
    struct Case
    {
        const char* what;
        int command;
        QString typed;
        bool asPoint;
        QString refusal; // the database layer's own word for the refused write
    };
    const Case cases[] = {
        {"add of a point", DbCmd::AddBranch, QStringLiteral("Point A"), true,
         QStringLiteral("Failed to insert branch!")},
        {"rename", DbCmd::Properties, QStringLiteral("Plant B"), false,
         QStringLiteral("Error while saving tree item!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<SeenBox> boxes;
        QString shownName;
        {
            ModalSteps steps({
                {QStringLiteral("the boxes of the lost server"), IsBox, Note(boxes), false, true},
                {QStringLiteral("the item dialog"), IsTreeDlg,
                 [&](QWidget* modal) {
                     auto* dialog = static_cast<CTreeDlg*>(modal);
                     TypeInto(dialog->NameEdit(), c.typed);
                     if (c.asPoint)
                         ClickBox(dialog->PointBox());
                     ClickOk(dialog);
                 }},
                {QStringLiteral("the boxes of the refused write"), IsBox, Note(boxes), true},
                {QStringLiteral("the item dialog again"), IsTreeDlg,
                 [&](QWidget* modal) {
                     shownName = static_cast<CTreeDlg*>(modal)->NameEdit()->text();
                     QTest::keyClick(modal, Qt::Key_Escape);
                 }},
            });
            ASSERT_NO_FATAL_FAILURE(clickRow(plant));
            ASSERT_TRUE(program.ClickRibbonButton(c.command));
            ASSERT_TRUE(WaitUntil([&] { return steps.Finished() && !QApplication::activeModalWidget(); }, 60000))
                << "waiting for " << steps.Waiting().toStdString() << "; seen "
                << BoxTexts(boxes).join(" | ").toStdString();
            QApplication::processEvents();
            EXPECT_TRUE(steps.unexpected.isEmpty()) << steps.unexpected.join(" | ").toStdString();
        }
        // The database layer's stamped texts, and the unstamped box of a failed
        // connection as it stands.
        QStringList texts;
        for (const SeenBox& box : boxes) {
            const QRegularExpressionMatch stamped = realprogram::kStamped.match(box.text);
            texts << (stamped.hasMatch() ? stamped.captured(1) : box.text);
        }
        // Each of the user's two steps (the dialog's reads, its OK) tries once to
        // connect again and says in words why that failed.
        EXPECT_LE(texts.filter(QStringLiteral("Connecting failed...")).size(), 2) << texts.join(" | ").toStdString();
        EXPECT_EQ(texts.count(c.refusal), 1) << texts.join(" | ").toStdString();
        EXPECT_EQ(shownName, c.typed) << "the dialog came back with what was typed";
        EXPECT_EQ(plant->GetName(), QStringLiteral("Plant A"));
        EXPECT_EQ(plant->GetChildCount(), 0u) << "no point shown that was not stored";
        EXPECT_EQ(root->GetChildCount(), 1u);
        ASSERT_GE(tree->FindItemIndex(plant), 0);
        EXPECT_EQ(tree->model()->index(tree->FindItemIndex(plant), 0).data().toString(), QStringLiteral("Plant A"));
    }
    ASSERT_TRUE(dbtest::SharedMariaDb().Start()) << dbtest::SharedMariaDb().Error().toStdString();
    EXPECT_EQ(serverNames(), before) << "the server holds what the tree shows";
    dbtest::SharedMariaDb().Sql(QStringLiteral("DROP DATABASE IF EXISTS `%1`;").arg(name));
}

} // namespace
