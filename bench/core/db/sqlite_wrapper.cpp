// Inserting and reading 100 000 rows through CSqliteDb against the same work done
// with raw SQLite calls on one reused prepared statement, each inside one
// transaction. Prints both rates and their ratio.
#include "db/SqliteDb.h"
#include "model/dbinterface/DbError.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kRows = 100000;

class SilentSink : public IDbError
{
public:
    void ShowError(const QString& text) override { std::fprintf(stderr, "%s\n", qPrintable(text)); }
    void SetLogFile(const QString&) override {}
};

struct Row
{
    std::int32_t id;
    double value;
    QString text;
};

const std::vector<QString>& Texts()
{
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        t.reserve(kRows);
        for (int k = 0; k < kRows; ++k)
            t.push_back(QStringLiteral("measuring point %1").arg(k));
        return t;
    }();
    return texts;
}

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

const QString kCreate = QStringLiteral("CREATE TABLE IF NOT EXISTS r (ID INTEGER PRIMARY KEY ASC, v REAL, t TEXT);");
const QString kInsert = QStringLiteral("INSERT INTO r (ID, v, t) VALUES (?, ?, ?);");
const QString kSelect = QStringLiteral("SELECT ID, v, t FROM r ORDER BY ID;");

// The wrapper's connection on its own file.
CSqliteDb& Wrapper()
{
    static SilentSink sink;
    static CSqliteDb db(&sink);
    if (!db.IsOpen()) {
        db.CreateDbFile(Folder().filePath(QStringLiteral("wrapper.wqd")));
        db.Execute(kCreate);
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
        sqlite3_exec(h, kCreate.toUtf8().constData(), nullptr, nullptr, nullptr);
        return h;
    }();
    return db;
}

void WrapperInsert(benchmark::State& state)
{
    CSqliteDb& db = Wrapper();
    const auto& texts = Texts();
    for (auto _ : state) {
        db.Execute(QStringLiteral("DELETE FROM r;"));
        db.Execute(QStringLiteral("BEGIN TRANSACTION;"));
        for (std::int32_t k = 0; k < kRows; ++k) {
            const double v = k * 0.25;
            if (!db.ExecuteBound(kInsert, {k, v, texts[k]}))
                state.SkipWithError("insert failed");
        }
        db.Execute(QStringLiteral("COMMIT;"));
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawInsert(benchmark::State& state)
{
    sqlite3* db = Raw();
    const auto& texts = Texts();
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare16_v2(db, kInsert.utf16(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "DELETE FROM r;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        for (int k = 0; k < kRows; ++k) {
            sqlite3_bind_int(stmt, 1, k);
            sqlite3_bind_double(stmt, 2, k * 0.25);
            sqlite3_bind_text16(stmt, 3, texts[k].constData(), static_cast<int>(texts[k].size() * 2), SQLITE_STATIC);
            if (sqlite3_step(stmt) != SQLITE_DONE)
                state.SkipWithError("insert failed");
            sqlite3_reset(stmt);
        }
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void WrapperSelect(benchmark::State& state)
{
    CSqliteDb& db = Wrapper();
    std::vector<Row> rows(kRows);
    for (auto _ : state) {
        db.Execute(QStringLiteral("BEGIN TRANSACTION;"));
        int count = kRows;
        if (!db.SelectRows(kSelect, count, sizeof(Row), nullptr, QString(), {rows[0].id, rows[0].value, rows[0].text}) ||
            count != kRows)
            state.SkipWithError("select failed");
        db.Execute(QStringLiteral("COMMIT;"));
        benchmark::DoNotOptimize(rows.data());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void RawSelect(benchmark::State& state)
{
    sqlite3* db = Raw();
    std::vector<Row> rows(kRows);
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare16_v2(db, kSelect.utf16(), -1, &stmt, nullptr);
    for (auto _ : state) {
        sqlite3_exec(db, "BEGIN TRANSACTION;", nullptr, nullptr, nullptr);
        int count = 0;
        while (count < kRows && sqlite3_step(stmt) == SQLITE_ROW) {
            Row& row = rows[count++];
            row.id = sqlite3_column_int(stmt, 0);
            row.value = sqlite3_column_double(stmt, 1);
            const void* text = sqlite3_column_text16(stmt, 2);
            row.text = QString(static_cast<const QChar*>(text), sqlite3_column_bytes16(stmt, 2) / 2);
        }
        sqlite3_reset(stmt);
        sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        if (count != kRows)
            state.SkipWithError("select failed");
        benchmark::DoNotOptimize(rows.data());
    }
    sqlite3_finalize(stmt);
    state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(WrapperInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(RawInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(WrapperSelect)->Unit(benchmark::kMillisecond);
BENCHMARK(RawSelect)->Unit(benchmark::kMillisecond);

class RateReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            const auto it = run.counters.find("items_per_second");
            if (it != run.counters.end())
                rates[run.benchmark_name()] = it->second.value;
        }
    }
    std::map<std::string, double> rates;
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* kinds[] = {"Insert", "Select"};
    for (const char* kind : kinds) {
        const double wrapper = reporter.rates[std::string("Wrapper") + kind];
        const double raw = reporter.rates[std::string("Raw") + kind];
        if (wrapper > 0 && raw > 0)
            std::printf("%s: wrapper %.0f rows/s, raw %.0f rows/s, raw/wrapper time ratio %.2f\n", kind, wrapper, raw,
                        raw / wrapper);
    }
    benchmark::Shutdown();
    return 0;
}
