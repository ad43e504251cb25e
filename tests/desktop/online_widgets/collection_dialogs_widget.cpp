// The collection log, the online units dialog and the unit edit dialog as
// widgets. With PVX_RENDER_DIR set they are also written there as PNG files.
#include "core/online/UnitSim.h"
#include "support/DbTestSupport.h"

#include "app/IconTheme.h"
#include "app/controls/OneValueDialogs.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellFactory.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "online/CollectionSequence.h"
#include "online/CollectorService.h"
#include "online/K2316Unit.h"
#include "online_widgets/JXLogDlg.h"
#include "online_widgets/OnlineInstrEditDlg.h"
#include "online_widgets/OnlineInstrumentsDlg.h"
#include "platform/ServiceManager.h"
#include "settings/UserGlobalSettings.h"

#include <QCloseEvent>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cstring>

namespace {

// Leaves the widget shown and laid out. Callers rely on that afterwards: the collection log test
// checks isVisible(), and CutCells needs the real column geometry.
void Render(QWidget& widget, const char* name)
{
    const QByteArray dir = qgetenv("PVX_RENDER_DIR");
    widget.show();
    // Lets the pending show, layout and paint events run before the picture is taken.
    QCoreApplication::processEvents();
    const QImage image = widget.grab().toImage();
    EXPECT_FALSE(image.isNull());
    // An unset and an empty variable both give an empty array. The picture is then still taken and
    // checked for null, just not written.
    if (!dir.isEmpty()) {
        EXPECT_TRUE(image.save(QString::fromLocal8Bit(dir) + "/" + name + ".png"));
    }
}

// The cells of the list whose text the list would cut ("Connect..."): the
// text does not fit the room the style leaves it beside its icon.
QStringList CutCells(QTreeWidget* list)
{
    QStringList cut;
    QStyle* style = list->style();
    // The margin a Qt style keeps on each side of an item's text, inside the rectangle it reports
    // for that text. It is therefore taken off twice below.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        for (int column = 0; column < list->columnCount(); ++column) {
            QStyleOptionViewItem option;
            option.initFrom(list->viewport());
            // The row's rectangle gives top and height, the header gives left and width. The left
            // edge is set first because setLeft keeps the right edge and so changes the width,
            // which setWidth then fixes.
            option.rect = list->visualItemRect(item);
            option.rect.setLeft(list->header()->sectionViewportPosition(column));
            option.rect.setWidth(list->header()->sectionSize(column));
            option.text = item->text(column);
            option.icon = item->icon(column);
            option.features = QStyleOptionViewItem::HasDisplay;
            // Without this flag the style would reserve no room for the icon, and a cut text
            // beside an icon would pass as whole.
            if (!option.icon.isNull())
                option.features |= QStyleOptionViewItem::HasDecoration;
            // A view whose icon size was not set reports an invalid size, so the style's small
            // icon size is used in its place.
            const int icon = style->pixelMetric(QStyle::PM_SmallIconSize, nullptr, list);
            option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(icon, icon);
            option.displayAlignment = Qt::Alignment(item->textAlignment(column));
            const QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &option, list);
            const QFontMetrics metrics(list->font());
            // With a room of 60 and a margin of 3, a text up to 54 wide counts as whole and one of
            // 55 as cut. A cut cell is listed as row/column "text", so a failed comparison names
            // the cell.
            if (metrics.horizontalAdvance(option.text) > room.width() - 2 * margin)
                cut << QStringLiteral("%1/%2 \"%3\"").arg(row).arg(column).arg(option.text);
        }
    }
    return cut;
}

// A service that comes up at once and stops when asked.
class InstantServices : public platform::ServiceManager
{
public:
    QString BackendName() const override { return "instant"; }
    bool Reach(uint32_t&) override { return true; }
    bool Exists(const QString&) override { return installed; }
    // The assignment is also the result: it marks the service installed and returns true.
    bool Install(const QString&, const platform::ServiceConfig&, uint32_t&) override { return installed = true; }
    bool ReadConfig(const QString&, platform::ServiceConfig&) override { return false; }
    bool SetStartType(const QString&, bool, uint32_t&) override { return true; }
    bool Launch(const QString&, uint32_t&) override { return running = true; }
    // The code is written in both cases, and the result tells whether anything was running. A
    // second stop in a row therefore returns false with NotActive.
    bool RequestStop(const QString&, uint32_t& code) override
    {
        code = platform::ServiceError::NotActive;
        const bool was = running;
        running = false;
        return was;
    }
    // The state is filled in even when the result is false, which means that the service is not
    // installed.
    bool State(const QString&, int& state) override
    {
        state = running ? platform::ServiceState::Running : platform::ServiceState::Stopped;
        return installed;
    }
    // Clears the flag and returns true, the negation of the value just assigned.
    bool Remove(const QString&, uint32_t&) override { return !(installed = false); }
    // Returns at once, so a caller that polls the state between pauses loses no time.
    void Pause(int) override {}
    bool installed = false;
    bool running = false;
};

// What the service writes into its pipe during its first pass.
class ServicePipe : public ICollectionPipe
{
public:
    bool Connect() override { return true; }
    bool ReadMessage(QString& text) override
    {
        // False once the messages are used up. m_next is not set back, so a pipe serves a single
        // pass and the test's pipe maker hands out a new one on each call.
        if (m_next >= m_messages.size())
            return false;
        text = m_messages[m_next++];
        return true;
    }
    QString GetErrorText() const override { return {}; }

private:
    QStringList m_messages{"Db Connecting..", "Db Connected..", "Connecting to 3 unit(s)..", "Sending configuration OK..",
                           "Setting time OK..", "Saving data..", "#!exit!#"};
    int m_next = 0;
};

class Dialogs : public ::testing::Test
{
protected:
    // ASSERT stops SetUp at the first failure, so a test body does not run with a half-made
    // database. The file named by program is empty: opening it for writing is enough to make it
    // exist.
    void SetUp() override
    {
        // The pictures the program shows (the units' state icons).
        SetUpIconTheme();
        RegisterOnlineUnits();
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("Plant.wqd");
        ASSERT_TRUE(dbtest::CreateAndOpen(db, path));
        ASSERT_TRUE(db.SetOnlineDb(1));
        program = dir.filePath("QOX");
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }

    // Members are destroyed in reverse order: db goes first, then the sink it holds a pointer to,
    // and the directory with the database file last. Keep this order when adding members.
    QTemporaryDir dir;
    QString path, program;
    dbtest::RecordingSink sink;
    DB_SQLite db{QStringLiteral("Plant"), &sink};
};

} // namespace

TEST_F(Dialogs, CollectionLogClosesOnlyByItsButtonAfterTheSequence)
{
    // Shared by both cases, so the stop case begins with the installed and running flags that the
    // start case left behind. The order of the cases matters for that reason.
    InstantServices services;
    QList<int> marks;
    struct Case
    {
        int mode;
        const char* picture;
        QString first, last;
        int mark;
    };
    const Case cases[] = {
        {1, "collection_log_start", "Starting data collection", "Data collection has been start", 1},
        {2, "collection_log_stop", "Stopping data collection", "Data collection has been stop", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        marks.clear();
        // With kDeferStart the constructor does not run the sequence, which leaves time to put in
        // the program path, the right check and the pipe maker. All three must be set before
        // Start().
        JXLogDlg dialog(nullptr, &db, c.mode == 1 ? "Start Data Collection" : "Stop Data Collection", c.mode, services,
                        [&](int m) { marks << m; }, JXLogDlg::kDeferStart);
        dialog.Sequence()->SetProgramPath(program);
        dialog.Sequence()->SetRightCheck([] { return true; });
        dialog.Sequence()->SetPipeMaker([](const QString&) { return std::make_unique<ServicePipe>(); });
        EXPECT_FALSE(dialog.Button()->isEnabled());
        dialog.Start();
        // A QCloseEvent is created accepted, so isAccepted() turns false only if the dialog itself
        // refuses it.
        QCloseEvent close;
        QCoreApplication::sendEvent(&dialog, &close);
        EXPECT_FALSE(close.isAccepted()) << "the frame cannot close it";
        ASSERT_TRUE(dialog.WaitForSequence(20000));
        EXPECT_TRUE(dialog.Succeeded());
        EXPECT_TRUE(dialog.Button()->isEnabled());
        const QStringList lines = dialog.LogText().split('\n');
        EXPECT_EQ(lines.first(), c.first);
        EXPECT_EQ(lines.last(), c.last);
        // Exactly one mark is expected per run, 1 for start and 2 for stop. The list is emptied at
        // the top of the loop, so a mark from the case before cannot fill in.
        EXPECT_EQ(marks, QList<int>{c.mark});
        if (c.mode == 1) {
            EXPECT_TRUE(lines.contains("JX: Sending configuration OK..")) << dialog.LogText().toStdString();
        }
        Render(dialog, c.picture);
        // A plain QDialog rejects and hides itself on Escape. The check needs the dialog visible
        // beforehand, which Render has seen to.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << "Escape does nothing";
        dialog.Button()->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
}

TEST_F(Dialogs, UnitsDialogShowsThreeUnitsInTheirStates)
{
    // Two simulators answer, one to be locked and one left free. The third unit gets an address
    // where nothing answers, which gives the three states the list has to tell apart.
    UnitSim locked, free;
    ASSERT_TRUE(locked.Ready() && free.Ready());
    OnlineUnitList* list = db.GetOnlineUnits();
    const QList<std::pair<QString, QString>> units{{QString::fromLatin1(locked.Address()), "Compressor hall"},
                                                   {QString::fromLatin1(free.Address()), "Cooling pumps"},
                                                   {QString::fromLatin1(UnitSim::UnusedAddress()), "Spare unit"}};
    QStringList guids;
    for (const auto& [address, comment] : units) {
        // Starts empty on each pass and is filled in by AddOrUpdate. The guids are collected in
        // the order of the units, so guids[0] is the compressor hall.
        QString guid;
        // The name takes the part after the last dot of the address: one ending in ".7" gives
        // "K2316_7".
        ASSERT_TRUE(list->AddOrUpdate(guid, "K2316_" + address.section('.', -1), 1, address, 1, comment, ""));
        guids << guid;
    }
    ASSERT_TRUE(list->Save());
    // The locks are set through a unit object of its own before the dialog is built, because the
    // rows are read from the dialog right after its construction.
    CK2316_Unit setter(&db, list->FindByGuid(guids[0])->GetParamsText());
    ASSERT_TRUE(setter.LockByComputer(GetLocalComputerName()));
    ASSERT_TRUE(setter.LockByDb("Plant"));

    COnlineInstrumentsDlg dialog(&db);
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 3);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(0), "Connected");
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(4), GetLocalComputerName());
    EXPECT_EQ(dialog.List()->topLevelItem(0)->text(5), "Plant");
    EXPECT_EQ(dialog.List()->topLevelItem(1)->text(4), "");
    EXPECT_EQ(dialog.List()->topLevelItem(2)->text(0), "Disconnected");
    EXPECT_EQ(dialog.List()->topLevelItem(2)->text(4), "???");
    EXPECT_EQ(dialog.SelectedRows(), std::vector<int>{0});
    EXPECT_TRUE(dialog.EditButton()->isEnabled());
    // Adds row 1 to the row 0 that was selected on opening. Editing needs exactly one selected
    // row, deleting at least one.
    dialog.List()->topLevelItem(1)->setSelected(true);
    EXPECT_FALSE(dialog.EditButton()->isEnabled());
    EXPECT_TRUE(dialog.DeleteButton()->isEnabled());
    dialog.List()->clearSelection();
    EXPECT_FALSE(dialog.DeleteButton()->isEnabled());
    // Selected again so that the picture shows one chosen row. CutCells comes after Render because
    // the column widths are final only in a shown dialog.
    dialog.List()->topLevelItem(0)->setSelected(true);
    Render(dialog, "online_units");
    // Shown: every text whole, the states too.
    EXPECT_EQ(CutCells(dialog.List()), QStringList()) << dialog.List()->viewport()->width();
    dialog.reject();
}

TEST_F(Dialogs, EditDialogTakesASerialNumberAndRefusesDuplicates)
{
    OnlineUnitList* list = db.GetOnlineUnits();
    QString guid;
    // The unit to collide with. Its name is the one the dialog derives from the serial number
    // typed below.
    ASSERT_TRUE(list->AddOrUpdate(guid, "K2316_100200", 1, "K2316-100200", 1, "", ""));
    OnlineInstrEditDlg dialog(nullptr, "Add", list);
    dialog.SetQuiet(true);
    dialog.show();
    dialog.NetIdEdit()->setFocus();
    // Enter completes the typed digits: 100200 becomes the network id K2316-100200 and the name
    // K2316_100200, with a hyphen in one and an underscore in the other.
    QTest::keyClicks(dialog.NetIdEdit(), "100200");
    QTest::keyClick(dialog.NetIdEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.NetIdEdit()->text(), "K2316-100200");
    EXPECT_EQ(dialog.NameEdit()->text(), "K2316_100200");
    EXPECT_TRUE(dialog.isVisible()) << "Enter in the network id keeps the dialog open";
    // Enter in the name field does try to accept the dialog, and the derived name is refused
    // because the list has it already.
    QTest::keyClick(dialog.NameEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.LastRefusal(), "Unit with same name exists already");
    EXPECT_TRUE(dialog.isVisible());
    // Both the name and the network id are replaced, so neither equals that of the unit in the
    // list.
    dialog.NameEdit()->setText("Feed pump");
    dialog.NetIdEdit()->setText("K2316-100201");
    QTest::keyClicks(dialog.CommentEdit(), "Boiler house");
    Render(dialog, "unit_edit");
    QTest::keyClick(dialog.CommentEdit(), Qt::Key_Return);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.Values().name, "Feed pump");
    EXPECT_EQ(dialog.Values().netId, "K2316-100201");
    EXPECT_EQ(dialog.Values().comment, "Boiler house");
}

TEST_F(Dialogs, RegulatorReportInTheTextViewer)
{
    auto* root = new CBranch(&db, nullptr, kBranchPlain);
    root->Name = "Plant";
    ASSERT_TRUE(db.SaveTreeItem(root));
    UnitSim probe;
    ASSERT_TRUE(probe.Ready());
    QString guid;
    OnlineUnitList* list = db.GetOnlineUnits();
    auto* point = new CBranch(&db, root, 3);
    point->Name = "Motor 1";
    root->AddChild(point);
    // The tree is saved from the top down: the plant before the point, the point before its cells.
    // A cell's ID is read only after its own save.
    ASSERT_TRUE(point->SaveToDb());
    std::vector<int> ids;
    for (const char* name : {"Overall", "Bearing DE", "Bearing NDE"}) {
        CDataCell* cell = CreateDataCell(DCK_Wideband, &db, point);
        cell->Name = name;
        point->AddChild(cell);
        ASSERT_TRUE(cell->SaveToDb());
        ids.push_back(cell->ID);
    }
    QStringList args;
    const double values[] = {0.0125, 3.75};
    // Only the first two of the three cells get a file. The third, "Bearing NDE", is there to
    // fail.
    for (int i = 0; i < 2; ++i) {
        // Each file holds nine bytes: the double in the machine's own byte order, then one byte
        // that is 0 in the first file and 1 in the second.
        QByteArray bytes(9, '\0');
        std::memcpy(bytes.data(), &values[i], 8);
        bytes[8] = char(i);
        const QString local = dir.filePath(QString("reg%1").arg(i));
        QFile f(local);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // Closed here so that the bytes are on disk before the simulator is given the path.
        f.close();
        // The part before "=" is the path on the unit, the part after it the local file. The name
        // on the unit is the cell's ID padded to five digits, so ID 12 gives "00012".
        args << "--file" << GetUserSettings().K23BinRegDir + "\\" + QString::number(ids[size_t(i)]).rightJustified(5, '0') + "=" + local;
    }
    UnitSim sim(args);
    ASSERT_TRUE(sim.Ready());
    // The simulator's address is given as the unit's name and the network id stays empty. The two
    // files can load only if the unit is reached by its name.
    ASSERT_TRUE(list->AddOrUpdate(guid, QString::fromLatin1(sim.Address()), 1, "", 1, "", ""));
    // The guid exists only after AddOrUpdate has filled it in. The point is saved a second time so
    // that the link to the unit is stored too.
    point->SetOnlineInstrumentGuid(guid);
    ASSERT_TRUE(point->SaveToDb());

    // Answers each question without a window: yes to yes/no, an empty path to the file dialogs, no
    // progress window.
    struct NoUi : IOnlineUnitsUi
    {
        void Message(Box, const QString&) override {}
        bool AskYesNo(const QString&) override { return true; }
        QString AskSaveFile(const QString&, const QString&, const QString&) override { return {}; }
        QString AskOpenFile(const QString&, const QString&) override { return {}; }
        void ShowText(const QString&, const QString&) override {}
        void SetWaitCursor(bool) override {}
        I_InfoWnd* Progress() override { return nullptr; }
        bool RunEditDialog(const QString&, bool, UnitEditValues&) override { return false; }
    } ui;
    OnlineUnitsController controller(&db, ui);
    ASSERT_TRUE(controller.Open());
    auto* unit = dynamic_cast<CK2316_Unit*>(controller.Unit(0));
    ASSERT_TRUE(unit);
    const QString report = controller.RegulatorReport(*unit);
    // Three cells are linked to the unit and two have a file, which gives 3 online cells, 2 loaded
    // and 1 failed. Only the end of the report is compared.
    EXPECT_TRUE(report.endsWith("Online cells 3, Load files 2, Failed 1\r\n")) << report.toStdString();
    CTextViewerDlg viewer(&report, "Display bin. status");
    viewer.resize(640, 260);
    // The text widget gives its lines back with a bare \n, so the report's \r\n is converted
    // before comparing.
    EXPECT_EQ(viewer.Viewer()->toPlainText(), QString(report).replace("\r\n", "\n"));
    Render(viewer, "regulator_report");
}

// The units dialog at the size it opens with: every column title is whole
// ("Network ID (IP/Computer Name)" too), the list scrolls sideways to what
// does not fit.
TEST_F(Dialogs, UnitsDialogShowsEveryColumnTitleWhole)
{
    // No unit is added here, so the column widths cannot come from long cell texts.
    COnlineInstrumentsDlg dialog(&db);
    dialog.show();
    QApplication::processEvents();
    EXPECT_EQ(dialog.size(), QSize(820, 360));
    QHeaderView* header = dialog.List()->header();
    const QFontMetrics metrics = header->fontMetrics();
    QStringList titles;
    int total = 0;
    for (int column = 0; column < header->count(); ++column) {
        const QString title = dialog.List()->headerItem()->text(column);
        titles << title;
        SCOPED_TRACE(title.toStdString());
        // The 6 pixels on top of the text's width leave room for the header's own margins.
        EXPECT_GE(header->sectionSize(column), metrics.horizontalAdvance(title) + 6);
        EXPECT_GE(header->height(), metrics.height());
        total += header->sectionSize(column);
    }
    EXPECT_TRUE(titles.contains("Network ID (IP/Computer Name)"));
    // Which branch runs depends on the font. Either the columns overflow and the scroll bar must
    // be there, or they fill at least nine tenths of the view: 720 of 800 pixels.
    if (total > dialog.List()->viewport()->width()) {
        EXPECT_TRUE(dialog.List()->horizontalScrollBar()->isVisible());
    } else {
        // The shares of the list's width, as wide as the list.
        EXPECT_GE(total, dialog.List()->viewport()->width() * 9 / 10);
    }
    Render(dialog, "online_units_titles");
    dialog.reject();
}
