/*
 * Drives the notes page, the report tab and the time span dialog as real widgets, with a fake
 * database and replaced callbacks, so no test waits for a person at the screen. The fixture builds
 * a tree with two machines, fills the list with notes they own and records what the page asks,
 * deletes and saves; its tests select rows, send keys or commands and compare the list with those
 * records. Printing is checked from outside, by reading the finished PDF with command line tools.
 * Setting PVX_RENDER_DIR additionally leaves pictures for a look by eye.
 */
#include "support/FakeDb.h"

#include "pages/GraphTabCtrl.h"
#include "pages/NoteTab.h"
#include "pages/reports/HTMLTab.h"
#include "pages/reports/ReportTimeSelectDlg.h"
#include "platform/Locale.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>

namespace {

// Puts the whole strip into one string, so a single comparison covers the order, the number of
// pages and the active one. The active name gets a star in front: with Notes active the result is
// "Preview *Notes +", where "+" is itself the name of the last page.
QString Names(CGraphTabCtrl& tabs)
{
    QStringList names;
    for (int i = 0; i < tabs.GetTabCount(); ++i)
        names << (i == tabs.GetActiveTabIndex() ? "*" : "") + tabs.GetPage(i)->GetName();
    return names.join(' ');
}

// Gives the tool's standard output, or an empty string when it cannot be started or runs longer
// than 60 seconds. The exit code is not looked at, so callers judge by the text they find.
QString RunTool(const QString& program, const QStringList& args)
{
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000))
        return QString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

void Render(QWidget& widget, const char* file)
{
    if (const QByteArray dir = qgetenv("PVX_RENDER_DIR"); !dir.isEmpty())
        widget.grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + QLatin1String(file));
}

TEST(ReportPages, TheStripMakesTheReportAndNotesPagesOnceInTheirPlaces)
{
    FakeDb db;
    CGraphTabCtrl tabs(&db);
    tabs.resize(600, 400);
    tabs.EnsureFastviewPage("Preview");
    CNoteTab* notes = tabs.ShowNotesPage();
    EXPECT_EQ(Names(tabs), "Preview *Notes +");
    EXPECT_EQ(tabs.ShowNotesPage(), notes);
    EXPECT_EQ(tabs.GetNotesPage(), notes);
    // Asking for the report tab creates it in front of "+" but leaves Notes active; the second
    // call must return the same object.
    HTMLTab* report = tabs.GetReportTab();
    EXPECT_EQ(tabs.GetReportTab(), report);
    EXPECT_EQ(Names(tabs), "Preview *Notes Report +");
    tabs.SetActivePage(report);
    EXPECT_TRUE(report->IsReportPage());
    EXPECT_FALSE(report->IsNotesPage());
    EXPECT_TRUE(notes->IsNotesPage());
    EXPECT_FALSE(notes->IsReportPage());
    // The old pointer is not used after this. FindReportTab only looks and gives null, while
    // GetReportTab makes a new page, so the two are not interchangeable.
    tabs.CloseTab(report);
    EXPECT_EQ(tabs.FindReportTab(), nullptr);
    EXPECT_NE(tabs.GetReportTab(), nullptr);
}

TEST(ReportPages, WithoutAViewTheReportPageStillKeepsTheDocument)
{
    FakeDb db;
    HTMLTab page(QStringLiteral("Report"), &db,
                 std::make_unique<ReportDocument>(QString(), QString(), QStringLiteral("")), nullptr);
    const QString first = QStringLiteral("<p>first</p>");
    // The return value false does not mean the fragment is lost: it must stand in the document,
    // directly before the closing body tag.
    EXPECT_FALSE(page.AppendReport(&first));
    EXPECT_FALSE(page.IsBusy());
    EXPECT_TRUE(page.Document().Text().contains(first + QStringLiteral("</body>")));
    page.RemoveAllItems();
    EXPECT_TRUE(page.Document().IsEmpty());
}

class NotesPage : public testing::Test
{
protected:
    void SetUp() override
    {
        // A default LocaleInfo replaces the settings of the machine that runs the test; expected
        // dates such as 25.08.2024 depend on it.
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
        root.reset(new CBranch(&db, nullptr, kBranchPlain));
        root->Name = QStringLiteral("Plant");
        pump = Add(root.get(), "pump");
        fan = Add(root.get(), "Fan");
        page = std::make_unique<CNoteTab>(QStringLiteral("Notes"), &db, nullptr);
        page->resize(900, 300);
        page->show();
        page->askDelete = [this] {
            ++questions;
            return answer;
        };
        page->store.deleteNote = [this](NoteRec& n) {
            deleted.push_back(n.ID);
            return true;
        };
        page->store.saveNote = [this](NoteRec& n) {
            saved.push_back(n);
            return true;
        };
    }
    void TearDown() override
    {
        // The override is not tied to the fixture's lifetime, so it is taken back for the tests
        // that follow.
        platform::SetLocaleOverride(nullptr);
    }
    CBranch* Add(CBranch* parent, const char* name)
    {
        auto* b = new CBranch(&db, parent, kBranchMachine);
        b->Name = QString::fromUtf8(name);
        // The number is taken before the branch joins its parent, so it lies 1000 above the
        // largest existing sibling and children keep the order of adding.
        b->SortId = parent->GetMaxChildSortId() + 1000;
        parent->AddChild(b);
        return b;
    }
    // Times are milliseconds counted from 2000-01-01, so 9003 days becomes 25.08.2024. The
    // confirmation time lies one second later, which lets a test tell the two apart.
    NoteRec Note(int id, double time, const QString& text, I_DB_TreeItem* owner)
    {
        NoteRec n;
        n.ID = id;
        n.Time = TimeValueToFileTime(time);
        n.ConfirmTime = TimeValueToFileTime(time + 1000.0);
        n.Text = text;
        n.Owner = owner;
        return n;
    }
    QStringList Column(int c) const
    {
        QStringList texts;
        for (int i = 0; i < page->List()->topLevelItemCount(); ++i)
            texts << page->List()->topLevelItem(i)->text(c);
        return texts;
    }
    // Neither dates nor texts arrive sorted, and initials mix upper and lower case, so sorting by
    // either column must move rows. Row index and note ID differ by one: row 0 holds ID 1, row 3
    // holds ID 4.
    void FillFour()
    {
        const double day = 86400000.0;
        page->FillList({Note(1, 9003 * day, "Oil changed", pump), Note(2, 9001 * day, "belt worn", fan),
                        Note(3, 9002 * day, "Alignment checked", pump), Note(4, 9000 * day, "noise", fan)});
    }

    // Members are destroyed in reverse order, so the page goes before the tree its notes point to
    // as owners, and the tree before the database it was built with.
    FakeDb db;
    std::unique_ptr<CBranch> root;
    CBranch* pump = nullptr;
    CBranch* fan = nullptr;
    std::unique_ptr<CNoteTab> page;
    bool answer = true;
    int questions = 0;
    std::vector<int> deleted;
    std::vector<NoteRec> saved;
};

TEST_F(NotesPage, RowsShowDateTextAndPathAndHeadingsSort)
{
    FillFour();
    EXPECT_EQ(Column(0), QStringList({"25.08.2024", "23.08.2024", "24.08.2024", "22.08.2024"}));
    EXPECT_EQ(Column(2), QStringList({"Plant\\pump", "Plant\\Fan", "Plant\\pump", "Plant\\Fan"}));
    EXPECT_EQ(page->List()->headerItem()->text(1), QStringLiteral("Note"));
    // Of the width of 900, 16 are set aside and the note column takes half of the rest, 442.
    EXPECT_EQ(page->List()->columnWidth(1), (900 - 16) / 2);
    page->SelectRows({1});
    // Emitting the header's signal stands for a click on the heading. Sorting moves notes to other
    // rows, so the selection must be dropped rather than end up on different notes.
    page->List()->header()->sectionClicked(0);
    EXPECT_EQ(Column(1), QStringList({"noise", "belt worn", "Alignment checked", "Oil changed"}));
    EXPECT_TRUE(page->SelectedRows().empty());
    // Both Fan notes come before both pump notes, and notes with equal paths stay in the date
    // order of the click before.
    page->List()->header()->sectionClicked(2);
    EXPECT_EQ(Column(1), QStringList({"noise", "belt worn", "Alignment checked", "Oil changed"}));
    // The order Alignment, belt, noise, Oil ignores case; comparing by character code would put
    // Oil before belt.
    page->List()->header()->sectionClicked(1);
    EXPECT_EQ(Column(1), QStringList({"Alignment checked", "belt worn", "noise", "Oil changed"}));
    Render(*page, "notes_page.png");
}

TEST_F(NotesPage, DeletingThreeAsksOnceAndKeyPressesOtherThanDeleteAreIgnored)
{
    FillFour();
    page->SelectRows({0, 1, 3});
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(page->List(), &other);
    EXPECT_EQ(page->SelectedRows(), (std::vector<int>{0, 1, 3}));
    answer = false;
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(page->List(), &del);
    EXPECT_EQ(questions, 1);
    EXPECT_TRUE(deleted.empty());
    EXPECT_EQ(Column(1).size(), 4);
    answer = true;
    page->SelectRows({0, 1, 3});
    EXPECT_TRUE(page->OnListCommand(NotesModel::kCmdDelete));
    EXPECT_EQ(questions, 2);
    // Rows 0, 1 and 3 hold the IDs 1, 2 and 4. They go from the last row to the first, so removing
    // one does not shift the indexes still waiting.
    EXPECT_EQ(deleted, (std::vector<int>{4, 2, 1}));
    EXPECT_EQ(Column(1), QStringList({"Alignment checked"}));
}

TEST_F(NotesPage, EditingOpensTheLastSelectedRowAndSavesOnOk)
{
    FillFour();
    NoteRec* edited = nullptr;
    bool confirm = true;
    // Takes the place of the edit dialog: it changes the note in either case, and the return value
    // decides whether the page saves. The stored address shows later whether an editor was opened
    // at all.
    page->editNote = [&](QWidget*, NoteRec& note) {
        edited = &note;
        note.Text = QStringLiteral("edited");
        return confirm;
    };
    page->SelectRows({0, 2});
    EXPECT_TRUE(page->OnListCommand(NotesModel::kCmdEdit));
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved[0].ID, 3);
    // Editing the text must leave the confirmation time at the value Note gave it, 9002 days plus
    // one second.
    EXPECT_EQ(FileTimeToTicks(saved[0].ConfirmTime), FileTimeToTicks(TimeValueToFileTime(9002 * 86400000.0 + 1000.0)));
    EXPECT_EQ(Column(1)[2], QStringLiteral("edited"));
    confirm = false;
    page->SelectRows({1});
    page->OnListCommand(NotesModel::kCmdEdit);
    EXPECT_EQ(saved.size(), 1u);
    // Nothing selected: nothing opens.
    edited = nullptr;
    page->SelectRows({});
    page->OnListCommand(NotesModel::kCmdEdit);
    EXPECT_EQ(edited, nullptr);
    // The confirmation commands save every selected row.
    page->SelectRows({1, 3});
    EXPECT_TRUE(page->OnListCommand(NotesModel::kCmdConfirm));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[1].ID, 2);
    EXPECT_EQ(saved[2].ID, 4);
    EXPECT_EQ(saved[2].Confirm, 1);
    EXPECT_TRUE(page->OnListCommand(99999));
}

// The page's context menu offers the confirmation commands for the selection.
TEST_F(NotesPage, ContextMenuSetsTheConfirmationOfTheSelectedNotes)
{
    struct Case
    {
        const char* entry;
        int type;
        int confirm;
    };
    const Case cases[] = {{"Confirm", 0, 1}, {"Undo confirmation", 0, 0}, {"Remove confirmation", 1, 0}};
    for (const Case& c : cases) {
        std::vector<NoteRec> notes = {Note(1, 9003 * 86400000.0, "Oil changed", pump),
                                      Note(2, 9001 * 86400000.0, "belt worn", fan),
                                      Note(3, 9002 * 86400000.0, "Alignment checked", pump)};
        // Each case starts from the opposite Type and Confirm, so a command that changed nothing
        // would fail. For "Confirm" the notes start with Type 1 and Confirm 0 and must end with 0
        // and 1.
        for (NoteRec& n : notes) {
            n.Type = c.type == 1 ? 0 : 1; // every row starts in another state
            n.Confirm = 1 - c.confirm;
        }
        page->FillList(notes);
        page->SelectRows({0, 2});
        saved.clear();
        QStringList entries;
        // The timer must be set before the signal below is emitted: the popup is open only while
        // that emit is running, and this code has to run inside it to read the entries.
        QTimer::singleShot(0, [&] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(popup, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : popup->actions()) {
                if (action->isSeparator())
                    continue;
                entries << action->text();
                if (action->text() == QLatin1String(c.entry))
                    chosen = action;
            }
            // The menu is closed first so that the emit can return; the chosen entry is then
            // triggered directly, without a mouse click.
            popup->close();
            if (chosen)
                chosen->trigger();
        });
        Q_EMIT page->List()->customContextMenuRequested(QPoint(20, 30));
        EXPECT_EQ(entries, (QStringList{"Confirm", "Undo confirmation", "Remove confirmation", "Print notes"}))
            << c.entry << ": two rows selected, no edit or delete";
        ASSERT_EQ(saved.size(), 2u) << c.entry;
        for (const NoteRec& n : saved) {
            EXPECT_EQ(n.Type, c.type) << c.entry;
            EXPECT_EQ(n.Confirm, c.confirm) << c.entry;
        }
        EXPECT_EQ(saved[0].ID, 1) << c.entry;
        EXPECT_EQ(saved[1].ID, 3) << c.entry;
    }
}

TEST_F(NotesPage, TwoHundredNotesPrintOnSeveralSheets)
{
    // Every seventh note carries a word of 260 letters without a blank, the others one of 20, so
    // rows of different height have to be laid out. Numbers padded to three digits, 000 to 199,
    // make single notes findable in the PDF.
    std::vector<NoteRec> notes;
    for (int i = 0; i < 200; ++i)
        notes.push_back(Note(i + 1, 9000 * 86400000.0 + i * 60000.0,
                             QStringLiteral("Note %1 ").arg(i, 3, 10, QLatin1Char('0')) + QString(i % 7 == 0 ? 260 : 20, QLatin1Char('w')),
                             i % 2 ? pump : fan));
    page->FillList(notes);
    QTemporaryDir dir;
    const QString pdf = dir.path() + QStringLiteral("/notes.pdf");
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(page->PrintTo(printer, QStringLiteral("Notes report")));
    const QString info = RunTool(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    // Where pdfinfo cannot be run the text is empty, and the test stops here.
    ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
    EXPECT_GE(pages.captured(1).toInt(), 5);
    const QString text = RunTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Finding both the first and the last note shows that printing reached the end of the list.
    for (const char* part : {"Notes report", "Tree item", "Note 000", "Note 199", "Plant\\pump"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(part))) << part;
    if (const QByteArray render = qgetenv("PVX_RENDER_DIR"); !render.isEmpty())
        RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("40"),
                                             QStringLiteral("-l"), QStringLiteral("2"), pdf,
                                             QString::fromLocal8Bit(render) + QStringLiteral("/notes_pdf")});
    CNoteTab empty(QStringLiteral("Notes"), &db, nullptr);
    EXPECT_FALSE(empty.PrintTo(printer, QStringLiteral("Notes report")));
}

TEST(ReportTimeDialog, ControlsFollowTheModeAndOkStoresTheSpan)
{
    ReportTimeSelectDlg dialog(QDate(2026, 12, 19), nullptr);
    dialog.show();
    EXPECT_TRUE(dialog.LastRecordButton()->isChecked());
    EXPECT_EQ(dialog.DaysEdit()->text(), QStringLiteral("7"));
    // Each radio button enables just its own inputs: none for the last record, both dates for the
    // span, the number for the last days.
    EXPECT_FALSE(dialog.DaysEdit()->isEnabled());
    EXPECT_FALSE(dialog.FromEdit()->isEnabled());
    dialog.FromToButton()->setChecked(true);
    EXPECT_TRUE(dialog.FromEdit()->isEnabled());
    EXPECT_TRUE(dialog.ToEdit()->isEnabled());
    EXPECT_FALSE(dialog.DaysEdit()->isEnabled());
    dialog.LastDaysButton()->setChecked(true);
    EXPECT_TRUE(dialog.DaysEdit()->isEnabled());
    EXPECT_FALSE(dialog.ToEdit()->isEnabled());
    Render(dialog, "time_span_dialog.png");
    QStringList messages;
    dialog.showMessage = [&](const QString& text) { messages << text; };
    // 45 lies above the limit: accepting corrects it to 31 with one message and still closes the
    // dialog as accepted, rather than keeping it open.
    dialog.DaysEdit()->setText(QStringLiteral("45"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(messages, QStringList({"Valid interval of Last Days is <1 - 31>, set to :31"}));
    EXPECT_EQ(dialog.Span().mode, LastDays);
    EXPECT_EQ(dialog.Span().days, 31);
}

} // namespace
