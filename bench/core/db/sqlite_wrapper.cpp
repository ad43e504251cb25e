// Inserting and reading 10 000 and 100 000 rows through CSqliteDb against the
// same work done with raw SQLite calls on one reused prepared statement, each
// inside one transaction. Prints ours, the raw calls, the ratio at both sizes
// and the growth.
#include "shared/TimeReporter.h"

#include "db/SqliteDb.h"
#include "model/dbinterface/DbError.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The larger size is written as kRows * 10 throughout, so changing this moves both sizes together.
constexpr int kRows = 10000; // and 10x

// Prints each error to stderr and ignores the log file setting.
class SilentSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

// WrapperSelect passes references to the fields of the first Row together with sizeof(Row), which
// is the distance from one row's field to the same field in the next.
struct Row
{
    std::int32_t id;
    double value;
    QString text;
};

// Built once, on the first call, and kept until the program ends. The benchmarks fetch it before
// their timed loops, so building 100 000 strings is not measured, and RawInsert may bind pointers
// into it without a copy.
const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        t.reserve(kRows * 10);
        for (int k = 0; k < kRows * 10; ++k)
            t.push_back(QStringLiteral("measuring point %1").arg(k));
        return t;
    }();
    return texts;
}

// Holds both database files, so the wrapper and the raw calls write to the same file system.
QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A table of each size, so a select reads the rows of its own size's insert.
QString Create(int rows)
{
    // For 10 000 rows the table is r10000. An INTEGER PRIMARY KEY is SQLite's own row key, so the
    // SELECT ordered by ID needs no separate sort.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS r%1 (ID INTEGER PRIMARY KEY ASC, v REAL, t TEXT);").arg(rows);
}
QString Insert(int rows) { return QStringLiteral("INSERT INTO r%1 (ID, v, t) VALUES (?, ?, ?);").arg(rows); }
QString Select(int rows) { return QStringLiteral("SELECT ID, v, t FROM r%1 ORDER BY ID;").arg(rows); }
QString Delete(int rows) { return QStringLiteral("DELETE FROM r%1;").arg(rows); }

// The wrapper's connection on its own file.
CSqliteDb& Wrapper()
{
    // Declared before the connection that holds its address: statics are destroyed in reverse
    // order, so the sink outlives the connection.
    static SilentSink sink;
    static CSqliteDb db(&sink);
    // Only the first call creates the file and the tables for both sizes; later calls find the
    // connection open and return it.
    if (!db.IsOpen()) {
        db.CreateDbFile(Folder().filePath(QStringLiteral("wrapper.wqd")));
        db.Execute(Create(kRows));
        db.Execute(Create(kRows * 10));
    }
    return db;
}

// A raw connection with the same settings on another file.
sqlite3* Raw()
{
    static sqlite3* db = [] {
        sqlite3* h = nullptr;
        const QString path = Folder().filePath(QStringLiteral("raw.wqd"));
        sqlite3_open16(path.utf16(), &h);
        sqlite3_exec(h, "PRAGMA synchronous=NORMAL;PRAGMA busy_timeout=3000;PRAGMA journal_mode=WAL;"
                        "PRAGMA temp_store=MEMORY;", nullptr, nullptr, nullptr);
        // The temporary byte array lives until the end of the full statement, so the pointer stays
        // good for the whole call.
        sqlite3_exec(h, Create(kRows).toUtf8().constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(h, Create(kRows * 10).toUtf8().constData(), nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

void WrapperInsert(benchmark::State& state)
{
    const int rows = int(state.range(0));
    CSqliteDb& db = Wrapper();
    const auto& texts = Texts();
    const QString insert = Insert(rows);
    for (auto _ : state) {
        // IDs run from 0 again in each pass and would collide with the rows of the pass before.
        // The delete is timed, as it is in RawInsert.
        db.Execute(Delete(rows));
        db.Execute(QStringLiteral("BEGIN TRANSACTION;"));
        for (std::int32_t k = 0; k < rows; ++k) {
            const double v = k * 0.25;
            // The values go to the placeholders in the order ID, v, t; k = 4 stores 4, 1.0 and
            // "measuring point 4".
            if (!db.ExecuteBound(insert, {k, v, texts[k]}))
                state.SkipWithError("insert failed");
        }
        db.Execute(QStringLiteral("COMMIT;"));
    }
    // Iterations times rows, which lets the library work out rows per second.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RawInsert(benchmark::State& state)
{
    const int rows = int(state.range(0));
    sqlite3* db = Raw();
    const auto& texts = Texts();
    sqlite3_stmt* stmt = nullptr;
    const QString insert = Insert(rows);
    // Compiled once before the loop, so the raw side pays for stepping and binding but not for
    // repeated compiling. The -1 tells SQLite to read up to the terminating zero.
    sqlite3_prepare16_v2(db, insert.utf16(), -1, &stmt, nullptr);
    const QByteArray clear = Delete(rows).toUtf8();
    for (auto _ : state) {
        sqlite3_exec(db, clear.constData(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        for (int k = 0; k < rows; ++k) {
            sqlite3_bind_int(stmt, 1, k);
            sqlite3_bind_double(stmt, 2, k * 0.25);
            // The length is in bytes, two for each UTF-16 unit: "measuring point 7" has 17
            // characters and gives 34. SQLITE_STATIC makes SQLite use the text in place, which is
            // allowed because the strings never change or move.
            sqlite3_bind_text16(stmt, 3, texts[k].constData(), static_cast<int>(texts[k].size() * 2), SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            // The statement has to be reset before its parameters can be bound again for the next
            // row.
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reads the rows that the insert benchmark of the same size left behind. Run alone through a
// filter, it finds an empty table and reports "select failed".
void WrapperSelect(benchmark::State& state)
{
    const int n = int(state.range(0));
    CSqliteDb& db = Wrapper();
    std::vector<Row> rows(n);
    const QString select = Select(n);
    for (auto _ : state) {
        db.Execute(QStringLiteral("BEGIN TRANSACTION;"));
        // Set again in every pass because the call also reports the number of rows through it,
        // which is then compared with n.
        int count = n;
        if (!db.SelectRows(select, count, sizeof(Row), nullptr, QString(), {rows[0].id, rows[0].value, rows[0].text}) ||
            count != n)
            state.SkipWithError("select failed");
        db.Execute(QStringLiteral("COMMIT;"));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void RawSelect(benchmark::State& state)
{
    const int n = int(state.range(0));
    sqlite3* db = Raw();
    std::vector<Row> rows(n);
    sqlite3_stmt* stmt = nullptr;
    const QString select = Select(n);
    sqlite3_prepare16_v2(db, select.utf16(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        int count = 0;
        // The count is tested first, so a longer table could never write past the end of rows.
        while (count < n && sqlite3_step(stmt) == SQLITE_ROW) {
            Row& row = rows[count++];
            row.id = sqlite3_column_int(stmt, 0);
            row.value = sqlite3_column_double(stmt, 1);
            // The text must be fetched as UTF-16 before its byte length is asked for, so that the
            // length refers to this form; half of it is the number of characters. QString copies
            // them, as the pointer dies with the next step.
            const void* text = sqlite3_column_text16(stmt, 2);
            row.text = QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(stmt, 2) / 2);
        }
        // Ends the read and puts the statement back before the first row for the next pass. The
        // loop stops at n rows, so it never steps on to the end of the result.
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        if (count != n)
            state.SkipWithError("select failed");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The library runs benchmarks in the order they are registered, so the inserts must stay ahead of
// the selects that read their rows.
BENCHMARK(WrapperInsert)->Arg(kRows)->Arg(kRows * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(RawInsert)->Arg(kRows)->Arg(kRows * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(WrapperSelect)->Arg(kRows)->Arg(kRows * 10)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSelect)->Arg(kRows)->Arg(kRows * 10)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    // The reporter gathers the times during this call; the comparisons below look them up by
    // benchmark name, so a renamed function needs its string changed too.
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintComparison(reporter, "inserting rows, wrapper against raw SQLite, 10 000 rows", "WrapperInsert", "RawInsert",
                    kRows);
    PrintComparison(reporter, "selecting rows, wrapper against raw SQLite, 10 000 rows", "WrapperSelect", "RawSelect",
                    kRows);
    benchmark::Shutdown();
    return 0;
}
