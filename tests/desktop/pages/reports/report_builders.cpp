/*
 * Checks the alarm and basic reports against a small plant stored in a database file. The base
 * fixture builds the tree, the readings and the severities anew for each test; a test gives a
 * selection to a report, builds the plain or the grouped fragment and compares it. The structural
 * checks read the fragment back through an HTML parser and take expected colours, units and
 * letters from the program's own helpers. The derived fixture instead compares whole fragments
 * character by character, which also fixes what those helpers return.
 */
#include "support/DbTestSupport.h"
#include "common/NumberText.h"
#include "model/DataCellDynamic.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/StatValue.h"
#include "pages/reports/AlarmReport.h"
#include "pages/reports/BasicReport.h"
#include "platform/Locale.h"
#include "desktop/pages/reports/HtmlParse.h"

#include <gtest/gtest.h>

namespace {

// Time values are milliseconds counted from 2000-01-01, so dates are written as day numbers times
// this.
constexpr double kDay = 86400000.0;
constexpr double kT0 = 9000.0 * kDay; // 2024-08-22 00:00

// The name holds a tag, an ampersand and both kinds of quotes. Unescaped, it would disturb the
// markup around it; after parsing, the same text must come back.
const QString kMachineName = QStringLiteral("Pump <b>&\"x'");

// Plant > Site > Pump (machine, markup in its name) > Bearing A (2D point) >
// Velocity, Envelope, Spectrum; Pump > Acc (no point); Site > Fan (machine
// never evaluated) > Fan cell; Site > Loose (no machine).
class ReportDb : public dbtest::DbFolderTest
{
protected:
    void SetUp() override
    {
        // The base class runs first because the folder path used below comes from it.
        dbtest::DbFolderTest::SetUp();
        platform::LocaleInfo info;
        platform::SetLocaleOverride(&info);
        MakeCurrentDb(path);
        db = dbtest::OpenDbFile(QStringLiteral("Plant"), path, &sink);
        ASSERT_TRUE(db);
        ASSERT_TRUE(db->ReadSeverities());
        // The plant takes its levels by position, 0 to 3, so fewer than four cannot serve. sev
        // turns such a position into the stored ID, which keeps the tests free of fixed IDs.
        ASSERT_GE(db->Severities.size(), 4u);
        for (const SeverityRec& s : db->Severities)
            sev.push_back(s.ID);
        site = AddBranch(db->TreeRoot.Get(), kBranchPlain, QStringLiteral("Site"));
        pump = AddBranch(site, kBranchMachine, kMachineName);
        pump->SeverityId = sev[2];
        point = AddBranch(pump, kBranchMeasPoint2D, QStringLiteral("Bearing A"));
        // The cell's state is that of its newer reading. From 10 to 11.3 the rise is 1.3 / 10, the
        // 13% the alarm report shows.
        velocity = Cell<CDataCellWideband>(point, "Velocity", sev[2], {{kT0, 10.0, 0.0, sev[1]}, {kT0 + kDay, 11.3, 0.0, sev[2]}});
        // Lowest level: an alarm report leaves it out, a basic report lists it.
        envelope = Cell<CDataCellEnvWideband>(point, "Envelope", sev[0], {{kT0, 1.0, 0.0, sev[0]}});
        spectrum = dbtest::AddSavedCell<CDataCellSpec>(db.get(), point, QStringLiteral("Spectrum"));
        // Although it has the highest level, this cell must appear in neither report; no single
        // values are saved for it.
        spectrum->SeverityId = sev[3];
        // One reading with two components: 3 and 4 are shown as their length, 5. With no earlier
        // reading there is neither a previous value nor a percentage.
        acc = Cell<CDataCellWideband>(pump, "Acc", sev[1], {{kT0 + 2 * kDay, 3.0, 4.0, sev[1]}});
        fan = AddBranch(site, kBranchMachine, QStringLiteral("Fan"));
        // Severity 0 on the machine stands for never evaluated, so alarm reports skip it, while
        // the basic report still shows its cell.
        fan->SeverityId = 0;
        fanCell = Cell<CDataCellWideband>(fan, "Fan cell", -1, {{kT0, 2.0, 0.0, 0}});
        // Filed directly under a folder: alarm reports, which work by machine, never list it, and
        // the basic report puts it into a group whose machine is null.
        loose = Cell<CDataCellWideband>(site, "Loose", sev[3], {{kT0, 5.0, 0.0, sev[3]}});
    }
    void TearDown() override
    {
        // The database is closed before the base class clears up, since its file lies under that
        // class's path.
        db.reset();
        platform::SetLocaleOverride(nullptr);
        dbtest::DbFolderTest::TearDown();
    }
    // The branch joins its parent before it is saved, and from then on the tree holds it; the
    // returned pointer is for use while db is open.
    CBranch* AddBranch(I_DB_TreeItem* parent, int type, const QString& name)
    {
        auto* branch = new CBranch(db.get(), parent, type);
        branch->Name = name;
        parent->AddChild(branch);
        EXPECT_TRUE(branch->SaveToDb());
        return branch;
    }
    struct Reading
    {
        double time;
        double value;
        double value2;
        int severity;
    };
    // C selects the cell class and with it the unit and the parameter text: mm/s for
    // CDataCellWideband, g for CDataCellEnvWideband. The readings are given oldest first.
    template <class C>
    CDataCell* Cell(CBranch* parent, const char* name, int severity, const std::vector<Reading>& readings)
    {
        CDataCell* cell = dbtest::AddSavedCell<C>(db.get(), parent, QString::fromUtf8(name));
        std::vector<StatValue> values(readings.size());
        for (size_t i = 0; i < readings.size(); ++i) {
            values[i].SetTimeValue(readings[i].time);
            values[i].Value = readings[i].value;
            values[i].Value2 = readings[i].value2;
            values[i].AlarmId = readings[i].severity;
        }
        int count = int(values.size());
        EXPECT_TRUE(db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0));
        // Set last, so the cell ends with the state the test names, whatever saving the readings
        // did to it. It is not saved again, so it counts in memory only.
        cell->SeverityId = severity;
        return cell;
    }
    // The stored colour keeps red in its lowest byte, so the bytes are written from the bottom up:
    // 0x800000 becomes #000080. White stays if the lookup sets nothing.
    QString Colour(int severity)
    {
        int colour = 0xFFFFFF;
        db->GetSeverityColor(severity, colour);
        return QStringLiteral("#%1%2%3")
            .arg(colour & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((colour >> 8) & 0xFF, 2, 16, QLatin1Char('0'))
            .arg((colour >> 16) & 0xFF, 2, 16, QLatin1Char('0'))
            .toUpper();
    }
    // Builds the list from the severities in the database, so the expected letter follows the
    // names of the levels instead of being written into each test.
    QString Abbrev(int severity)
    {
        SeverityAbbrevs abbrevs;
        BuildSeverityAbbrevs(abbrevs, db.get());
        return GetSeverityAbbrev(abbrevs, severity);
    }
    // Formats in the cell's own shown unit, so a test states raw values and need not know the
    // conversion.
    static QString Shown(CDataCell* cell, double value, double value2 = 0.0)
    {
        StatValue v;
        v.Value = value;
        v.Value2 = value2;
        return FormatShownValue(GetShownUnit(cell), v);
    }
    static QString Time(double t) { return FormatFileTime(TimeValueToFileTime(t)); }
    // The basic report prints this form, with tenths as in 00:00:00.0; the alarm report uses the
    // one above, which stops at whole seconds.
    static QString TimeMs(double t) { return FormatFileTimeMs(TimeValueToFileTime(t)); }
    static QStringList Texts(const QJsonArray& row)
    {
        QStringList texts;
        for (const QJsonValue& c : row)
            texts << c["text"].toString();
        return texts;
    }
    // Class and text are joined, as in "myH3:Bearing A", so one list comparison checks level,
    // wording and order together.
    static QStringList Headings(const QJsonObject& parsed)
    {
        QStringList list;
        for (const QJsonValue& h : parsed["headings"].toArray())
            list << h["class"].toString() + QLatin1Char(':') + h["text"].toString();
        return list;
    }

    // Declared before the database that is opened with its address, so it outlives it.
    dbtest::RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    std::vector<int> sev;
    // These point into the tree of db and may not be used once TearDown has reset it.
    CBranch* site = nullptr;
    CBranch* pump = nullptr;
    CBranch* point = nullptr;
    CBranch* fan = nullptr;
    CDataCell* velocity = nullptr;
    CDataCell* envelope = nullptr;
    CDataCell* spectrum = nullptr;
    CDataCell* acc = nullptr;
    CDataCell* fanCell = nullptr;
    CDataCell* loose = nullptr;
};

// A selected item stands for the machine it belongs to or, if it is a folder, for the machines
// below it. Pump, its point and its cell therefore give Pump once. Across several items the
// selection decides the order, so fanCell before point puts fan first; within a folder it is the
// tree.
TEST_F(ReportDb, AlarmReportCollectsMachinesOnceInTreeOrder)
{
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> selection;
        std::vector<CBranch*> machines;
    };
    const Case cases[] = {
        {"folder", {site}, {pump, fan}},
        {"machine twice", {pump, point, velocity}, {pump}},
        {"cell without machine", {loose}, {}},
        {"point of another machine first", {fanCell, point}, {fan, pump}},
    };
    for (const Case& c : cases) {
        CAlarmReport report;
        report.SetItems(c.selection);
        EXPECT_EQ(report.GetMachines(), c.machines) << c.what;
    }
}

TEST_F(ReportDb, PlainAlarmReportListsCellsInAlarmByPoint)
{
    CAlarmReport report;
    report.SetItems({site});
    QString html;
    ASSERT_EQ(report.BuildHtml(html), 1);
    const QJsonObject parsed = htmltest::Parse(html);
    ASSERT_FALSE(parsed.isEmpty());
    // The machine's name comes back as text; "Fan" was never evaluated.
    EXPECT_EQ(Headings(parsed), QStringList({QStringLiteral("myH1:Alarm Report"), QStringLiteral("myH2:") + kMachineName,
                                             QStringLiteral("myH3:Bearing A"), QStringLiteral("myH3:---")}));
    // The machine's name contains a b tag; if it were not escaped, the parser would find bold text
    // here.
    EXPECT_TRUE(parsed["bold"].toArray().isEmpty());
    // One table for each third level heading: Bearing A, and "---" for cells that hang directly
    // under the machine.
    ASSERT_EQ(parsed["tables"].toArray().size(), 2);
    const QJsonArray first = htmltest::Rows(parsed, 0);
    ASSERT_EQ(first.size(), 2); // Envelope (id 1) and Spectrum (records) are not listed
    EXPECT_EQ(Texts(first[0].toArray()),
              QStringList({"Name", "Type", "Unit", "Last", "Prev", "% Last/Prev", "Date", "Alarm"}));
    const ShownUnit unit = GetShownUnit(velocity);
    EXPECT_EQ(Texts(first[1].toArray()),
              QStringList({"Velocity", velocity->GetParamText(), unit.text, Shown(velocity, 11.3), Shown(velocity, 10.0),
                           "+13%", Time(kT0 + kDay), Abbrev(sev[2])}));
    // Each value carries the colour of its own reading, so Last and Prev differ; the alarm column
    // repeats the state of the newest one.
    EXPECT_EQ(htmltest::Cell(parsed, 0, 1, 3)["bgcolor"].toString(), Colour(sev[2]));
    EXPECT_EQ(htmltest::Cell(parsed, 0, 1, 4)["bgcolor"].toString(), Colour(sev[1]));
    EXPECT_EQ(htmltest::Cell(parsed, 0, 1, 7)["bgcolor"].toString(), Colour(sev[2]));
    const QJsonArray second = htmltest::Rows(parsed, 1);
    ASSERT_EQ(second.size(), 2);
    // With a single reading, Prev and the percentage hold a hard blank instead of nothing, which
    // the parser returns as U+00A0.
    const QString nbsp(QChar(0xA0));
    EXPECT_EQ(Texts(second[1].toArray()), QStringList({"Acc", acc->GetParamText(), unit.text, Shown(acc, 3.0, 4.0), nbsp,
                                                       nbsp, Time(kT0 + 2 * kDay), Abbrev(sev[1])}));
    // The square root of 9 + 16 is 5, so both must be formatted alike.
    EXPECT_EQ(Shown(acc, 3.0, 4.0), Shown(acc, 5.0));
    // The legend names every level.
    EXPECT_TRUE(html.contains(QStringLiteral("\n<p>( ")));
}

TEST_F(ReportDb, CompactAlarmReportIsOneTableWithMachineRows)
{
    CAlarmReport report;
    report.SetItems({site});
    QString html;
    ASSERT_EQ(report.BuildHtmlGrouped(html), 1);
    const QJsonObject parsed = htmltest::Parse(html);
    ASSERT_EQ(parsed["tables"].toArray().size(), 1);
    const QJsonArray rows = htmltest::Rows(parsed, 0);
    // The heading, an empty spacer, the machine row, Velocity and Acc make five rows. Fan adds
    // none, not even a machine row.
    ASSERT_EQ(rows.size(), 5);
    EXPECT_EQ(rows[0].toArray().size(), 8);
    ASSERT_EQ(rows[1].toArray().size(), 1);
    EXPECT_EQ(rows[1][0]["colspan"].toString(), QStringLiteral("8"));
    EXPECT_EQ(rows[1][0]["text"].toString(), QString());
    EXPECT_EQ(rows[2][0]["class"].toString(), QStringLiteral("hRow"));
    // Here bold is wanted, but only around the escaped name: exactly one entry, with the tag
    // inside it as plain text.
    EXPECT_EQ(parsed["bold"].toArray(), QJsonArray({kMachineName}));
    // This layout has no point headings, so the point is put in front of the cell's name; Acc has
    // no point and stands alone.
    EXPECT_EQ(rows[3][0]["text"].toString(), QStringLiteral("Bearing A -> Velocity"));
    EXPECT_EQ(rows[4][0]["text"].toString(), QStringLiteral("Acc"));
    EXPECT_TRUE(html.contains(QStringLiteral(" )</p><br />\n<table width = \"99%\">")));
}

TEST_F(ReportDb, AlarmReportWithoutContentAnswersZero)
{
    struct Case
    {
        const char* what;
        std::vector<I_DB_TreeItem*> selection;
    };
    const Case cases[] = {{"nothing", {}}, {"cell without machine", {loose}}, {"machine never evaluated", {fan}}};
    for (const Case& c : cases) {
        CAlarmReport report;
        report.SetItems(c.selection);
        // The old content shows that a build replaces the string instead of appending to it, even
        // when there is nothing to list.
        QString html = QStringLiteral("old");
        EXPECT_EQ(report.BuildHtml(html), 0) << c.what;
        EXPECT_FALSE(html.contains(QStringLiteral("old")));
        // Zero does not mean an empty string: the grouped layout still writes its closed table, so
        // callers must go by the return value.
        EXPECT_EQ(report.BuildHtmlGrouped(html), 0) << c.what;
        EXPECT_TRUE(html.endsWith(QStringLiteral("\n</table>"))) << c.what;
    }
    // A cell whose severity id is exactly 1 is not listed; 2 is.
    velocity->SeverityId = 1;
    // The machine keeps its own severity, so the zero below comes from its cells and not from the
    // rule for machines never evaluated.
    acc->SeverityId = 1;
    CAlarmReport report;
    report.SetItems({pump});
    QString html;
    EXPECT_EQ(report.BuildHtml(html), 0);
    // The same report is built again without a new SetItems: the cells' severities are read while
    // building, so a changed state shows at once.
    acc->SeverityId = 2;
    EXPECT_EQ(report.BuildHtml(html), 1);
}

TEST_F(ReportDb, BasicReportFilesStaticCellsWithDataOnce)
{
    CBasicReport report(ReportTimeSpan{});
    // Velocity is reached twice, through the folder and by itself, and must be filed once;
    // Spectrum must not be filed at all.
    report.SetItems({site, velocity, spectrum});
    const std::vector<MachineGroup>& groups = report.GetGroups();
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0].machine, pump);
    ASSERT_EQ(groups[0].points.size(), 2u);
    EXPECT_EQ(groups[0].points[0].point, point);
    // No severity filter applies here, so Envelope is kept at the lowest level.
    EXPECT_EQ(groups[0].points[0].cells, (std::vector<CDataCell*>{velocity, envelope}));
    // A null point collects the cells directly under a machine, and a null machine those that
    // belong to none. Code that walks the groups must expect both.
    EXPECT_EQ(groups[0].points[1].point, nullptr);
    EXPECT_EQ(groups[0].points[1].cells, std::vector<CDataCell*>{acc});
    EXPECT_EQ(groups[1].machine, fan);
    EXPECT_EQ(groups[2].machine, nullptr);
    EXPECT_EQ(groups[2].points[0].cells, std::vector<CDataCell*>{loose});
}

TEST_F(ReportDb, PlainBasicReportShowsTheLastReadingOfEachCell)
{
    // The default span is the last record, so of Velocity's two readings only the one of the
    // second day is shown.
    CBasicReport report(ReportTimeSpan{});
    report.SetItems({site});
    QString html;
    ASSERT_EQ(report.BuildHtml(html), 1);
    const QJsonObject parsed = htmltest::Parse(html);
    const QString path = QStringLiteral("Site\\") + kMachineName;
    EXPECT_EQ(Headings(parsed),
              QStringList({"myH1:Basic Report", QStringLiteral("myH2:Tree: ") + QChar(0xA0) + " Plant", "myH2:" + path,
                           "myH3:Bearing A", "myH2:Site\\Fan"}));
    // One table for each cell, in the order Velocity, Envelope, Acc, Fan cell, Loose, so index 3
    // below is Fan cell.
    ASSERT_EQ(parsed["tables"].toArray().size(), 5);
    const ShownUnit unit = GetShownUnit(velocity);
    const QJsonArray v = htmltest::Rows(parsed, 0);
    ASSERT_EQ(v.size(), 2);
    EXPECT_EQ(Texts(v[0].toArray()), QStringList({"Date", "Value [" + unit.text + "]", "Alarm"}));
    EXPECT_EQ(Texts(v[1].toArray()), QStringList({TimeMs(kT0 + kDay), Shown(velocity, 11.3), Abbrev(sev[2])}));
    EXPECT_EQ(htmltest::Cell(parsed, 0, 1, 2)["bgcolor"].toString(), Colour(sev[2]));
    // Without an alarm state no alarm column.
    const QJsonArray f = htmltest::Rows(parsed, 3);
    EXPECT_EQ(Texts(f[0].toArray()), QStringList({"Date", "Value [" + unit.text + "]"}));
    // The cell without a machine stands under the bare "---".
    EXPECT_TRUE(html.contains(QStringLiteral("---Site\\Loose&nbsp&nbsp&nbsp<i>")));
    EXPECT_TRUE(html.contains(QStringLiteral("</div>Velocity&nbsp&nbsp&nbsp<i>")));
}

TEST_F(ReportDb, CompactBasicReportRowsNameThePoint)
{
    CBasicReport report(ReportTimeSpan{});
    report.SetItems({pump, fan});
    QString html;
    ASSERT_EQ(report.BuildHtmlGrouped(html), 1);
    const QJsonObject parsed = htmltest::Parse(html);
    ASSERT_EQ(parsed["tables"].toArray().size(), 1);
    const QJsonArray rows = htmltest::Rows(parsed, 0);
    QStringList first;
    for (const QJsonValue& row : rows)
        first << row[0]["text"].toString();
    // The blank entries are the spacers before each machine. Row 3 is Velocity and row 8 is Fan
    // cell, which the checks below rely on.
    EXPECT_EQ(first, QStringList({"Name", "", kMachineName, "Bearing A -> Velocity", "Bearing A -> Envelope", "Acc", "",
                                  "Fan", "Fan cell"}));
    // The fragment writes its heading cells without a row tag around them; the parser adds the
    // row, so they still count as row 0.
    EXPECT_EQ(Texts(rows[0].toArray()), QStringList({"Name", "Date", "Value", "Unit", "Alarm"}));
    // No alarm state: an empty fifth cell without colour.
    EXPECT_EQ(rows[8][4]["text"].toString(), QString());
    EXPECT_EQ(rows[8][4]["bgcolor"].toString(), QString());
    EXPECT_EQ(rows[3][4]["bgcolor"].toString(), Colour(sev[2]));
}

TEST_F(ReportDb, SpanModesKeepTheirReadings)
{
    // One day's readings at its first and last millisecond, one the day after.
    CDataCell* cell = Cell<CDataCellWideband>(pump, "Span", 2,
                                              {{kT0 - 1.0, 1.0, 0.0, 0},
                                               {kT0, 2.0, 0.0, 0},
                                               {kT0 + kDay / 2, 3.0, 0.0, 0},
                                               {kT0 + kDay - 1.0, 4.0, 0.0, 0},
                                               {kT0 + kDay, 5.0, 0.0, 0}});
    // Both ends of a span count: the readings at the first and last millisecond are kept, while
    // those one millisecond outside, with the values 1 and 5, fall out.
    const SYSTEMTIME dayStart = TimeValueToSystemTime(kT0);
    const SYSTEMTIME dayEnd = TimeValueToSystemTime(kT0 + kDay - 1.0);
    struct Case
    {
        const char* what;
        ReportTimeSpan span;
        std::vector<double> kept;
    };
    // With now at the last millisecond of the second day, one day back is the last millisecond of
    // the first; the reading 4 lies exactly on that limit and still counts. A reversed span and an
    // unknown mode keep nothing instead of falling back to another choice.
    const Case cases[] = {
        {"last record", {LastRecord, {}, {}, 7}, {5.0}},
        {"one day", {FromTo, dayStart, dayEnd, 7}, {2.0, 3.0, 4.0}},
        {"from after to", {FromTo, dayEnd, dayStart, 7}, {}},
        {"last day", {LastDays, {}, {}, 1}, {4.0, 5.0}},
        {"unknown mode", {7, {}, {}, 7}, {}},
    };
    for (const Case& c : cases) {
        CBasicReport report(c.span);
        // 24 hours back from a moment, not from midnight.
        report.SetNow(kT0 + 2 * kDay - 1.0);
        StatValue* values = nullptr;
        int count = 0;
        report.ReadSpanValues(cell, values, count);
        std::vector<double> kept;
        for (int i = 0; i < count; ++i)
            kept.push_back(values[i].Value);
        // The caller owns the array and must free it; for an empty result the pointer is null,
        // which delete[] accepts.
        delete[] values;
        EXPECT_EQ(kept, c.kept) << c.what;
        EXPECT_EQ(count == 0, values == nullptr) << c.what;
    }
    CBasicReport none({FromTo, dayEnd, dayStart, 7});
    none.SetItems({site});
    QString html;
    EXPECT_EQ(none.BuildHtml(html), 0);
    // The compact layout writes every machine group's rows even without readings.
    EXPECT_EQ(none.BuildHtmlGrouped(html), 0);
    // The three are Pump, Fan and the group without a machine, so here too the return value and
    // not the text tells whether there is content.
    EXPECT_EQ(html.count(QStringLiteral("class=\"hRow\"")), 3);
}

} // namespace

namespace {

// The whole fragments of the small plant, byte for byte: the layouts' blanks,
// quotes and line feeds are part of what the page shows and prints. The
// second level is made dark so its cells carry the white text.
class PinnedReports : public ReportDb
{
protected:
    // The list is changed as a copy, saved and read back, so the reports work with the stored
    // colour and db->Severities matches the file.
    void SetUp() override
    {
        ReportDb::SetUp();
        std::vector<SeverityRec> levels = db->Severities;
        levels[1].Color = 0x800000;
        ASSERT_TRUE(db->SaveSeverities(levels));
        ASSERT_TRUE(db->ReadSeverities());
    }
};

// The expected texts are exact down to quote style and entities without a semicolon, so a wanted
// change to a layout, a number or date format or the level names has to be made here as well. The
// structural tests would let many such changes pass, because the parser evens them out.
TEST_F(PinnedReports, FragmentsStayAsTheyAre)
{
    // Velocity: two readings (Warning, then Alert); Acc: one reading of 3 and 4
    // (shown as 5); Envelope (Ok) and the spectrum are not listed.
    const char* const alarmPlain = R"HTML(<div class="myH1">Alarm Report</div>
<p>( Ok - O, Warning - W, Alert - A, Danger - D )</p><div class="myH2">Pump &lt;b&gt;&amp;&quot;x&#39;</div><div class="myH3">Bearing A</div>
<table width = "99%"><tr><th width = "23%">Name</th><th width = "24%">Type</th><th width = "5%">Unit</th><th width = "6%">Last</th><th width = "6%">Prev</th><th width = "12%">% Last/Prev</th><th width = "19%">Date</th><th width = "5%">Alarm</th></tr>
<tr><td>Velocity</td><td>Vel RMS (10 - 1,000 [Hz])</td><td>mm/s</td><td bgcolor="#FF9900" style="color:#000000;font-weight:bold">11.3</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">10</td><td>+13%</td><td>23.08.2024 00:00:00</td><td bgcolor="#FF9900" style="color:#000000;font-weight:bold">A</td></tr>
</table><div class="myH3">---</div>
<table width = "99%"><tr><th width = "23%">Name</th><th width = "24%">Type</th><th width = "5%">Unit</th><th width = "6%">Last</th><th width = "6%">Prev</th><th width = "12%">% Last/Prev</th><th width = "19%">Date</th><th width = "5%">Alarm</th></tr>
<tr><td>Acc</td><td>Vel RMS (10 - 1,000 [Hz])</td><td>mm/s</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">5</td><td>&nbsp</td><td>&nbsp</td><td>24.08.2024 00:00:00</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">W</td></tr>
</table>)HTML";
    // The same cells as in the plain layout, but in one table: the machine becomes a row across
    // all 8 columns and the point a prefix of the cell's name.
    const char* const alarmCompact = R"HTML(<div class="myH1">Alarm Report</div>
<p>( Ok - O, Warning - W, Alert - A, Danger - D )</p><br />
<table width = "99%"><tr><th width = "23%">Name</th><th width = "24%">Type</th><th width = "5%">Unit</th><th width = "6%">Last</th><th width = "6%">Prev</th><th width = "12%">% Last/Prev</th><th width = "19%">Date</th><th width = "5%">Alarm</th></tr><tr><td colspan="8"></td></tr><tr><td colspan="8" class="hRow"><b>Pump &lt;b&gt;&amp;&quot;x&#39;</b></td></tr>
<tr><td>Bearing A -> Velocity</td><td>Vel RMS (10 - 1,000 [Hz])</td><td>mm/s</td><td bgcolor="#FF9900" style="color:#000000;font-weight:bold">11.3</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">10</td><td>+13%</td><td>23.08.2024 00:00:00</td><td bgcolor="#FF9900" style="color:#000000;font-weight:bold">A</td></tr>
<tr><td>Acc</td><td>Vel RMS (10 - 1,000 [Hz])</td><td>mm/s</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">5</td><td>&nbsp</td><td>&nbsp</td><td>24.08.2024 00:00:00</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">W</td></tr>
</table>)HTML";
    // The column widths depend on the alarm column: 49, 40 and 10 percent with it, 49 and 50 for
    // Fan cell, which has none. Tables here use single quotes for their width, unlike those of the
    // alarm report.
    const char* const basicPlain = R"HTML(<div class="myH1">Basic Report</div></br><div class="myH2">Tree: &nbsp Plant</div></br>
<p>( Ok - O, Warning - W, Alert - A, Danger - D )</p><div class="myH2">Site\Pump &lt;b&gt;&amp;&quot;x&#39;</div><div class="myH3">Bearing A</div>Velocity&nbsp&nbsp&nbsp<i>Vel RMS (10 - 1,000 [Hz])</i><table width='99%'><tr><th width ="49%">Date</th><th width ="40%">Value [mm/s]</th><th width ="10%">Alarm</th></tr><tr><td>23.08.2024 00:00:00.0</td><td>11.3</td><td bgcolor="#FF9900" style="color:#000000;font-weight:bold">A</td></tr></table>Envelope&nbsp&nbsp&nbsp<i>Dmd-Wb RMS</i><table width='99%'><tr><th width ="49%">Date</th><th width ="40%">Value [g]</th><th width ="10%">Alarm</th></tr><tr><td>22.08.2024 00:00:00.0</td><td>1</td><td bgcolor="#009900" style="color:#000000;font-weight:bold">O</td></tr></table>Acc&nbsp&nbsp&nbsp<i>Vel RMS (10 - 1,000 [Hz])</i><table width='99%'><tr><th width ="49%">Date</th><th width ="40%">Value [mm/s]</th><th width ="10%">Alarm</th></tr><tr><td>24.08.2024 00:00:00.0</td><td>5</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">W</td></tr></table><div class="myH2">Site\Fan</div>Fan cell&nbsp&nbsp&nbsp<i>Vel RMS (10 - 1,000 [Hz])</i><table width='99%'><tr><th width ="49%">Date</th><th width ="50%">Value [mm/s]</th></tr><tr><td>22.08.2024 00:00:00.0</td><td>2</td></tr></table>---Site\Loose&nbsp&nbsp&nbsp<i>Vel RMS (10 - 1,000 [Hz])</i><table width='99%'><tr><th width ="49%">Date</th><th width ="40%">Value [mm/s]</th><th width ="10%">Alarm</th></tr><tr><td>22.08.2024 00:00:00.0</td><td>5</td><td bgcolor="#FF0000" style="color:#000000;font-weight:bold">D</td></tr></table>)HTML";
    // The cells without a machine get a row of their own named "---", and Loose appears by name
    // alone, where the plain layout gives its path. Fan cell ends with an empty cell, which keeps
    // its row at five columns.
    const char* const basicCompact = R"HTML(<div class="myH1">Basic Report</div></br><div class="myH2">Tree: &nbsp Plant</div></br>
<p>( Ok - O, Warning - W, Alert - A, Danger - D )</p><br />
<table width = "99%"><th >Name</th><th >Date</th><th >Value</th><th >Unit</th><th >Alarm</th><tr><td colspan="5"></td></tr><tr><td colspan="5" class="hRow"><b>Pump &lt;b&gt;&amp;&quot;x&#39;</b></td></tr><tr><td>Bearing A -> Velocity</td><td>23.08.2024 00:00:00.0</td><td>11.3</td><td>mm/s</td><td bgcolor="#FF9900" style="color:#000000;font-weight:bold">A</td></tr><tr><td>Bearing A -> Envelope</td><td>22.08.2024 00:00:00.0</td><td>1</td><td>g</td><td bgcolor="#009900" style="color:#000000;font-weight:bold">O</td></tr><tr><td>Acc</td><td>24.08.2024 00:00:00.0</td><td>5</td><td>mm/s</td><td bgcolor="#000080" style="color:#FFFFFF;font-weight:bold">W</td></tr><tr><td colspan="5"></td></tr><tr><td colspan="5" class="hRow"><b>Fan</b></td></tr><tr><td>Fan cell</td><td>22.08.2024 00:00:00.0</td><td>2</td><td>mm/s</td><td></td></tr><tr><td colspan="5"></td></tr><tr><td colspan="5" class="hRow"><b>---</b></td></tr><tr><td>Loose</td><td>22.08.2024 00:00:00.0</td><td>5</td><td>mm/s</td><td bgcolor="#FF0000" style="color:#000000;font-weight:bold">D</td></tr>
</table>)HTML";
    // One string serves all four builds and SetItems runs once for each report, so this also shows
    // that a build leaves nothing of the one before and does not use up the collected items.
    QString html;
    CAlarmReport alarm;
    alarm.SetItems({site});
    ASSERT_EQ(alarm.BuildHtml(html), 1);
    EXPECT_EQ(html, QString::fromUtf8(alarmPlain));
    ASSERT_EQ(alarm.BuildHtmlGrouped(html), 1);
    EXPECT_EQ(html, QString::fromUtf8(alarmCompact));
    CBasicReport basic(ReportTimeSpan{});
    basic.SetItems({site});
    ASSERT_EQ(basic.BuildHtml(html), 1);
    EXPECT_EQ(html, QString::fromUtf8(basicPlain));
    ASSERT_EQ(basic.BuildHtmlGrouped(html), 1);
    EXPECT_EQ(html, QString::fromUtf8(basicCompact));
}

} // namespace
