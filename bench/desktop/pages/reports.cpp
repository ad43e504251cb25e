// The reports against what they cannot do without, each at 1x and 10x the work:
// - appending the k-th alarm report (k = 5, 50) to the page's document against
//   concatenating the same strings (linear in the document's size);
// - the structure report of 5,000 and 50,000 items against one depth-first
//   walk of the tree (goal: within 3x);
// - the alarm report over 500 and 5,000 cells of 200 readings against bare
//   SQL reading and inflating the same value blobs on a connection of its own
//   (goal: within 2x at both sizes), against the project's own value read, and
//   the first report on a newly opened connection against bare reads on a new
//   one; the value read itself against the bare reads (goal: within 1.5x);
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
#include "pages/reports/StructureReport.h"
#include "platform/Paths.h"

#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <zlib.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>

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

// The same blobs through plain SQLite: selected per cell in id order and
// inflated into one buffer, the least any report of the values must do. A
// table per cell is compiled for each read (the bare side keeps nothing).
std::size_t BareValueBlobs(ReadingsDb& r, sqlite3* raw, std::vector<Bytef>& out)
{
    const bool shared = r.db->Route_Format == 1;
    sqlite3_stmt* sharedSelect = nullptr;
    if (shared)
        sqlite3_prepare_v2(raw, "SELECT Data FROM Tbl_Cell_Stats WHERE CellId=? ORDER BY ID", -1, &sharedSelect,
                           nullptr);
    size_t total = 0;
    for (CDataCell* cell : r.cells) {
        sqlite3_stmt* select = sharedSelect;
        if (shared) {
            sqlite3_bind_int(select, 1, cell->ID);
        } else {
            const QByteArray sql =
                QStringLiteral("SELECT Data FROM %1 ORDER BY ID").arg(r.db->GetStatTableName(cell)).toUtf8();
            sqlite3_prepare_v2(raw, sql.constData(), -1, &select, nullptr);
        }
        while (select && sqlite3_step(select) == SQLITE_ROW) {
            const auto* blob = static_cast<const Bytef*>(sqlite3_column_blob(select, 0));
            const int size = sqlite3_column_bytes(select, 0);
            if (!blob || size <= 68)
                continue;
            uLongf length = uLongf(out.size());
            if (uncompress(out.data(), &length, blob + 68, uLong(size - 68)) == Z_OK)
                total += length;
        }
        if (shared)
            sqlite3_reset(select);
        else
            sqlite3_finalize(select);
    }
    sqlite3_finalize(sharedSelect);
    return total;
}

void BM_BareValueBlobs(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    sqlite3* raw = nullptr;
    if (sqlite3_open16(r.db->GetDbFilePath().utf16(), &raw) != SQLITE_OK) {
        state.SkipWithError("no raw connection");
        return;
    }
    std::vector<Bytef> out(1 << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(BareValueBlobs(r, raw, out));
    sqlite3_close(raw);
}
BENCHMARK(BM_BareValueBlobs)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

void BM_AlarmReport(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    for (auto _ : state) {
        CAlarmReport report;
        report.SetItems({r.root});
        QString html;
        benchmark::DoNotOptimize(report.BuildHtml(html));
    }
}
BENCHMARK(BM_AlarmReport)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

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

void BM_BareValueBlobsCold(benchmark::State& state)
{
    ReadingsDb& r = Readings(state.range(0));
    std::vector<Bytef> out(1 << 20);
    for (auto _ : state) {
        state.PauseTiming();
        sqlite3* raw = nullptr;
        if (sqlite3_open16(r.db->GetDbFilePath().utf16(), &raw) != SQLITE_OK) {
            state.SkipWithError("no raw connection");
            return;
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(BareValueBlobs(r, raw, out));
        state.PauseTiming();
        sqlite3_close(raw);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BareValueBlobsCold)->Arg(500)->Arg(5000)->Unit(benchmark::kMillisecond);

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
    PrintComparison(reporter, "alarm report of 500 cells x 200 readings against bare SQL reads of the value blobs",
                    "BM_AlarmReport", "BM_BareValueBlobs", 500, "within 2");
    PrintComparison(reporter, "first alarm report on a new connection, 500 cells, against bare reads on a new one",
                    "BM_AlarmReportCold", "BM_BareValueBlobsCold", 500, "within 2");
    PrintComparison(reporter, "value read of 500 cells x 200 readings against bare SQL reads", "BM_ReadAllValues",
                    "BM_BareValueBlobs", 500, "within 1.5");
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
