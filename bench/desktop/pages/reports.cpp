// The reports against what they cannot do without, each at 1x and 10x the work:
// - appending the k-th alarm report (k = 5, 50) to the page's document against
//   concatenating the same strings (linear in the document's size);
// - the structure report of 5,000 and 50,000 items against one depth-first
//   walk of the tree (goal: within 3x);
// - the value read of 500 and 5,000 cells of 200 readings against bare SQLite
//   reads of the same cells on a connection of their own: per cell one
//   statement compiled, run and finalized, the blobs inflated through one kept
//   zlib stream and decoded into the same values (checked against the
//   program's before timing; goal: within 1.5x at both sizes);
// - the alarm report over the same cells against the same bare reads and its
//   rows written plainly with the report's own formatters into the same bytes
//   (checked before timing; goal: within 1.5x at both sizes), and the first
//   report on a newly opened connection against the bare report on a new one.
//   The bare report inflates every block (a block that fails blanks the row)
//   but decodes only the last two values, all a row shows; the program's
//   value read decodes every value into the array it hands back. Both sides
//   of both pairs read through a connection that loaded the schema from the
//   file, as a user's program does;
// - the basic report in its default span (the newest reading of each cell)
//   over the same cells, and with every reading a row over 50 and 500 cells,
//   against the project's value read (goal: within 1.5x);
// - sorting 10,000 and 100,000 notes (a stable sort where the old page swapped
//   neighbours) against std::stable_sort of the bare rows (goal: within 2x).
#include "shared/TimeReporter.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "model/Branch.h"
#include "model/DataCellStatic.h"
#include "model/dbinterface/DbTransaction.h"
#include "model/dbinterface/StatValue.h"
#include "pages/NotesModel.h"
#include "pages/reports/AlarmReport.h"
#include "pages/reports/BasicReport.h"
#include "pages/reports/HtmlMarkup.h"
#include "pages/reports/ReportDocument.h"
#include "pages/reports/ReportTexts.h"
#include "pages/reports/StructureReport.h"
#include "platform/Paths.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtEndian>

#include <sqlite3.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

// An alarm report of 20 rows, as the plain layout writes it.
QString AlarmFragment(int n)
{
    QString html = HtmlHeading(1, QStringLiteral("Alarm Report")) + HtmlHeading(2, QStringLiteral("Machine %1").arg(n));
    html += QStringLiteral("\n<table width = \"99%\">");
    for (int r = 0; r < 20; ++r) {
        html += QStringLiteral("\n<tr>") + HtmlCell(QStringLiteral("Cell %1").arg(r)) +
                HtmlCell(QStringLiteral("Velocity RMS (10 - 1000 [Hz])")) + HtmlCell(QStringLiteral("mm/s")) +
                HtmlColorCell(0x0099FF, QStringLiteral("4.52")) + HtmlColorCell(0x00FF00, QStringLiteral("4.01")) +
                HtmlCell(QStringLiteral("+12%")) + HtmlCell(QStringLiteral("19.12.2026 13:00:00")) +
                HtmlColorCell(0x0099FF, QStringLiteral("A")) + QStringLiteral("</tr>");
    }
    return html + QStringLiteral("\n</table>");
}

void BM_AppendReport(benchmark::State& state)
{
    const int k = int(state.range(0));
    ReportDocument base(QString(), QString(), QStringLiteral(""));
    for (int i = 1; i < k; ++i)
        base.AppendReport(AlarmFragment(i));
    const QString fragment = AlarmFragment(k);
    for (auto _ : state) {
        state.PauseTiming();
        ReportDocument doc = base;
        state.ResumeTiming();
        doc.AppendReport(fragment);
        benchmark::DoNotOptimize(doc.Text().size());
    }
}
BENCHMARK(BM_AppendReport)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_ConcatReport(benchmark::State& state)
{
    const int k = int(state.range(0));
    ReportDocument base(QString(), QString(), QStringLiteral(""));
    for (int i = 1; i < k; ++i)
        base.AppendReport(AlarmFragment(i));
    const QString fragment = AlarmFragment(k);
    const qsizetype at = base.Text().lastIndexOf(QStringLiteral("</body>"));
    const QString head = base.Text().left(at);
    const QString tail = base.Text().mid(at);
    const QString separators = k > 1 ? QStringLiteral("\n<div style=\"page-break-before: always;\"></div>\n<hr width=\"50%\" "
                                                      "align=\"center\" style=\"margin-top:30px\" class=\"noprint\" />")
                                     : QString();
    for (auto _ : state) {
        const QString text = head + separators + fragment + tail;
        benchmark::DoNotOptimize(text.size());
    }
}
BENCHMARK(BM_ConcatReport)->Arg(5)->Arg(50)->Unit(benchmark::kMicrosecond);

// items in all: folders of 10 machines of 10 points of 49 cells, with the
// branches in between (50,000 items: 10 folders).
struct BigTree
{
    explicit BigTree(int wanted)
    {
        root = std::make_unique<CBranch>(nullptr, nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        int count = 1;
        auto add = [&](I_DB_TreeItem* parent, I_DB_TreeItem* child, const QString& name) {
            child->Name = name;
            child->SortId = parent->GetMaxChildSortId() + 1000;
            parent->AddChild(child);
            ++count;
        };
        for (int f = 0; count < wanted; ++f) {
            auto* folder = new CBranch(nullptr, root.get(), kBranchPlain);
            add(root.get(), folder, QStringLiteral("Folder %1").arg(f));
            for (int m = 0; m < 10 && count < wanted; ++m) {
                auto* machine = new CBranch(nullptr, folder, kBranchMachine);
                add(folder, machine, QStringLiteral("Machine %1").arg(m));
                for (int p = 0; p < 10 && count < wanted; ++p) {
                    auto* point = new CBranch(nullptr, machine, kBranchPlain);
                    add(machine, point, QStringLiteral("Point %1").arg(p));
                    for (int c = 0; c < 49 && count < wanted; ++c)
                        add(point, new CDataCellManual(nullptr, point), QStringLiteral("Cell %1").arg(c));
                }
            }
        }
        items = count;
    }
    std::unique_ptr<CBranch> root;
    int items = 0;
};

// Made on first use and kept, one per size; the runs do not pay for them.
template <class T>
T& Fixture(long long size)
{
    static std::mutex lock;
    static std::map<long long, std::unique_ptr<T>> made;
    std::lock_guard guard(lock);
    auto& fixture = made[size];
    if (!fixture)
        fixture = std::make_unique<T>(int(size));
    return *fixture;
}

BigTree& Tree(long long items)
{
    return Fixture<BigTree>(items);
}

void Walk(I_DB_TreeItem* item, std::vector<QString>& lines)
{
    lines.push_back(item->GetName());
    for (unsigned i = 0; i < item->GetChildCount(); ++i)
        Walk(item->GetChild(i), lines);
}

void BM_TreeWalk(benchmark::State& state)
{
    BigTree& tree = Tree(state.range(0));
    for (auto _ : state) {
        std::vector<QString> lines;
        Walk(tree.root.get(), lines);
        benchmark::DoNotOptimize(lines.size());
    }
    state.counters["items"] = tree.items;
}
BENCHMARK(BM_TreeWalk)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

void BM_StructureReport(benchmark::State& state)
{
    BigTree& tree = Tree(state.range(0));
    for (auto _ : state) {
        CStructureReport report;
        report.SetItems({tree.root.get()});
        QString html;
        report.BuildHtml(html);
        benchmark::DoNotOptimize(html.size());
    }
}
BENCHMARK(BM_StructureReport)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// cells of 200 readings, 10 to a point, 5 points to a machine (500 cells: 10
// machines).
struct ReadingsDb
{
    explicit ReadingsDb(int cellCount)
    {
        // The program and data folders of the run, not the user's.
        QDir().mkpath(dir.path() + QStringLiteral("/prog"));
        QDir().mkpath(dir.path() + QStringLiteral("/common"));
        platform::SetProgramFolderOverride(dir.path() + QStringLiteral("/prog"));
        platform::SetCommonAppDataOverride(dir.path() + QStringLiteral("/common"));
        ResetDataFolderForTests();
        QDir().mkpath(GetDataFolder());
        db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
        const QString path = dir.path() + QStringLiteral("/bench.wqd");
        if (!db->CreateDbFile(path)) {
            std::printf("the bench database was not made\n");
            return;
        }
        db->CSqliteDb::Close();
        db->SetDbFilePath(path);
        int code = 0;
        if (!db->Open(code, false, nullptr)) {
            std::printf("the bench database does not open (%d)\n", code);
            return;
        }
        db->CreateDefaultSeverities();
        std::vector<SeverityRec> levels;
        db->GetSeverities(levels);
        const int alert = levels.size() > 2 ? levels[2].ID : 3;
        CDbTransaction transaction(db.get());
        // Saved without a parent it becomes the database's tree root, owned there.
        root = new CBranch(db.get(), nullptr, kBranchPlain);
        root->Name = QStringLiteral("Plant");
        db->SaveTreeItem(root);
        std::vector<StatValue> values(200);
        for (int m = 0; m < cellCount / 50; ++m) {
            auto* machine = new CBranch(db.get(), root, kBranchMachine);
            machine->Name = QStringLiteral("Machine %1").arg(m);
            machine->SeverityId = alert;
            root->AddChild(machine);
            machine->SaveToDb();
            for (int p = 0; p < 5; ++p) {
                auto* point = new CBranch(db.get(), machine, kBranchMeasPoint1D);
                point->Name = QStringLiteral("Point %1").arg(p);
                machine->AddChild(point);
                point->SaveToDb();
                for (int c = 0; c < 10; ++c) {
                    auto* cell = new CDataCellWideband(db.get(), point);
                    cell->Name = QStringLiteral("Cell %1").arg(c);
                    point->AddChild(cell);
                    cell->SaveToDb();
                    for (size_t i = 0; i < values.size(); ++i) {
                        values[i].SetTimeValue(9000.0 * 86400000.0 + double(i) * 3600000.0);
                        values[i].Value = 0.001 * double(1 + (i + size_t(c)) % 17);
                        values[i].AlarmId = alert;
                    }
                    int count = int(values.size());
                    db->SaveStatValues(cell, values.data(), count, nullptr, 0.0, 100.0);
                    cell->SeverityId = alert;
                    cells.push_back(cell);
                }
            }
        }
        transaction.Commit();
        // The log written back into the file before any run: a run right after
        // the fixture would otherwise read through it and pay for its copying.
        std::int32_t busy = 0;
        std::int32_t logPages = 0;
        std::int32_t written = 0;
        db->SelectOne(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE);"), {busy, logPages, written});
        // Opened again, as a user's program opens the file: the connection that
        // made the tables keeps its schema in memory scattered among the
        // allocations of making them, and the library's table lookup (a chain
        // walk of names in a hash of 64 buckets, thousands of tables long)
        // then costs it about 40% more at every compile than a connection
        // that read the schema from the file, as the bare reads' does.
        db->CSqliteDb::Close();
        if (!db->CSqliteDb::Open(path, -1))
            std::printf("the bench database does not open again\n");
    }
    QTemporaryDir dir;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr;
    std::vector<CDataCell*> cells;
};

ReadingsDb& Readings(long long cells)
{
    return Fixture<ReadingsDb>(cells);
}

void BM_ReadAllValues(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    for (auto _ : state) {
        size_t total = 0;
        for (CDataCell* cell : r.cells) {
            StatValue* values = nullptr;
            int count = 0;
            r.db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0);
            total += size_t(count);
            delete[] values;
        }
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadAllValues)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The bare read of a cell's values through plain SQLite: one statement that
// selects only the blobs (in the table's own order, which is the id order:
// checked against the program's reads before timing), compiled, run and
// finalized for each cell, as a table per cell leaves nothing to keep; each
// blob inflated through one zlib stream kept for the whole walk; its 64-byte
// records decoded into values. In the shared table one statement serves all.
class BareReader
{
public:
    BareReader(ReadingsDb& r, sqlite3* raw) : m_raw(raw), m_shared(r.db->Route_Format == 1)
    {
        inflateInit(&m_z);
        if (m_shared)
            sqlite3_prepare_v2(raw, "SELECT Data FROM Tbl_Cell_Stats WHERE CellId=?", -1, &m_sharedSelect, nullptr);
    }
    ~BareReader()
    {
        sqlite3_finalize(m_sharedSelect);
        inflateEnd(&m_z);
    }
    BareReader(const BareReader&) = delete;
    BareReader& operator=(const BareReader&) = delete;

    // The cell's value bytes, all its blocks one after the other, into bytes
    // (valueBytes of them); false when a read or an inflate fails.
    bool ReadBytes(const CDataCell* cell)
    {
        valueBytes = 0;
        sqlite3_stmt* select = m_sharedSelect;
        if (m_shared) {
            sqlite3_bind_int(select, 1, cell->ID);
        } else {
            char sql[64];
            std::snprintf(sql, sizeof sql, "SELECT Data FROM Tbl_Cell_Stat_%d", int(cell->ID));
            if (sqlite3_prepare_v2(m_raw, sql, -1, &select, nullptr) != SQLITE_OK)
                return false;
        }
        bool ok = true;
        int rc = SQLITE_ROW;
        while (ok && (rc = sqlite3_step(select)) == SQLITE_ROW) {
            const auto* blob = static_cast<const unsigned char*>(sqlite3_column_blob(select, 0));
            const int size = sqlite3_column_bytes(select, 0);
            // The 68-byte header starts with the unpacked length.
            ok = blob && size > 68;
            if (!ok)
                break;
            const std::size_t length = qFromLittleEndian<quint32>(blob);
            if (bytes.size() < valueBytes + length)
                bytes.resize(valueBytes + length);
            inflateReset(&m_z);
            m_z.next_in = const_cast<unsigned char*>(blob + 68);
            m_z.avail_in = uInt(size - 68);
            m_z.next_out = bytes.data() + valueBytes;
            m_z.avail_out = uInt(length);
            ok = inflate(&m_z, Z_FINISH) == Z_STREAM_END && m_z.total_out == length;
            valueBytes += length;
        }
        if (rc != SQLITE_DONE)
            ok = false;
        if (m_shared)
            sqlite3_reset(select);
        else
            sqlite3_finalize(select);
        return ok;
    }
    // Every value of the cell, decoded.
    bool Read(const CDataCell* cell, std::vector<StatValue>& values)
    {
        if (!ReadBytes(cell))
            return false;
        values.resize(valueBytes / StatValue::kStoredSize);
        for (std::size_t i = 0; i < values.size(); ++i)
            values[i] = StatValue::ReadFrom(bytes.data() + i * StatValue::kStoredSize);
        return true;
    }

    std::vector<unsigned char> bytes;
    std::size_t valueBytes = 0;

private:
    sqlite3* m_raw;
    bool m_shared;
    sqlite3_stmt* m_sharedSelect = nullptr;
    z_stream m_z{};
};

sqlite3* OpenRaw(ReadingsDb& r)
{
    sqlite3* raw = nullptr;
    if (sqlite3_open16(r.db->GetDbFilePath().utf16(), &raw) != SQLITE_OK) {
        sqlite3_close(raw);
        return nullptr;
    }
    return raw;
}

// The raw connection of a bare bench once its check found it giving what the
// program gives; null, the bench skipped with why, otherwise.
sqlite3* CheckedRaw(benchmark::State& state, ReadingsDb& r, bool same, const char* otherwise)
{
    if (!same) {
        state.SkipWithError(otherwise);
        return nullptr;
    }
    sqlite3* raw = OpenRaw(r);
    if (!raw)
        state.SkipWithError("no raw connection");
    return raw;
}

bool SameValue(const StatValue& a, const StatValue& b)
{
    unsigned char x[StatValue::kStoredSize];
    unsigned char y[StatValue::kStoredSize];
    a.WriteTo(x);
    b.WriteTo(y);
    return std::memcmp(x, y, sizeof x) == 0;
}

// The bare reads give every cell the values the program reads, in its order.
bool BareReadsMatch(ReadingsDb& r, sqlite3* raw)
{
    BareReader reader(r, raw);
    std::vector<StatValue> bare;
    for (CDataCell* cell : r.cells) {
        StatValue* values = nullptr;
        int count = 0;
        const bool read = r.db->ReadAllStatValues(cell, values, count, nullptr, 0.0, 100.0);
        const std::unique_ptr<StatValue[]> owned(values);
        if (!read || !reader.Read(cell, bare) || bare.size() != std::size_t(count) || count == 0)
            return false;
        for (int i = 0; i < count; ++i) {
            if (!SameValue(values[i], bare[std::size_t(i)]))
                return false;
        }
    }
    return true;
}

// The checks run once per fixture, before the first timed run of either side.
template <class Check>
bool CheckedOnce(long long size, const char* what, Check check)
{
    static std::map<std::pair<std::string, long long>, bool> done;
    const auto key = std::make_pair(std::string(what), size);
    const auto found = done.find(key);
    if (found != done.end())
        return found->second;
    const bool same = check();
    std::printf("%s, %lld cells: %s\n", what, size, same ? "same" : "DIFFERENT");
    done[key] = same;
    return same;
}

bool CheckBareReads(ReadingsDb& r, long long size)
{
    return CheckedOnce(size, "bare reads against the program's values", [&] {
        sqlite3* raw = OpenRaw(r);
        const bool same = raw && BareReadsMatch(r, raw);
        sqlite3_close(raw);
        return same;
    });
}

void BM_BareValueReads(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    sqlite3* raw = CheckedRaw(state, r, CheckBareReads(r, state.range(0)), "the bare reads give other values");
    if (!raw)
        return;
    {
        BareReader reader(r, raw);
        std::vector<StatValue> values;
        for (auto _ : state) {
            size_t total = 0;
            for (CDataCell* cell : r.cells) {
                if (!reader.Read(cell, values))
                    state.SkipWithError("bare read failed");
                total += values.size();
            }
            benchmark::DoNotOptimize(total);
        }
    }
    sqlite3_close(raw);
}
BENCHMARK(BM_BareValueReads)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The alarm report written plainly: the same cells (the fixture's machines,
// points and cells in tree order, all in alarm) read with the bare reads, of
// which only the last two values are decoded, and their rows appended to one
// text with the report's own formatters of numbers, times and markup. The
// heading, legend and header row are made once; what depends on the cell
// (name, kind, unit, values, colours) is made for each row. Checked to be the
// program's report byte for byte before timing.
class BareAlarmReport
{
public:
    explicit BareAlarmReport(ReadingsDb& r) : m_r(r)
    {
        const strHTML_Protocol& t = g_strHTML_Protocol;
        BuildSeverityAbbrevs(m_abbrevs, r.db.get());
        QString legend;
        BuildSeverityLegend(m_abbrevs, legend);
        m_head = HtmlHeading(1, t.Report_Alarm) + QLatin1Char('\n') + legend;
        m_tableStart =
            QLatin1String("\n<table width = \"99%\">") +
            HtmlRow(HtmlHeaderCell(t.Alarm_DataCellName, QStringLiteral("width = \"23%\"")) +
                    HtmlHeaderCell(t.Alarm_DataCellType, QStringLiteral("width = \"24%\"")) +
                    HtmlHeaderCell(t.Alarm_Unit, QStringLiteral("width = \"5%\"")) +
                    HtmlHeaderCell(t.Alarm_LastValue, QStringLiteral("width = \"6%\"")) +
                    HtmlHeaderCell(t.Alarm_PrevValue, QStringLiteral("width = \"6%\"")) +
                    HtmlHeaderCell(t.Alarm_PctLastPrev, QStringLiteral("width = \"12%\"")) +
                    HtmlHeaderCell(t.Alarm_LastValTime, QStringLiteral("width = \"19%\"")) +
                    HtmlHeaderCell(t.Basic_Alarm, QStringLiteral("width = \"5%\"")));
    }

    QString Build(BareReader& reader)
    {
        QString html = m_head;
        ShownUnitCache units;
        SeverityCellCache colours(m_r.db.get());
        for (I_DB_TreeItem* machine : m_r.root->GetChildren()) {
            html += HtmlHeading(2, HtmlEscape(machine->GetName()));
            for (I_DB_TreeItem* point : machine->GetChildren()) {
                html += HtmlHeading(3, HtmlEscape(point->GetName()));
                html += m_tableStart;
                for (I_DB_TreeItem* item : point->GetChildren())
                    AppendRow(html, reader, units, colours, static_cast<CDataCell*>(item));
                html += QLatin1String("\n</table>");
            }
        }
        return html;
    }

private:
    void AppendRow(QString& html, BareReader& reader, ShownUnitCache& units, SeverityCellCache& colours,
                   CDataCell* cell)
    {
        const ShownUnit& unit = units.Get(cell);
        html += QLatin1String("\n<tr><td>");
        html += HtmlEscape(cell->GetName());
        html += QLatin1String("</td><td>");
        html += HtmlEscape(cell->GetParamText());
        html += QLatin1String("</td><td>");
        html += HtmlEscape(unit.text);
        html += QLatin1String("</td>");
        const std::size_t count = reader.ReadBytes(cell) ? reader.valueBytes / StatValue::kStoredSize : 0;
        if (count == 0) {
            html += QLatin1String("<td>&nbsp</td><td>&nbsp</td><td>&nbsp</td><td>&nbsp</td><td>&nbsp</td></tr>");
            return;
        }
        const unsigned char* bytes = reader.bytes.data();
        const StatValue last = StatValue::ReadFrom(bytes + (count - 1) * StatValue::kStoredSize);
        html += colours.Get(last.AlarmId);
        html += FormatShownValue(unit, last);
        html += QLatin1String("</td>");
        if (count == 1) {
            html += QLatin1String("<td>&nbsp</td><td>&nbsp</td><td>");
        } else {
            const StatValue previous = StatValue::ReadFrom(bytes + (count - 2) * StatValue::kStoredSize);
            html += colours.Get(previous.AlarmId);
            html += FormatShownValue(unit, previous);
            html += QLatin1String("</td><td>");
            const double before = GetReadingMagnitude(previous);
            html += before != 0.0 ? FormatPercentChange(GetReadingMagnitude(last), before) : QStringLiteral("&nbsp");
            html += QLatin1String("</td><td>");
        }
        html += FormatFileTime(last.GetFileTime());
        html += QLatin1String("</td>");
        html += colours.Get(cell->GetSeverityId());
        html += HtmlEscape(GetSeverityAbbrev(m_abbrevs, cell->GetSeverityId()));
        html += QLatin1String("</td></tr>");
    }

    ReadingsDb& m_r;
    SeverityAbbrevs m_abbrevs;
    QString m_head;
    QString m_tableStart;
};

QString ProgramAlarmReport(ReadingsDb& r)
{
    CAlarmReport report;
    report.SetItems({r.root});
    QString html;
    report.BuildHtml(html);
    return html;
}

bool CheckBareReport(ReadingsDb& r, long long size)
{
    return CheckedOnce(size, "bare alarm report against the program's bytes", [&] {
        sqlite3* raw = OpenRaw(r);
        if (!raw)
            return false;
        QString bare;
        {
            BareReader reader(r, raw);
            bare = BareAlarmReport(r).Build(reader);
        }
        sqlite3_close(raw);
        const QString ours = ProgramAlarmReport(r);
        if (bare == ours)
            return true;
        qsizetype at = 0;
        while (at < bare.size() && at < ours.size() && bare[at] == ours[at])
            ++at;
        std::printf("first difference at %lld: ours \"%s\", bare \"%s\"\n", static_cast<long long>(at),
                    qPrintable(ours.mid(at, 60)), qPrintable(bare.mid(at, 60)));
        return false;
    });
}

void BM_AlarmReport(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    if (!CheckBareReport(r, state.range(0))) {
        state.SkipWithError("the bare report gives other bytes");
        return;
    }
    for (auto _ : state) {
        CAlarmReport report;
        report.SetItems({r.root});
        QString html;
        benchmark::DoNotOptimize(report.BuildHtml(html));
    }
}
BENCHMARK(BM_AlarmReport)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BareAlarmReport(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    sqlite3* raw = CheckedRaw(state, r, CheckBareReport(r, state.range(0)), "the bare report gives other bytes");
    if (!raw)
        return;
    {
        BareReader reader(r, raw);
        BareAlarmReport bare(r);
        for (auto _ : state)
            benchmark::DoNotOptimize(bare.Build(reader).size());
    }
    sqlite3_close(raw);
}
BENCHMARK(BM_BareAlarmReport)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

// The user's first report: the connection opened anew, nothing compiled yet.
void BM_AlarmReportCold(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    const QString path = r.db->GetDbFilePath();
    for (auto _ : state) {
        state.PauseTiming();
        r.db->CSqliteDb::Close();
        if (!r.db->CSqliteDb::Open(path, -1)) {
            state.SkipWithError("the bench database does not open again");
            return;
        }
        state.ResumeTiming();
        CAlarmReport report;
        report.SetItems({r.root});
        QString html;
        benchmark::DoNotOptimize(report.BuildHtml(html));
    }
}
BENCHMARK(BM_AlarmReportCold)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BareAlarmReportCold(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    if (!CheckBareReport(r, state.range(0))) {
        state.SkipWithError("the bare report gives other bytes");
        return;
    }
    BareAlarmReport bare(r);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* raw = OpenRaw(r);
        if (!raw) {
            state.SkipWithError("no raw connection");
            return;
        }
        state.ResumeTiming();
        {
            BareReader reader(r, raw);
            benchmark::DoNotOptimize(bare.Build(reader).size());
        }
        state.PauseTiming();
        sqlite3_close(raw);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareAlarmReportCold)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_BasicReportAllReadings(benchmark::State& state)
{
    ReportTimeSpan span;
    span.mode = FromTo;
    span.from = TimeValueToSystemTime(0.0);
    span.to = TimeValueToSystemTime(20000.0 * 86400000.0);
    ReadingsDb& r = Readings(state.range(0));
    for (auto _ : state) {
        CBasicReport report(span);
        report.SetItems({r.root});
        QString html;
        benchmark::DoNotOptimize(report.BuildHtml(html));
    }
}
BENCHMARK(BM_BasicReportAllReadings)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond);

// The dialog's default span: the newest reading of each cell.
void BM_BasicReportLastRecord(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    for (auto _ : state) {
        CBasicReport report(ReportTimeSpan{});
        report.SetItems({r.root});
        QString html;
        benchmark::DoNotOptimize(report.BuildHtml(html));
    }
}
BENCHMARK(BM_BasicReportLastRecord)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

std::vector<NoteRec> ManyNotes(const CBranch* owner, long long count)
{
    std::vector<NoteRec> notes(static_cast<size_t>(count));
    for (size_t i = 0; i < notes.size(); ++i) {
        notes[i].ID = int(i);
        // Repeating times: equal rows must keep their order.
        notes[i].Time = TicksToFileTime(126000000000000000ull + ((i * 7919u) % 3000u) * 10000000ull);
        notes[i].Text = QStringLiteral("note %1").arg((i * 104729u) % notes.size());
        notes[i].Owner = const_cast<CBranch*>(owner);
    }
    return notes;
}

void BM_SortNotes(benchmark::State& state)
{
    CBranch owner(nullptr, nullptr, kBranchPlain);
    const std::vector<NoteRec> notes = ManyNotes(&owner, state.range(0));
    NotesModel model;
    for (auto _ : state) {
        state.PauseTiming();
        model.SetRows(notes);
        state.ResumeTiming();
        model.Sort(int(state.range(1)));
        benchmark::DoNotOptimize(model.Rows().front().ID);
    }
}
BENCHMARK(BM_SortNotes)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_StableSortBareRows(benchmark::State& state)
{
    CBranch owner(nullptr, nullptr, kBranchPlain);
    const std::vector<NoteRec> notes = ManyNotes(&owner, state.range(0));
    const bool byText = state.range(1) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<NoteRec> rows = notes;
        state.ResumeTiming();
        if (byText)
            std::stable_sort(rows.begin(), rows.end(), [](const NoteRec& a, const NoteRec& b) {
                return a.Text.compare(b.Text, Qt::CaseInsensitive) < 0;
            });
        else
            std::stable_sort(rows.begin(), rows.end(), [](const NoteRec& a, const NoteRec& b) {
                return FileTimeToTicks(a.Time) < FileTimeToTicks(b.Time);
            });
        benchmark::DoNotOptimize(rows.front().ID);
    }
}
BENCHMARK(BM_StableSortBareRows)->ArgsProduct({{10000, 100000}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    BenchComparison append{"append of report k = 5 to the document against concatenation"};
    append.ours = reporter.Time("BM_AppendReport", 5);
    append.baseline = reporter.Time("BM_ConcatReport", 5);
    append.ours10 = reporter.Time("BM_AppendReport", 50);
    append.baseline10 = reporter.Time("BM_ConcatReport", 50);
    append.unit = "us";
    PrintComparison(append);
    PrintComparison(reporter, "structure report of 5 000 items against one walk", "BM_StructureReport",
                    "BM_TreeWalk", 5000, "within 3");
    PrintComparison(reporter, "value read of 500 cells x 200 readings against bare reads of the same values",
                    "BM_ReadAllValues", "BM_BareValueReads", 500, "within 1.5");
    PrintComparison(reporter, "alarm report of 500 cells x 200 readings against bare reads and plain rows",
                    "BM_AlarmReport", "BM_BareAlarmReport", 500, "within 1.5");
    PrintComparison(reporter, "first alarm report on a new connection, 500 cells, against the bare one on a new one",
                    "BM_AlarmReportCold", "BM_BareAlarmReportCold", 500, "within 1.5");
    PrintComparison(reporter, "alarm report of 500 cells x 200 readings against the value read", "BM_AlarmReport",
                    "BM_ReadAllValues", 500);
    PrintComparison(reporter, "basic report, last records, of 500 cells against the value read",
                    "BM_BasicReportLastRecord", "BM_ReadAllValues", 500, "within 1.5");
    PrintComparison(reporter,
                    "basic report, every reading a row, of 50 cells x 200 readings against the value read",
                    "BM_BasicReportAllReadings", "BM_ReadAllValues", 50);
    for (const char* key : {"0", "1"}) {
        const std::string what = std::string("sorting 10 000 notes by ") + (key[0] == '0' ? "date" : "text") +
                                 " against stable_sort";
        BenchComparison c{what.c_str()};
        c.ours = reporter.Time(std::string("BM_SortNotes/10000/") + key);
        c.baseline = reporter.Time(std::string("BM_StableSortBareRows/10000/") + key);
        c.ours10 = reporter.Time(std::string("BM_SortNotes/100000/") + key);
        c.baseline10 = reporter.Time(std::string("BM_StableSortBareRows/100000/") + key);
        c.goal = "within 2";
        PrintComparison(c);
    }
    return 0;
}
