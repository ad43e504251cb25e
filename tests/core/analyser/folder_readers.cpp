/*
 * Checks how an instrument project is read from its folder on disc and shown in a route tree
 * window. A fixtures script writes a set of sample folders once for the suite, and each case wraps
 * one of them in a FolderProject whose paths lead there. The status number ties the steps
 * together: ReadFolder sets it, ReadScript takes it over and may change it, and
 * CreateContentWindow decides by it whether the script is read. The tests put a status in by hand
 * to try a later step without the earlier ones.
 */
#include "analyser/ZR8InstrumentTreeProject.h"
#include "analyser/ZR8ProInstrument.h"
#include "analyser/ZR8RouteItem.h"
#include "analyser/ZR8RouteTreeView.h"

#include <QDir>
#include <QObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A project over a folder of the fixtures script; the folder replaces the
// instrument's kind folder, so nothing here depends on a disc.
class FolderProject : public CZR8InstrumentTreeProject<CInstrumentProject>
{
public:
    // The name does two jobs: it is the project's name and also the last part of its path, so it
    // must equal a folder the script made.
    FolderProject(CZR8ProInstrument* instrument, const QString& kindFolder, const QString& name)
        : CZR8InstrumentTreeProject<CInstrumentProject>(instrument, name), m_kind(kindFolder)
    {
    }
    bool GetKindFolder(QString& path) override
    {
        // An empty kind folder plays the part of an instrument that is not connected. The status
        // goes to 3 here, and path is left as the caller passed it.
        if (m_kind.isEmpty()) {
            SetStatus(3);
            return false;
        }
        path = m_kind;
        return true;
    }
    bool GetProjectFolder(QString& path) override
    {
        // Has to come first, because it fills path with the folder the name is appended to. On
        // failure the status is already 3, so nothing more is set.
        if (!GetKindFolder(path))
            return false;
        // With the kind folder /tmp/abc and the name data_file this gives /tmp/abc/data_file.
        path += QLatin1Char('/') + GetName();
        return true;
    }

private:
    QString m_kind;
};

class FolderReaders : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        // Made before the process starts, since its path is the script's last argument.
        s_dir = new QTemporaryDir;
        QProcess make;
        make.start(QStringLiteral("python3"),
                   {QStringLiteral(PVX_TRANSFER_FIXTURES "/analyser_side.py"), QStringLiteral("folders"), s_dir->path()});
        make.waitForFinished(60000);
        // On a nonzero exit code the script's error output is kept, and an empty text lets the
        // tests run. It is a pointer so that it can be made and deleted together with the folder.
        s_error = new QString(make.exitCode() == 0 ? QString() : QString::fromUtf8(make.readAllStandardError()));
    }
    static void TearDownTestSuite()
    {
        // Deleting the QTemporaryDir also removes the sample folders from the disc.
        delete s_dir;
        delete s_error;
    }
    // A fatal failure in SetUp keeps the test body from running, so a failed script shows up as
    // its own error text and not as many wrong statuses.
    void SetUp() override { ASSERT_TRUE(s_error->isEmpty()) << s_error->toStdString(); }
    std::unique_ptr<FolderProject> Project(const QString& name, bool connected = true)
    {
        // The project gets a pointer to the fixture's instrument, so it must not outlive the test
        // that asked for it.
        return std::make_unique<FolderProject>(&instrument, connected ? s_dir->path() : QString(), name);
    }

    // The folder and the error text are shared by the whole suite, while the instrument below is
    // new for each test. A test that changes a sample folder changes it for the tests after it
    // too.
    static QTemporaryDir* s_dir;
    static QString* s_error;
    CZR8ProInstrument instrument;
};
QTemporaryDir* FolderReaders::s_dir = nullptr;
QString* FolderReaders::s_error = nullptr;

TEST_F(FolderReaders, FolderGivesStatusDateAndDataFlag)
{
    struct Case
    {
        const char* folder;
        bool connected;
        // Checked apart from the status, because the two can differ: "capital" and "empty" are
        // read with success and still end with status 3, while "bad_magic" has status 3 and a
        // failed read.
        bool result;
        int status;
        // Compared with the raw flag as a number. HasData() must be true just when it is 1.
        int hasData;
        bool dateShown;
    } cases[] = {
        {"only_script", true, true, 4, 0, false},
        {"bad_magic", true, false, 3, 0, false},
        {"bad_version", true, false, 3, 0, false},
        {"short_info", true, false, 3, 0, false},
        // "Data" empty and no "records": nothing measured yet.
        {"data_empty", true, true, 4, 0, false},
        {"records_empty", true, true, 5, 0, true},
        {"data_file", true, true, 5, 1, true},
        {"records_only", true, true, 5, 1, true},
        // Measured and marked: status 2, and the date column shows only status 5.
        {"measured", true, true, 2, 1, false},
        // Names are compared exactly: "Script" is no script.
        {"capital", true, true, 3, 0, false},
        {"empty", true, true, 3, 0, false},
        {"no_such_folder", true, false, 3, 0, false},
        {"data_file", false, false, 3, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + (c.connected ? "" : " (not connected)"));
        auto project = Project(QLatin1String(c.folder), c.connected);
        // A new project starts with status 1, which shows that the status checked after ReadFolder
        // was set by the read.
        EXPECT_EQ(project->GetStatus(), 1);
        EXPECT_EQ(project->ReadFolder(), c.result);
        EXPECT_EQ(project->GetStatus(), c.status);
        EXPECT_EQ(project->HasDataFlag, c.hasData);
        EXPECT_EQ(project->HasData(), c.hasData == 1);
        EXPECT_EQ(!project->GetDateText().isEmpty(), c.dateShown);
    }
}

TEST_F(FolderReaders, DateIsTheInfoFilesLastWrite)
{
    const QString info = s_dir->path() + QStringLiteral("/data_file/info");
    QFile file(info);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Local time, as no zone is given. The same clock fields are repeated for the expected value
    // below, so both places must change together.
    const QDateTime when(QDate(2023, 11, 2), QTime(14, 5, 6));
    // QFile can set the time only while the file is open, and it must be done before ReadFolder
    // picks up the date.
    ASSERT_TRUE(file.setFileTime(when, QFileDevice::FileModificationTime));
    file.close();
    auto project = Project(QStringLiteral("data_file"));
    ASSERT_TRUE(project->ReadFolder());
    SYSTEMTIME st;
    st.wYear = 2023;
    st.wMonth = 11;
    st.wDay = 2;
    st.wHour = 14;
    st.wMinute = 5;
    st.wSecond = 6;
    FILETIME expected;
    ASSERT_TRUE(SystemTimeToFileTime(st, expected));
    // Ticks are compared as well as the text, so a difference too small for the text to show would
    // still be found.
    EXPECT_EQ(FileTimeToTicks(project->ProjectDate), FileTimeToTicks(expected));
    EXPECT_EQ(project->GetDateText(), FormatFileTime(expected));
}

// Names of a subtree in pre-order, children in brackets.
QString TreeText(const CZR8RouteItem* item)
{
    // Each item is written as name@level, so "machine@1" is an item on level 1. The level is in
    // the text so that a right name at a wrong depth is noticed.
    QString text = item->GetName() + QStringLiteral("@%1").arg(item->GetLevel());
    // A leaf gets no brackets. An item with children becomes "machine@1[first@2,second@2]", built
    // by calling this function for each child.
    if (!item->Children().empty()) {
        QStringList children;
        for (const CZR8RouteItem* child : item->Children())
            children << TreeText(child);
        text += QLatin1Char('[') + children.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return text;
}

TEST_F(FolderReaders, ScriptBecomesTheItemTree)
{
    struct Case
    {
        const char* folder;
        // Stands in for the status ReadFolder would have left. In the "measured" row it goes in as
        // 5 and comes out as 2, so ReadScript sets that status itself.
        int statusBefore;
        bool result;
        int status;
        const char* tree; // null: no tree
    } cases[] = {
        {"data_file", 5, true, 5, "root@0[machine@1[first@2,second@2]]"},
        {"measured", 5, true, 2, "root@0[machine@1[first@2,second@2]]"},
        // The marker of a failed measurement wins over what the folder said.
        {"error", 5, false, 3, nullptr},
        // A root without a name takes the project's.
        {"unnamed_root", 4, true, 4, "unnamed_root@0[machine@1]"},
        // A second definition without a known parent is refused, not made the root.
        {"two_orphans", 4, false, 3, nullptr},
        {"bad_script", 4, false, 3, nullptr},
        {"capital", 4, false, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        auto project = Project(QLatin1String(c.folder));
        project->SetStatus(c.statusBefore);
        // An old root is put in first. A good script must replace it, and a refused one must leave
        // no root at all, not this one.
        project->SetRootItem(new CZR8RouteItem(k6200::MeasItem(), nullptr, project.get(), kZR8RoleNone));
        EXPECT_EQ(project->ReadScript(), c.result);
        EXPECT_EQ(project->GetStatus(), c.status);
        if (c.tree) {
            ASSERT_TRUE(project->GetRootItem());
            EXPECT_EQ(TreeText(project->GetRootItem()), QLatin1String(c.tree));
            // Checks the link upwards too, which the text of the tree does not cover. Each tree in
            // the table has at least one child below its root.
            EXPECT_EQ(project->GetRootItem()->GetChild(0)->GetParent(), project->GetRootItem());
        } else {
            EXPECT_EQ(project->GetRootItem(), nullptr);
        }
        // Also called after a failed read, when there is no root left to clear.
        project->ClearItemTree();
        EXPECT_EQ(project->GetRootItem(), nullptr);
    }
    auto offline = Project(QStringLiteral("data_file"), false);
    EXPECT_FALSE(offline->ReadScript());
    EXPECT_EQ(offline->GetStatus(), 3);
}

// Takes the place of the tree window and writes down each call as one line, so that the kind of
// call, its item and the order can be compared together.
class RecordingView : public IZR8RouteTreeView
{
public:
    void ShowItem(I_TreeItem* item, bool) override { rows << QStringLiteral("item ") + item->GetName(); }
    void ShowItemTree(I_TreeItem* item) override { rows << QStringLiteral("tree ") + item->GetName(); }
    QStringList rows;
};

TEST_F(FolderReaders, ContentWindowShowsTheReadTreeOnce)
{
    RecordingView view;
    int made = 0;
    // The registration lies outside the project and outlasts it. The function holds references to
    // view and made, so it must be taken back before this test returns.
    RegisterZR8RouteTreeWnd([&](CInstrumentProject*, QObject*, IZR8RouteTreeView*& out) {
        ++made;
        // The view and the window are two objects here: the view goes out through the parameter
        // and gets the items, and the returned QObject is what counts as the window.
        out = &view;
        return new QObject;
    });
    struct Case
    {
        const char* folder;
        int status;
        // The root is expected through ShowItem and then its child through ShowItemTree.
        QStringList rows;
    } cases[] = {
        {"data_file", 5, {QStringLiteral("item root"), QStringLiteral("tree machine")}},
        // Status 1 and 3 projects are not read from the disc.
        {"data_file", 1, {}},
        {"data_file", 3, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        view.rows.clear();
        made = 0;
        auto project = Project(QLatin1String(c.folder));
        project->SetStatus(c.status);
        EXPECT_TRUE(project->CreateContentWindow(nullptr));
        // The second call must succeed without a second window or a second reading: made stays 1
        // and the rows do not double.
        EXPECT_TRUE(project->CreateContentWindow(nullptr));
        EXPECT_EQ(made, 1);
        // Holds for status 1 and 3 as well: the window is made even when there is nothing to show
        // in it.
        EXPECT_TRUE(project->GetContentWindow());
        EXPECT_EQ(view.rows, c.rows);
        if (!c.rows.isEmpty()) {
            EXPECT_TRUE(project->GetRootItem()->IsExpanded());
        }
    }
    // With no function registered, CreateContentWindow still reports success and reads the tree,
    // but there is no window to return.
    RegisterZR8RouteTreeWnd(nullptr);
    auto bare = Project(QStringLiteral("data_file"));
    bare->SetStatus(5);
    EXPECT_TRUE(bare->CreateContentWindow(nullptr));
    EXPECT_EQ(bare->GetContentWindow(), nullptr);
    EXPECT_TRUE(bare->GetRootItem());
}

TEST(TextList, ComparesExactly)
{
    const QStringList list = {QStringLiteral("info"), QStringLiteral("script")};
    EXPECT_TRUE(IsTextInList(list, QStringLiteral("script")));
    EXPECT_FALSE(IsTextInList(list, QStringLiteral("Script")));
    // A mere beginning of an entry does not count as a match, nor does a different case above.
    EXPECT_FALSE(IsTextInList(list, QStringLiteral("scrip")));
    EXPECT_FALSE(IsTextInList({}, QStringLiteral("info")));
}

} // namespace
