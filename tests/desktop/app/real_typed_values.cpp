// What a user types into the number fields of the real program, and into the
// forced change of the initial password: every field refuses text, an empty
// field, numbers no type holds, a negative where none means anything and a
// comma that groups thousands in the user's format ("2,5" here), each with a
// message naming the field, and stores nothing. Walked through input on the
// real main frame; the tests read widgets, the plant and the stored files.
#include "ModalSteps.h"
#include "RealProgramKit.h"
#include "TypingSteps.h"
#include "TabClicks.h"

#include "app/MainFrameCommands.h"
#include "app/controls/InPlaceEditors.h"
#include "app/controls/MyTabCtrl.h"
#include "app/controls/PropLB.h"
#include "app/controls/PropertyGrid.h"
#include "app/controls/PropertyItems.h"
#include "app/settingsdlg/GlobalSettingsDlg.h"
#include "app/settingsdlg/SettingsPageSet.h"
#include "celldlg/DataCellDlg.h"
#include "celldlg/DataCellParams.h"
#include "common/Units.h"
#include "dbwindow/DbCommands.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/SensorRec.h"
#include "model/dbinterface/CellItemRec.h"
#include "model/dbinterface/I_Db.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrGlobalSettings.h"
#include "settings/UserAccounts.h"
#include "settings/UserGlobalSettings.h"
#include "support/PinnedLocale.h"
#include "tree/itemdlg/TreeDlg.h"
#include "tree/itemdlg/TreeDlgPages.h"
#include "tree/itemdlg/TreeSensorsDlg.h"
#include "tree/libraries/SensorDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <optional>
#include <string>

namespace {

using realprogram::IsBox;
using realprogram::ModalSteps;
using realprogram::Note;
using realprogram::PictureOverFrame;
using realprogram::RealProgram;
using realprogram::SeenBox;
using realprogram::WaitUntil;

// What no number field takes. A field adds what else means nothing there.
const QStringList kNoNumbers = {QStringLiteral("abc"), QString(),          QStringLiteral("1e400"),
                                QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("2,5")};

QString NotValid(const QString& typed, const QString& field)
{
    return QStringLiteral("Not a valid value '%1' in property '%2'.").arg(typed, field);
}

using realprogram::Activate;
using realprogram::FocusedEdit;
using realprogram::Retype;
using realprogram::ClickButtonOf;

CBranch* AsBranch(I_TreeItem* item)
{
    auto* dbItem = dynamic_cast<I_DB_TreeItem*>(item);
    return dbItem && dbItem->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(dbItem) : nullptr;
}

// Answers the modal windows of a walk, one step per window in order, as
// ModalSteps does, with one difference: a field's refusal may come a moment
// after the input (the field reads its text from a queued call), so while a
// step waits, the window the step before it acted on is left alone. Any other
// window is recorded and closed with Escape.
class FieldWalk
{
public:
    explicit FieldWalk(std::vector<ModalSteps::Step> steps) : m_steps(std::move(steps))
    {
        m_timer.setInterval(30);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
        m_timer.start();
    }
    bool Finished() const { return m_next == m_steps.size(); }
    bool Stalled() const { return m_stalled; }
    QString Waiting() const { return Finished() ? QStringLiteral("none") : m_steps[m_next].what; }
    QStringList unexpected;

private:
    void Tick()
    {
        QWidget* modal = QApplication::activeModalWidget();
        // After a stall every window still open is closed, innermost first.
        if (m_stalled && !m_acting && modal) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            return;
        }
        if (m_acting || !modal || QApplication::activePopupWidget() || !modal->isVisible() || Finished())
            return;
        if (m_steps[m_next].expects(modal)) {
            m_acting = true;
            m_last = modal;
            // The input may open a window whose loop runs inside it: from a
            // call of its own, so that this timer answers that window too.
            QTimer::singleShot(0, &m_timer, [this, act = m_steps[m_next].act, target = QPointer<QWidget>(modal)] {
                m_acting = false;
                if (target)
                    act(target);
            });
            ++m_next;
            m_idleTicks = 0;
            return;
        }
        if (modal == m_last) {
            // The input before found nothing to act on or brought no answer:
            // the window would wait for good, so it is closed and the walk ends.
            if (++m_idleTicks < kStallTicks)
                return;
            m_stalled = true;
            unexpected << QStringLiteral("%1 never came").arg(Waiting());
            m_next = m_steps.size();
            return;
        }
        m_idleTicks = 0;
        QString what = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            what += QStringLiteral(": ") + box->text();
        unexpected << QStringLiteral("%1 (waiting for %2)").arg(what, Waiting());
        QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
    }

    static constexpr int kStallTicks = 1000;
    std::vector<ModalSteps::Step> m_steps;
    size_t m_next = 0;
    int m_idleTicks = 0;
    bool m_stalled = false;
    bool m_acting = false;
    QPointer<QWidget> m_last;
    QTimer m_timer;
};

class RealTypedValues : public testing::TestWithParam<QSize>
{
protected:
    void SetUp() override
    {
        // A point as decimal mark and a comma between groups of thousands,
        // whatever the machine's locale.
        locale.emplace(QStringLiteral("."), QStringLiteral(","));
        ASSERT_TRUE(program->Start(GetParam()));
        realprogram::ModalAnswerer answer;
        ASSERT_TRUE(program->ClickRibbonButton(DbCmd::ExpandAll));
    }
    void TearDown() override
    {
        program.reset();
        locale.reset();
    }

    QString Size() const { return QStringLiteral("%1x%2").arg(GetParam().width()).arg(GetParam().height()); }

    I_TreeItem* Item(const QString& name, const QString& parent = QString()) const
    {
        for (I_TreeItem* item : program->AllTreeItems())
            if (item->GetName() == name && (parent.isEmpty() || (item->GetParent() && item->GetParent()->GetName() == parent)))
                return item;
        return nullptr;
    }

    // Walks the steps from the command's input on; false when a step was
    // never reached or a window came that no step expects.
    testing::AssertionResult Walk(std::vector<ModalSteps::Step> steps, const std::function<void()>& start)
    {
        FieldWalk walk(std::move(steps));
        start();
        if (!WaitUntil([&] { return walk.Finished() && !QApplication::activeModalWidget(); }, 60000))
            return testing::AssertionFailure() << "waiting for " << walk.Waiting().toStdString() << "; unexpected: "
                                               << walk.unexpected.join(" | ").toStdString();
        if (!walk.unexpected.isEmpty())
            return testing::AssertionFailure() << "unexpected: " << walk.unexpected.join(" | ").toStdString();
        return testing::AssertionSuccess();
    }

    // The refusal box, kept; the first one of a field also as a picture.
    ModalSteps::Step Refusal(std::vector<SeenBox>& boxes, const QString& picture)
    {
        return {QStringLiteral("the refusal"), IsBox, [this, &boxes, picture](QWidget* box) {
                    if (boxes.empty())
                        PictureOverFrame(program->Frame(), picture + QLatin1Char('_') + Size());
                    Note(boxes)(box);
                }};
    }

    static void ExpectBoxes(const std::vector<SeenBox>& boxes, const QStringList& texts, const QString& title,
                            QMessageBox::Icon icon)
    {
        ASSERT_EQ(int(boxes.size()), texts.size());
        for (size_t i = 0; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].text.toStdString(), texts[int(i)].toStdString());
            EXPECT_EQ(boxes[i].title, title);
            EXPECT_EQ(boxes[i].icon, icon);
        }
    }

    std::optional<PinnedLocale> locale;
    std::optional<RealProgram> program{std::in_place};
};

// The speed page of a machine: the default speed and the gear ratio refuse
// what is no speed or ratio, naming their row; the machine keeps its values.
TEST_P(RealTypedValues, ASpeedAndAGearRatioAreNumbersOfTheirMeaning)
{
    CBranch* machine = nullptr;
    for (I_TreeItem* item : program->AllTreeItems())
        if (CBranch* branch = AsBranch(item); !machine && branch && branch->Type == kBranchMachine)
            machine = branch;
    ASSERT_NE(machine, nullptr);
    const double speed = machine->Speed_Hz;
    const double gear = machine->Speed_Factor;
    UnitDesc unit;
    GetDefaultSpeedUnit(unit);
    const QString speedRow = QStringLiteral("Default Speed [%1]").arg(GetUnitText(unit));
    ASSERT_TRUE(program->ClickTreeItem(machine));
    const QStringList typed = kNoNumbers + QStringList{QStringLiteral("-100")};
    const auto isTreeDialog = [](QWidget* modal) { return qobject_cast<CTreeDlg*>(modal) != nullptr; };
    std::vector<SeenBox> boxes;
    QStringList expected;
    QStringList shownAfter;
    QStringList shownBefore;
    std::vector<ModalSteps::Step> steps;
    for (int row : {0, 1}) {
        for (const QString& text : typed) {
            steps.push_back({QStringLiteral("row %1: %2").arg(row).arg(text), isTreeDialog,
                             [row, text, &shownBefore](QWidget* modal) {
                                 auto* dialog = static_cast<CTreeDlg*>(modal);
                                 if (!ClickTabOf(dialog->Tabs()->TabBar(), QStringLiteral("Speed")))
                                     return;
                                 CPropLB* list = dialog->SpeedPage()->List();
                                 shownBefore << list->RowAt(row)->cells[0]->Text();
                                 Activate(modal);
                                 QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->CellRect(row, 1).center());
                                 QLineEdit* edit = FocusedEdit();
                                 if (!edit)
                                     return;
                                 Retype(edit, text);
                                 QTest::keyClick(edit, Qt::Key_Return);
                             }});
            steps.push_back(Refusal(boxes, row == 0 ? QStringLiteral("speed_refused") : QStringLiteral("gear_refused")));
            steps.push_back({QStringLiteral("the shown value"), isTreeDialog, [row, &shownAfter](QWidget* modal) {
                                 shownAfter << static_cast<CTreeDlg*>(modal)->SpeedPage()->List()->RowAt(row)->cells[0]->Text();
                             }});
            expected << NotValid(text, row == 0 ? speedRow : QStringLiteral("Gear Ratio"));
        }
    }
    steps.push_back({QStringLiteral("OK"), isTreeDialog, [](QWidget* dialog) { ClickButtonOf(dialog, g_strCommon.OK); }});
    ASSERT_TRUE(Walk(steps, [&] { ASSERT_TRUE(program->ClickRibbonButton(DbCmd::Properties)); }));
    ExpectBoxes(boxes, expected, g_strCommon.Error, QMessageBox::Critical);
    EXPECT_EQ(shownAfter, shownBefore) << "each cell shows its value again";
    EXPECT_EQ(machine->Speed_Hz, speed);
    EXPECT_EQ(machine->Speed_Factor, gear);
    machine->Speed_Hz = -1.0;
    machine->Speed_Factor = -1.0;
    ASSERT_TRUE(machine->GetDb()->RereadTreeItem(machine));
    EXPECT_EQ(machine->Speed_Hz, speed) << "stored";
    EXPECT_EQ(machine->Speed_Factor, gear) << "stored";
}

// The sensitivity of a point's own sensor: above 0 and within the float the
// analyser takes, or refused by the row's name; the placement keeps its own.
TEST_P(RealTypedValues, APointsSensitivityIsAboveZero)
{
    CBranch* point = AsBranch(Item(QStringLiteral("Journal bearing")));
    ASSERT_NE(point, nullptr);
    ASSERT_EQ(point->Type, kBranchMeasPoint2D);
    ASSERT_TRUE(program->ClickTreeItem(point));
    const QStringList typed = kNoNumbers + QStringList{QStringLiteral("-100"), QStringLiteral("0"), QStringLiteral("1e300")};
    const auto isTreeDialog = [](QWidget* modal) { return qobject_cast<CTreeDlg*>(modal) != nullptr; };
    // The sensitivity's edit of the first column, and the row's name.
    const auto sensitivity = [](CTreeDlg* dialog, QString* name) -> QLineEdit* {
        auto* table = dialog->SensorPage(2)->findChild<QTableWidget*>();
        for (int r = 0; table && r < table->rowCount(); ++r) {
            if (table->item(r, 0) && table->item(r, 0)->text().startsWith(QStringLiteral("Sensitivity"))) {
                if (name)
                    *name = table->item(r, 0)->text();
                return qobject_cast<QLineEdit*>(table->cellWidget(r, 1));
            }
        }
        return nullptr;
    };
    std::vector<SeenBox> boxes;
    QString rowName;
    std::vector<ModalSteps::Step> steps;
    for (const QString& text : typed) {
        steps.push_back({QStringLiteral("Sensitivity ") + text, isTreeDialog, [text, sensitivity, &rowName](QWidget* modal) {
                             auto* dialog = static_cast<CTreeDlg*>(modal);
                             if (!ClickTabOf(dialog->Tabs()->TabBar(), QStringLiteral("2D")))
                                 return;
                             QLineEdit* edit = sensitivity(dialog, &rowName);
                             if (!edit)
                                 return;
                             Retype(edit, text);
                             QTest::keyClick(edit, Qt::Key_Return);
                         }});
        steps.push_back(Refusal(boxes, QStringLiteral("sensitivity_refused")));
    }
    steps.push_back({QStringLiteral("OK"), isTreeDialog, [](QWidget* dialog) { ClickButtonOf(dialog, g_strCommon.OK); }});
    TreeSensorSet before;
    ASSERT_TRUE(point->GetDb()->ReadTreeSensors(point, before));
    ASSERT_TRUE(Walk(steps, [&] { ASSERT_TRUE(program->ClickRibbonButton(DbCmd::Properties)); }));
    ASSERT_TRUE(rowName.startsWith(QStringLiteral("Sensitivity [")));
    QStringList expected;
    for (const QString& text : typed)
        expected << NotValid(text, rowName);
    ExpectBoxes(boxes, expected, g_strCommon.Error, QMessageBox::Critical);
    TreeSensorSet after;
    ASSERT_TRUE(point->GetDb()->ReadTreeSensors(point, after));
    for (int pos : {2, 3}) {
        EXPECT_EQ(after.GetPos(pos)->Sensor.K, before.GetPos(pos)->Sensor.K) << "stored, placement " << pos;
        EXPECT_EQ(point->Sensors.GetPos(pos)->Sensor.K, before.GetPos(pos)->Sensor.K) << "placement " << pos;
    }
}

// A new sensor of the library: its sensitivity is above 0, or OK refuses by
// the field's name and the library gets no sensor.
TEST_P(RealTypedValues, ANewSensorsSensitivityIsAboveZero)
{
    I_Db* db = program->DbWindow()->GetDb();
    ASSERT_TRUE(db->ReadSensors());
    const std::vector<SensorRec> sensors = db->SensorCache;
    const QStringList typed = kNoNumbers + QStringList{QStringLiteral("-5"), QStringLiteral("0"), QStringLiteral("1e300")};
    const auto isLibrary = [](QWidget* modal) { return qobject_cast<CSensorDlg*>(modal) != nullptr; };
    const auto isSensor = [](QWidget* modal) { return qobject_cast<CSensorEditDlg*>(modal) != nullptr; };
    std::vector<SeenBox> boxes;
    std::vector<ModalSteps::Step> steps;
    steps.push_back({QStringLiteral("Add"), isLibrary, [](QWidget* dialog) { ClickButtonOf(dialog, g_strSensorDlg.Add); }});
    for (const QString& text : typed) {
        steps.push_back({QStringLiteral("Sensitivity ") + text, isSensor, [text](QWidget* modal) {
                             auto* dialog = static_cast<CSensorEditDlg*>(modal);
                             Retype(dialog->NameEdit(), QStringLiteral("Acc 100"));
                             Retype(dialog->SensitivityEdit(), text);
                             ClickButtonOf(dialog, g_strCommon.OK);
                         }});
        steps.push_back(Refusal(boxes, QStringLiteral("new_sensor_refused")));
    }
    steps.push_back({QStringLiteral("Cancel"), isSensor, [](QWidget* dialog) { ClickButtonOf(dialog, g_strCommon.Cancel); }});
    steps.push_back({QStringLiteral("Close"), isLibrary, [](QWidget* dialog) { ClickButtonOf(dialog, g_strCommon.Close); }});
    ASSERT_TRUE(Walk(steps, [&] { ASSERT_TRUE(program->ClickRibbonButton(DbCmd::Sensors)); }));
    QStringList expected;
    for (const QString& text : typed)
        expected << NotValid(text, QStringLiteral("Sensitivity"));
    ExpectBoxes(boxes, expected, g_strCommon.Error, QMessageBox::Critical);
    ASSERT_TRUE(db->ReadSensors());
    EXPECT_EQ(db->SensorCache.size(), sensors.size()) << "stored";
}

// The waterfall's rows of Tools > Settings: whole numbers within their range,
// or a warning that names the row; OK then stores the values as they were.
TEST_P(RealTypedValues, TheWaterfallSettingsAreWholeNumbersInTheirRange)
{
    const cUserGlobalSettings before = GetUserSettings();
    struct Field
    {
        QString row;
        QString range;
    };
    const Field fields[] = {
        {g_strGlobalSettings.WaterfallAngle, QStringLiteral("0, 90")},
        {g_strGlobalSettings.WatrefallOverlap, QStringLiteral("0, 100")},
        {g_strGlobalSettings.WaterfallMaxSigCnt, QStringLiteral("0, 50000")},
    };
    const QStringList typed = kNoNumbers + QStringList{QStringLiteral("-100")};
    const auto isSettings = [](QWidget* modal) { return qobject_cast<GlobalSettingsDlg*>(modal) != nullptr; };
    std::vector<SeenBox> boxes;
    QStringList expected;
    QStringList shownBefore;
    QStringList shownAfter;
    std::vector<ModalSteps::Step> steps;
    for (const Field& field : fields) {
        for (const QString& text : typed) {
            const auto grid = [](QWidget* modal) {
                auto* dialog = static_cast<GlobalSettingsDlg*>(modal);
                return dialog->GetPageWnd(CSettingsPageSet::AllGraphs)->GetGrid();
            };
            steps.push_back({field.row + QLatin1Char(' ') + text, isSettings, [field, text, grid, &shownBefore](QWidget* modal) {
                                 auto* dialog = static_cast<GlobalSettingsDlg*>(modal);
                                 ClickTabOf(dialog->GetTabs()->tabBar(), CSettingsPageSet::PageLabel(CSettingsPageSet::AllGraphs));
                                 CPropertyGridCtrl* rows = grid(modal);
                                 IPropertyItem* item = rows->FindProperty(field.row);
                                 const int row = rows->IndexOfProperty(item);
                                 if (row < 0)
                                     return;
                                 shownBefore << item->DisplayText();
                                 Activate(modal);
                                 QTest::mouseClick(rows->viewport(), Qt::LeftButton, {}, rows->ValueCell(row).center());
                                 QLineEdit* edit = FocusedEdit();
                                 if (!edit)
                                     return;
                                 Retype(edit, text);
                                 QTest::keyClick(edit, Qt::Key_Return);
                             }});
            steps.push_back(Refusal(boxes, QStringLiteral("settings_refused")));
            steps.push_back({QStringLiteral("the shown value"), isSettings, [field, grid, &shownAfter](QWidget* modal) {
                                 shownAfter << grid(modal)->FindProperty(field.row)->DisplayText();
                             }});
            expected << (text == QStringLiteral("-100")
                             ? QStringLiteral("%1 - Value must be between <%2>").arg(field.row, field.range)
                             : QStringLiteral("%1 - '%2' is not a number!").arg(field.row, text));
        }
    }
    steps.push_back({QStringLiteral("OK"), isSettings,
                     [](QWidget* modal) { QTest::mouseClick(static_cast<GlobalSettingsDlg*>(modal)->GetOkButton(), Qt::LeftButton); }});
    ASSERT_TRUE(Walk(steps, [&] { ASSERT_TRUE(program->ClickRibbonButton(CMainFrameCommands::kSettings)); }));
    ExpectBoxes(boxes, expected, g_strCommon.Warning, QMessageBox::Warning);
    EXPECT_EQ(shownAfter, shownBefore) << "each row shows its value again";
    const cUserGlobalSettings& now = GetUserSettings();
    EXPECT_EQ(now.WaterfallAngle, before.WaterfallAngle);
    EXPECT_EQ(now.WaterfallOverlap, before.WaterfallOverlap);
    EXPECT_EQ(now.WaterfallMaxGraphCnt, before.WaterfallMaxGraphCnt);
    cUserGlobalSettings stored;
    stored.Load();
    EXPECT_EQ(stored.WaterfallAngle, before.WaterfallAngle) << "stored";
    EXPECT_EQ(stored.WaterfallOverlap, before.WaterfallOverlap) << "stored";
    EXPECT_EQ(stored.WaterfallMaxGraphCnt, before.WaterfallMaxGraphCnt) << "stored";
}

// The forced change of the initial password, when accounts are first switched
// on: blanks alone are refused with their reason; the account takes only the
// password typed after them.
TEST_P(RealTypedValues, ABlankNewPasswordIsRefused)
{
    CUserAccounts& store = GetUserAccounts();
    const QString initial = store.GetInstallSettings().initialPassword;
    const QString blanks = QStringLiteral("        ");
    const QString chosen = QStringLiteral("wxyz-9876");
    std::vector<SeenBox> boxes;
    const auto isNewPasswordBox = [](QWidget* modal) {
        return modal->findChild<QLineEdit*>(QStringLiteral("repeatPassword")) != nullptr;
    };
    const auto typeTwice = [](QWidget* modal, const QString& password) {
        Retype(modal->findChild<QLineEdit*>(QStringLiteral("newPassword")), password);
        QLineEdit* again = modal->findChild<QLineEdit*>(QStringLiteral("repeatPassword"));
        Retype(again, password);
        QTest::keyClick(again, Qt::Key_Return);
    };
    ASSERT_TRUE(Walk(
        {
            {QStringLiteral("the accounts dialog"),
             [](QWidget* modal) { return modal->findChild<QCheckBox*>() && modal->findChild<QDialogButtonBox*>(); },
             [](QWidget* dialog) {
                 QCheckBox* on = dialog->findChild<QCheckBox*>();
                 QTest::mouseClick(on, Qt::LeftButton, {}, QPoint(6, on->height() / 2));
                 QTest::mouseClick(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
             }},
            {QStringLiteral("admin's password"), [](QWidget* modal) { return qobject_cast<QInputDialog*>(modal); },
             [&](QWidget* modal) {
                 QLineEdit* edit = modal->findChild<QLineEdit*>();
                 QTest::keyClicks(edit, initial);
                 QTest::keyClick(edit, Qt::Key_Return);
             }},
            {QStringLiteral("eight blanks, twice"), isNewPasswordBox, [&](QWidget* modal) { typeTwice(modal, blanks); }},
            Refusal(boxes, QStringLiteral("blank_password_refused")),
            {QStringLiteral("a password"), isNewPasswordBox, [&](QWidget* modal) { typeTwice(modal, chosen); }},
            {QStringLiteral("the log-in message"), IsBox, Note(boxes)},
        },
        [&] { ASSERT_TRUE(program->ClickRibbonButton(CMainFrameCommands::kManage)); }));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("The password must not be blank."));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(boxes[1].icon, QMessageBox::Information);
    const UserAccount* admin = store.Find(QStringLiteral("admin"));
    ASSERT_NE(admin, nullptr);
    EXPECT_FALSE(store.CheckPassword(*admin, blanks));
    EXPECT_TRUE(store.CheckPassword(*admin, chosen));
}

// A number typed into a row of a cell's Properties page, in the row's own
// editor, with OK clicked while the editor is still open or Return pressed in
// it and then for OK: each OK refuses once, naming the field and what was
// typed (not the text before), the dialog stays open and the cell keeps its
// value; a value it can take is then stored. The length is refused by OK's
// check, the averages as the editor closes: in both, OK goes no further.
TEST_P(RealTypedValues, ACellsRowIsRefusedOncePerOkWhileItsEditorIsOpen)
{
    struct Field
    {
        QString title;
        bool (CDataCell::*has)() const;
        std::function<double(const CDataCell&)> value;
        QString valid;
        double stored;
    };
    const Field fields[] = {
        {g_strCommon.Length_s, &CDataCell::HasLength, [](const CDataCell& c) { return double(c.GetLength()); },
         QStringLiteral("2"), 2.0},
        {g_strCommon.Averages, &CDataCell::HasAverages, [](const CDataCell& c) { return double(c.GetAverages()); },
         QStringLiteral("3"), 3.0},
    };
    for (const Field& field : fields) {
        SCOPED_TRACE(field.title.toStdString());
        CDataCell* cell = nullptr;
        for (CDataCell* candidate : program->OneCellPerKind())
            if (!cell && (candidate->*field.has)())
                cell = candidate;
        ASSERT_NE(cell, nullptr);
        const double before = field.value(*cell);
        ASSERT_NE(before, field.stored);
        ASSERT_TRUE(program->ClickTreeItem(cell));

        struct Try
        {
            QString typed;
            bool byReturn; // Return in the editor, then Return for OK; else a click on OK
        };
        std::vector<Try> tries;
        for (const QString& typed : {QStringLiteral("abc"), QStringLiteral("1e400"), QStringLiteral("-10"),
                                     QStringLiteral("0"), QStringLiteral("2,5")})
            for (bool byReturn : {false, true})
                tries.push_back({typed, byReturn});
        struct Seen
        {
            QStringList boxes;
            bool open = false;
            double value = 0.0;
        };
        std::vector<Seen> seen;
        QString failure;
        bool driven = false;

        // The row's editor opened by a click on its value cell; its edit.
        const auto openEditor = [&field](CDataCellDlg* dialog) -> QLineEdit* {
            CPropertyGridCtrl* grid = dialog->ParamsPage()->Grid();
            for (int row = 0; row < grid->model()->rowCount(); ++row) {
                IPropertyItem* item = grid->PropertyAt(row);
                if (item && item->GetName() == field.title) {
                    Activate(dialog);
                    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->ValueCell(row).center());
                    return FocusedEdit();
                }
            }
            return nullptr;
        };
        const auto drive = [&](CDataCellDlg* dialog) {
            QPointer<CDataCellDlg> alive(dialog);
            QTabBar* tabs = nullptr;
            for (QTabBar* bar : dialog->findChildren<QTabBar*>())
                for (int i = 0; bar->isVisible() && i < bar->count(); ++i)
                    if (bar->tabText(i) == g_strCellDlg.MeasCond)
                        tabs = bar;
            Activate(dialog);
            if (!ClickTabOf(tabs, g_strCellDlg.MeasCond)) {
                failure = QStringLiteral("no measurement conditions tab");
                return;
            }
            const auto ok = [&] {
                return ClickButtonOf(dialog, g_strCommon.OK) || (failure = QStringLiteral("no OK button"), false);
            };
            for (const Try& t : tries) {
                QLineEdit* edit = openEditor(dialog);
                if (!edit) {
                    failure = QStringLiteral("no editor for %1").arg(t.typed);
                    return;
                }
                Retype(edit, t.typed);
                realprogram::ModalAnswerer answer;
                answer.LeaveAlone(dialog).ExpectBox(NotValid(t.typed, field.title));
                if (t.byReturn) {
                    // A row that checks its text as the editor closes says so
                    // now; otherwise a second Return is for OK.
                    QTest::keyClick(edit, Qt::Key_Return);
                    for (int turn = 0; turn < 5; ++turn)
                        QApplication::processEvents();
                    if (answer.answered.isEmpty() && alive && QApplication::activeModalWidget() == alive.data()) {
                        QWidget* focus = QApplication::focusWidget();
                        QTest::keyClick(focus && focus->window() == alive.data() ? focus : alive.data(),
                                        Qt::Key_Return);
                    }
                } else if (!ok()) {
                    return;
                }
                // Whatever the input left queued comes now, while the answerer lives.
                for (int turn = 0; turn < 5; ++turn)
                    QApplication::processEvents();
                seen.push_back({answer.answered, alive && alive->isVisible(), field.value(*cell)});
                if (seen.size() == 1)
                    PictureOverFrame(program->Frame(), QStringLiteral("cell_row_refused_%1_%2")
                                                           .arg(field.has == &CDataCell::HasLength ? "length" : "averages", Size()));
                if (!alive || !alive->isVisible())
                    return;
            }
            QLineEdit* edit = openEditor(dialog);
            if (!edit) {
                failure = QStringLiteral("no editor for %1").arg(field.valid);
                return;
            }
            Retype(edit, field.valid);
            ok();
        };
        QTimer poll;
        poll.setInterval(30);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<CDataCellDlg*>(QApplication::activeModalWidget());
            if (!dialog || driven)
                return;
            driven = true;
            QTimer::singleShot(0, dialog, [&drive, dialog] { drive(dialog); });
        });
        poll.start();
        ASSERT_TRUE(program->ClickRibbonButton(DbCmd::Properties));
        ASSERT_TRUE(WaitUntil([&] { return driven && !QApplication::activeModalWidget(); }, 60000));
        poll.stop();
        ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(seen.size(), tries.size()) << "the dialog closed";
        for (size_t i = 0; i < seen.size(); ++i) {
            SCOPED_TRACE(tries[i].typed.toStdString() + (tries[i].byReturn ? " by Return" : " by a click on OK"));
            EXPECT_EQ(seen[i].boxes.join(QStringLiteral(" | ")).toStdString(),
                      (g_strCommon.Error + QStringLiteral(": ") + NotValid(tries[i].typed, field.title)).toStdString())
                << "one refusal per OK, of what was typed";
            EXPECT_TRUE(seen[i].open) << "the dialog stays open";
            EXPECT_EQ(seen[i].value, before) << "nothing stored";
        }
        EXPECT_EQ(field.value(*cell), field.stored);
        // The cell's row as the database holds it, read into a copy of the cell.
        std::unique_ptr<CDataCell> stored(cell->Clone(cell->GetDb(), nullptr));
        ASSERT_TRUE(stored);
        bool found = false;
        ASSERT_TRUE(cell->GetDb()->ReadCellsEach(
            [&](const CellItemRec& row) {
                if (row.ID == cell->ID)
                    found = stored->SetMeasConditions(MeasConditionsOfRow(row));
                return true;
            },
            nullptr, 0.0, 100.0));
        ASSERT_TRUE(found);
        EXPECT_EQ(field.value(*stored), field.stored) << "stored";
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, RealTypedValues, testing::Values(QSize(1366, 768), QSize(1920, 1080)),
                         [](const testing::TestParamInfo<QSize>& info) {
                             return std::to_string(info.param.width()) + "x" + std::to_string(info.param.height());
                         });

} // namespace
