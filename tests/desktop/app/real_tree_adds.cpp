#include "TabClicks.h"
#include "RealProgramKit.h"

#include "dbwindow/DbCommands.h"
#include "app/controls/MyTabCtrl.h"
#include "app/controls/PropLB.h"
#include "celldlg/DataCellDlg.h"
#include "common/NumberText.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeDlgPages.h"
#include "tree/itemdlg/TreeSensorsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTableWidget>

#include <algorithm>

// What a user meets when adding to the plant tree and editing tree items,
// walked on the real program: new items appear in the open tree at once, the
// Add Data Cell button opens its kinds wherever it is clicked, the speed page
// refuses a gear ratio no branch can hold, and a new point of an online
// database offers its online rows before it was ever saved.

namespace {

using realprogram::RealProgram;

// Plays steps against the modal dialogs that open while it lives. A step is
// offered the active modal widget on every tick until it says it is done; what
// it does that may open another modal dialog it posts, so that the new
// dialog's own loop runs outside the tick. Message boxes no step waits for are
// answered with their default button, their texts kept.
class ModalSteps
{
public:
    using Step = std::function<bool(QWidget* modal)>;
    explicit ModalSteps(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    bool Done() const { return m_next >= m_steps.size(); }
    QStringList messages;

    // The text of the box in front, answered with its default button.
    static bool AnswerBox(QWidget* modal, QStringList& texts)
    {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box)
            return false;
        texts << box->text();
        QTimer::singleShot(0, box, [box] { QTest::keyClick(box, Qt::Key_Return); });
        return true;
    }

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || QApplication::activePopupWidget() || !modal->isVisible())
            return;
        if (m_answered.contains(modal))
            return;
        if (!Done() && m_steps[m_next](modal)) {
            ++m_next;
            m_idle = 0;
            return;
        }
        if (qobject_cast<QMessageBox*>(modal) && AnswerBox(modal, messages)) {
            m_answered << modal;
            return;
        }
        // A dialog no step can go on with is closed, so that a failing test
        // ends instead of waiting in the dialog's loop.
        if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && ++m_idle > 200) {
            messages << QStringLiteral("left open: ") + dialog->windowTitle();
            m_idle = 0;
            QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
        }
    }

    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_idle = 0;
    QList<QPointer<QWidget>> m_answered;
    QTimer m_timer;
};

// A click on the push button of that text in the dialog, posted.
bool ClickButton(QWidget* dialog, const QString& text)
{
    for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
        if (button->isVisible() && button->isEnabled() && realprogram::PlainText(button->text()) == text) {
            QPointer<QPushButton> target(button);
            QTimer::singleShot(0, button, [target] {
                if (target)
                    QTest::mouseClick(target, Qt::LeftButton);
            });
            return true;
        }
    }
    return false;
}

// A click on the check box's square.
void ClickBox(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect square = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    QTest::mouseClick(box, Qt::LeftButton, {}, square.center());
}

// A click on the dialog's tab of that caption.
bool ClickTab(CTreeDlg* dialog, const QString& caption) { return ClickTabOf(dialog->Tabs()->TabBar(), caption); }

CBranch* AsBranch(I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    return dbItem && dbItem->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(dbItem) : nullptr;
}

std::vector<I_TreeItem*> Children(I_TreeItem* item)
{
    std::vector<I_TreeItem*> children;
    for (unsigned i = 0; item && i < item->GetChildCount(); ++i)
        children.push_back(item->GetChild(i));
    return children;
}

// The child the parent has now and did not have before.
I_TreeItem* NewChild(I_TreeItem* parent, const std::vector<I_TreeItem*>& before)
{
    for (I_TreeItem* child : Children(parent))
        if (std::find(before.begin(), before.end(), child) == before.end())
            return child;
    return nullptr;
}

class RealTreeAdds : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(program.Start(QSize(1366, 768)));
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::ExpandAll));
    }

    // The first branch of the type that has children, so is open after Expand
    // All (folders: a plant, right under the root).
    CBranch* FirstBranch(int type) const
    {
        for (I_TreeItem* item : program.AllTreeItems()) {
            CBranch* branch = AsBranch(item);
            if (!branch || branch->Type != type || !branch->GetParent() || branch->GetChildCount() == 0)
                continue;
            if (type == kBranchPlain && branch->GetParent()->GetParent())
                continue;
            return branch;
        }
        return nullptr;
    }

    // A real right click on the item's row, with the keys to the menu entry.
    testing::AssertionResult RowMenu(I_TreeItem* item, const QStringList& path)
    {
        if (testing::AssertionResult clicked = program.ClickTreeItem(item); !clicked)
            return clicked;
        CDBTree* tree = program.Tree();
        const QRect rect = tree->visualRect(tree->model()->index(tree->FindItemIndex(item), 0));
        return program.ContextMenu(tree->viewport(), path, QPoint(rect.left() + 40, rect.center().y()));
    }

    // The sample made an online database with one unit, "Pump unit" {U-7}.
    static void MakeOnline(I_Db* db)
    {
        ASSERT_NE(db, nullptr);
        ASSERT_TRUE(db->SetOnlineDb(1));
        int id = -1;
        ASSERT_TRUE(db->SaveOnlineUnit(id, QStringLiteral("<OnlineStruct><GUID>{U-7}</GUID>\n<Name>Pump unit</Name>\n"
                                                          "<NetId>10.0.0.7</NetId>\n<Type>1</Type>\n</OnlineStruct>\n")));
        ASSERT_TRUE(db->GetOnlineUnits()->Load());
    }

    RealProgram program;
};

// The new-item dialog of the tree: a name typed, the kind's box clicked, OK.
ModalSteps::Step NewBranchDialog(const QString& name, int type)
{
    return [name, type](QWidget* modal) {
        auto* dialog = qobject_cast<CTreeDlg*>(modal);
        if (!dialog)
            return false;
        QTest::keyClicks(dialog->NameEdit(), name);
        if (type == kBranchMachine)
            ClickBox(dialog->MachineBox());
        else if (type == kBranchMeasPoint1D)
            ClickBox(dialog->PointBox());
        return ClickButton(dialog, QStringLiteral("OK"));
    };
}

// The new-cell dialog: a name typed, OK.
ModalSteps::Step NewCellDialog(const QString& name)
{
    return [name](QWidget* modal) {
        auto* dialog = qobject_cast<CDataCellDlg*>(modal);
        if (!dialog)
            return false;
        QTest::keyClicks(dialog->NameEdit(), name);
        return ClickButton(dialog, QStringLiteral("OK"));
    };
}

// Every add command that links a new item shows the item's row under its open
// parent at once: no collapse and expand of the parent is needed.
TEST_F(RealTreeAdds, ANewItemHasItsRowUnderItsOpenParentAtOnce)
{
    struct Case
    {
        const char* what;
        int parentType;
        bool ribbon;       // else the row's context menu
        QStringList entry; // the menu path (context menu) or the add-cell drop-down entry
        int newType;       // of a new branch, -1 for a new cell
    };
    const Case cases[] = {
        {"plant", -1, false, {"Add Item"}, kBranchPlain},
        {"machine", kBranchPlain, false, {"Add Item"}, kBranchMachine},
        {"point", kBranchMachine, true, {}, kBranchMeasPoint1D},
        {"wideband cell from the menu", kBranchMeasPoint1D, false, {"Add Data Cell", "Wideband"}, -1},
        {"spectrum cell from the ribbon", kBranchMeasPoint1D, true, {"Spectrum"}, -1},
        {"speed cell under a machine", kBranchMachine, true, {"Speed"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        I_TreeItem* parent = c.parentType < 0 ? program.Tree()->GetItemAt(0) : FirstBranch(c.parentType);
        ASSERT_NE(parent, nullptr);
        ASSERT_TRUE(parent->IsExpanded());
        const std::vector<I_TreeItem*> before = Children(parent);
        const QString name = QStringLiteral("New %1").arg(QString::fromLatin1(c.what));
        ModalSteps steps({c.newType < 0 ? NewCellDialog(name) : NewBranchDialog(name, c.newType)});
        if (!c.ribbon) {
            ASSERT_TRUE(RowMenu(parent, c.entry));
        } else if (c.newType < 0) {
            ASSERT_TRUE(program.ClickTreeItem(parent));
            // The ribbon takes the new caret's commands at its next update.
            QAction* addCell = program.Ribbon()->FindRoleAction(RibbonRole::AddCell);
            ASSERT_TRUE(realprogram::WaitUntil([&] { return addCell->isEnabled(); }));
            ASSERT_TRUE(program.PickRibbonDropDown(RibbonRole::AddCell, c.entry.front()));
        } else {
            ASSERT_TRUE(program.ClickTreeItem(parent));
            QAction* add = program.Ribbon()->FindAction(DbCmd::AddBranch);
            ASSERT_TRUE(realprogram::WaitUntil([&] { return add->isEnabled(); }));
            ASSERT_TRUE(program.ClickRibbonButton(DbCmd::AddBranch));
        }
        ASSERT_TRUE(realprogram::WaitUntil([&] { return steps.Done() && !QApplication::activeModalWidget(); }))
            << steps.messages.join(" / ").toStdString();
        EXPECT_TRUE(steps.messages.isEmpty()) << steps.messages.join(" / ").toStdString();
        I_TreeItem* added = NewChild(parent, before);
        ASSERT_NE(added, nullptr) << "nothing was added";
        auto* dbItem = dynamic_cast<I_DB_TreeItem*>(added);
        ASSERT_NE(dbItem, nullptr);
        EXPECT_GT(dbItem->ID, 0) << "stored";
        EXPECT_TRUE(parent->IsExpanded());
        EXPECT_GE(program.Tree()->FindItemIndex(added), 0) << "the new item has no row";
        EXPECT_EQ(added->GetName(), name);
        if (CBranch* branch = AsBranch(added)) {
            EXPECT_EQ(branch->Type, c.newType);
        }
        // Its row takes clicks like every other.
        EXPECT_TRUE(program.ClickTreeItem(added));
    }

    // A cell copied from another point and pasted onto an open one.
    SCOPED_TRACE("pasted copy");
    CBranch* point = FirstBranch(kBranchMeasPoint1D);
    CDataCell* source = nullptr;
    for (I_TreeItem* item : program.AllTreeItems()) {
        auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
        if (!source && dbItem && dbItem->GetItemClass() == kItemClassCell && item->GetParent() != point)
            source = static_cast<CDataCell*>(dbItem);
    }
    ASSERT_NE(source, nullptr);
    const auto click = [&](int id) {
        QAction* action = program.Ribbon()->FindAction(id);
        ASSERT_TRUE(realprogram::WaitUntil([&] { return action->isEnabled(); })) << id;
        ASSERT_TRUE(program.ClickRibbonButton(id));
    };
    ASSERT_TRUE(program.ClickTreeItem(source));
    ASSERT_NO_FATAL_FAILURE(click(DbCmd::Copy));
    ASSERT_TRUE(program.ClickTreeItem(point));
    const std::vector<I_TreeItem*> before = Children(point);
    ModalSteps steps({[](QWidget* modal) {
        return !qobject_cast<QMessageBox*>(modal) && ClickButton(modal, QStringLiteral("OK"));
    }});
    ASSERT_NO_FATAL_FAILURE(click(DbCmd::Paste));
    ASSERT_TRUE(realprogram::WaitUntil([&] { return steps.Done() && !QApplication::activeModalWidget(); }))
        << steps.messages.join(" / ").toStdString();
    I_TreeItem* pasted = nullptr;
    ASSERT_TRUE(realprogram::WaitUntil([&] { return (pasted = NewChild(point, before)) != nullptr; }))
        << steps.messages.join(" / ").toStdString();
    EXPECT_EQ(pasted->GetName(), source->GetName());
    EXPECT_GE(program.Tree()->FindItemIndex(pasted), 0) << "the pasted copy has no row";
}

// The main part of the Add Data Cell button opens the kinds, as its arrow does.
TEST_F(RealTreeAdds, AClickOnTheAddDataCellButtonOpensItsKinds)
{
    ASSERT_TRUE(program.ClickTreeItem(FirstBranch(kBranchMeasPoint1D)));
    realprogram::MenuPicker picker({QStringLiteral("\x01none\x01")});
    picker.Arm();
    ASSERT_TRUE(program.ClickRibbonButton(DbCmd::AddCellMenu));
    ASSERT_TRUE(realprogram::WaitUntil([&] { return picker.Finished(); }, 5000)) << "no menu opened";
    ASSERT_FALSE(picker.shown.empty());
    const QStringList kinds = picker.shown.front();
    for (const char* kind : {"Templates", "Wideband", "Spectrum", "Speed", "Phase Shift"})
        EXPECT_TRUE(kinds.contains(QString::fromLatin1(kind))) << kind << " in " << kinds.join(", ").toStdString();
}

// A gear ratio that no real can hold, typed into the speed page, is refused
// with the page's message and never reaches the branch.
TEST_F(RealTreeAdds, AGearRatioThatIsNoFiniteNumberIsRefused)
{
    CBranch* machine = FirstBranch(kBranchMachine);
    ASSERT_NE(machine, nullptr);
    const double gear = machine->Speed_Factor;
    for (const char* typed : {"1e400", "inf", "nan", "-1e400"}) {
        SCOPED_TRACE(typed);
        ASSERT_TRUE(program.ClickTreeItem(machine));
        QStringList shownAfter;
        ModalSteps steps({
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<CTreeDlg*>(modal);
                if (!dialog || !ClickTab(dialog, QStringLiteral("Speed")))
                    return false;
                CPropLB* list = dialog->SpeedPage()->List();
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(1, 1).center());
                auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
                if (!edit)
                    return false;
                QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(edit, QString::fromLatin1(typed));
                QPointer<QLineEdit> target(edit);
                QTimer::singleShot(0, edit, [target] {
                    if (target)
                        QTest::keyClick(target, Qt::Key_Return);
                });
                return true;
            },
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<CTreeDlg*>(modal);
                if (!dialog)
                    return false;
                shownAfter << dialog->SpeedPage()->List()->RowAt(1)->cells[0]->Text();
                return ClickButton(dialog, QStringLiteral("OK"));
            },
        });
        ASSERT_TRUE(program.ClickRibbonButton(DbCmd::Properties));
        ASSERT_TRUE(realprogram::WaitUntil([&] { return steps.Done() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(steps.messages.join(" / ").toStdString(),
                  QStringLiteral("Not a valid value '%1' in property 'Gear Ratio'.").arg(typed).toStdString());
        EXPECT_EQ(shownAfter.join(" / ").toStdString(), FormatNumber(gear, 10).toStdString())
            << "the cell shows the old ratio again";
        EXPECT_EQ(machine->Speed_Factor, gear);
        machine->Speed_Factor = -1.0;
        ASSERT_TRUE(machine->GetDb()->RereadTreeItem(machine));
        EXPECT_EQ(machine->Speed_Factor, gear) << "stored";
    }
}

// A point added to an online database shows the online-unit and online-channel
// rows on its 1D page in the dialog that makes it, and stores the unit chosen there.
TEST_F(RealTreeAdds, ANewPointOfAnOnlineDatabaseOffersItsOnlineRows)
{
    I_Db* db = program.DbWindow()->GetDb();
    ASSERT_NO_FATAL_FAILURE(MakeOnline(db));

    CBranch* machine = FirstBranch(kBranchMachine);
    ASSERT_NE(machine, nullptr);
    const std::vector<I_TreeItem*> before = Children(machine);
    QStringList rows;
    QStringList units;
    QStringList channels;
    // The page's grid and the drop-down in a row's first value column.
    const auto grid = [](CTreeDlg* dialog) { return dialog->SensorPage(1)->findChild<QTableWidget*>(); };
    const auto combo = [](QTableWidget* table, const QString& row) -> QComboBox* {
        for (int r = 0; table && r < table->rowCount(); ++r)
            if (table->item(r, 0) && table->item(r, 0)->text() == row)
                return qobject_cast<QComboBox*>(table->cellWidget(r, 1));
        return nullptr;
    };
    const auto texts = [](QComboBox* box) {
        QStringList items;
        for (int i = 0; box && i < box->count(); ++i)
            items << box->itemText(i);
        return items;
    };
    // The next entry of a closed drop-down list, chosen by a key.
    const auto next = [](QComboBox* box) {
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
    };
    ModalSteps steps({
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<CTreeDlg*>(modal);
            if (!dialog)
                return false;
            QTest::keyClicks(dialog->NameEdit(), QStringLiteral("Bearing NDE"));
            ClickBox(dialog->PointBox());
            if (!ClickTab(dialog, QStringLiteral("1D")))
                return false;
            // A sensor typed on the page ("< User >"), so that its rows take input.
            QComboBox* sensor = combo(grid(dialog), QStringLiteral("Sensor"));
            if (!sensor)
                return false;
            next(sensor);
            return true;
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<CTreeDlg*>(modal);
            QTableWidget* table = dialog ? grid(dialog) : nullptr;
            if (!table || !combo(table, QStringLiteral("Type")))
                return false;
            for (int r = 0; r < table->rowCount(); ++r)
                rows << (table->item(r, 0) ? table->item(r, 0)->text() : QString());
            channels = texts(combo(table, QStringLiteral("Channel")));
            if (QComboBox* unit = combo(table, QStringLiteral("Online Unit"))) {
                units = texts(unit);
                next(unit);
            }
            return true;
        },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<CTreeDlg*>(modal);
            return dialog && ClickButton(dialog, QStringLiteral("OK"));
        },
    });
    ASSERT_TRUE(RowMenu(machine, {QStringLiteral("Add Item")}));
    ASSERT_TRUE(realprogram::WaitUntil([&] { return steps.Done() && !QApplication::activeModalWidget(); }))
        << steps.messages.join(" / ").toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Online Unit"))) << rows.join(", ").toStdString();
    EXPECT_TRUE(rows.contains(QStringLiteral("Online chanell (On/Off)"))) << rows.join(", ").toStdString();
    EXPECT_EQ(units.join(", ").toStdString(), "< None >, Pump unit");
    EXPECT_EQ(channels.size(), 4) << "no unit yet when the rows were read";

    CBranch* point = AsBranch(NewChild(machine, before));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->Type, kBranchMeasPoint1D);
    EXPECT_EQ(point->GetOnlineInstrumentGuid(), QStringLiteral("{U-7}"));
    ASSERT_TRUE(db->RereadTreeItem(point));
    EXPECT_EQ(point->GetOnlineInstrumentGuid(), QStringLiteral("{U-7}")) << "stored";
    EXPECT_EQ(point->GetEnableInOnline(), 1);
}

} // namespace
