// Import of an old plant from a real Access (JET4) file through Debian's
// mdbtools ODBC driver: 1 000 static cells of 100 values and 1 000 spectrum
// cells of 2 records, 5 of each kind on a point, and ten times that, against a bare scan of the same
// tables and columns through the ODBC API alone (every row and byte counted
// and checked against what the file holds). Prints ours, the baseline, the
// ratio at both sizes and the growth (goals: within 2x; 10x the cells within
// 12x the time), then the peak resident memory of each import in a process of
// its own (goal: 10x the cells within 12x the memory).

#include "shared/ImportBench.h"
#include "shared/TimeReporter.h"

#include "desktop/db_admin/OldDbTestReader.h"
#include "support/Jet4Fixture.h"

#include "common/DataPaths.h"
#include "db_admin/ConversionLog.h"
#include "db_admin/ImportDbDlgModel.h"
#include "db_admin/PvxDb.h"
#include "db/DbSqlite.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kCells = 1000;       // of each kind
constexpr int kValues = 100;       // per static cell, 32 bytes each
constexpr int kRecords = 2;        // per spectrum cell
constexpr int kLines = 400;        // per record, 6 bytes each
constexpr int kCellsPerPoint = 5;  // of each kind
constexpr int kCellHeader = 278;
constexpr int kConditions = 72;
constexpr int kRecordHeader = 130;

QTemporaryDir* g_dir = nullptr;
QByteArray g_preload; // see main
std::map<int, QString> g_files; // by cells of each kind
int g_run = 0;

void Put32(QByteArray& b, int at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void PutF(QByteArray& b, int at, float v) { std::memcpy(b.data() + at, &v, 4); }
void PutD(QByteArray& b, int at, double v) { std::memcpy(b.data() + at, &v, 8); }

// What the file holds, to check the bare scan against.
struct Expected
{
    long long rows = 0;
    long long bytes = 0; // of the long binary columns
};

Expected ExpectedOf(int cells)
{
    Expected e;
    const long long points = (cells + kCellsPerPoint - 1) / kCellsPerPoint;
    e.rows = 1 + points + 2LL * cells + 1LL * cells * kRecords;
    e.bytes = 42LL * (1 + points) + 2LL * cells * (kCellHeader + kConditions) + 1LL * cells * kValues * 32 +
              1LL * cells * kRecords * (kRecordHeader + kLines * 6);
    return e;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

bool Insert(sqlite3_stmt* stmt, const std::vector<QVariant>& values)
{
    for (int k = 0; k < int(values.size()); ++k) {
        const QVariant& v = values[std::size_t(k)];
        switch (v.typeId()) {
        case QMetaType::Int: sqlite3_bind_int(stmt, k + 1, v.toInt()); break;
        case QMetaType::Double: sqlite3_bind_double(stmt, k + 1, v.toDouble()); break;
        case QMetaType::QByteArray:
            sqlite3_bind_blob(stmt, k + 1, v.toByteArray().constData(), int(v.toByteArray().size()), SQLITE_TRANSIENT);
            break;
        case QMetaType::QString: sqlite3_bind_text(stmt, k + 1, v.toString().toUtf8().constData(), -1, SQLITE_TRANSIENT); break;
        default: sqlite3_bind_null(stmt, k + 1); break;
        }
    }
    const bool ok = sqlite3_step(stmt) == SQLITE_DONE;
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

// The plant of cells static and cells spectrum cells on points of five each: its
// SQLite stand-in, which the JET4 writer turns into a real Access file (the
// writer reads a stand-in itself; a description of this size through its pipe
// takes minutes).
QString WritePlant(const QString& path, int cells)
{
    const QString standIn = path + QStringLiteral(".db");
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(standIn).constData(), &db) != SQLITE_OK)
        return QStringLiteral("cannot write ") + standIn;
    bool ok = Exec(db, "PRAGMA journal_mode=OFF; BEGIN;") &&
              Exec(db, "CREATE TABLE TreeTable(Ident INTEGER, ParentId INTEGER, SortId INTEGER, Name TEXT, "
                       "Mode INTEGER, Status INTEGER, TypeBmpId INTEGER, MachineType INTEGER, Rpm REAL, Sensor BLOB, "
                       "BearName TEXT, BearName_2 TEXT, BearName_3 TEXT, BearName_4 TEXT, BearName_5 TEXT)") &&
              Exec(db, "CREATE TABLE TreeBase(Ident INTEGER, TreeId INTEGER, DataType INTEGER, SortId INTEGER, "
                       "RefDataId INTEGER, Name TEXT, Status INTEGER, InstrumentType INTEGER, SelectType INTEGER, "
                       "Header BLOB, MeasureConditions BLOB, StaticDataSize INTEGER, Data BLOB)") &&
              Exec(db, "CREATE TABLE StaticTable(Ident INTEGER, CellId INTEGER, DataSize INTEGER, Data BLOB)") &&
              Exec(db, "CREATE TABLE DynamicData(Ident INTEGER, CellId INTEGER, DataTime TIMESTAMP, mSec INTEGER, "
                       "Header BLOB, Data BLOB)") &&
              Exec(db, "CREATE TABLE BandData(Ident INTEGER, Header BLOB, Name TEXT, Data BLOB)");
    sqlite3_stmt* tree = nullptr;
    sqlite3_stmt* base = nullptr;
    sqlite3_stmt* records = nullptr;
    ok = ok && sqlite3_prepare_v2(db, "INSERT INTO TreeTable VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &tree, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO TreeBase VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)", -1, &base, nullptr) == SQLITE_OK &&
         sqlite3_prepare_v2(db, "INSERT INTO DynamicData VALUES(?,?,?,?,?,?)", -1, &records, nullptr) == SQLITE_OK;

    QByteArray sensor(42, '\0');
    ok = ok && Insert(tree, {1, 0, 10, QStringLiteral("Plant"), 0, 0, 0, 0, 0.0, sensor});
    Put32(sensor, 4, 0x10000);
    Put32(sensor, 8, 24); // g
    PutF(sensor, 12, 100.0f);
    // Points of kCellsPerPoint cells of each kind, as plants have them.
    const int points = (cells + kCellsPerPoint - 1) / kCellsPerPoint;
    for (int p = 0; ok && p < points; ++p)
        ok = Insert(tree, {2 + p, 1, 20 + p, QStringLiteral("Point %1").arg(p), 0x20, 0, 0, 0, 0.0, sensor});

    QByteArray header(kCellHeader, '\0');
    header[3] = 8; // milli
    Put32(header, 6, 6); // m/s
    PutD(header, 10, 1.0);
    const QByteArray conditions(kConditions, '\0');
    QByteArray recordHeader(kRecordHeader, '\0');
    Put32(recordHeader, 4, 7u << 8);
    Put32(recordHeader, 28, kLines);
    PutD(recordHeader, 32, 1.0);
    QByteArray lines(kLines * 6, '\0');
    int ident = 0;
    int recordIdent = 0;
    for (int n = 0; ok && n < cells; ++n) {
        QByteArray values(kValues * 32, '\0');
        for (int i = 0; i < kValues; ++i) {
            const std::uint16_t date[7] = {2020, 1, std::uint16_t(1 + n % 28), std::uint16_t(i / 60), std::uint16_t(i % 60), 0, 0};
            std::memcpy(values.data() + i * 32, date, 14);
            PutD(values, i * 32 + 14, double(n + i));
        }
        ++ident;
        const int point = 2 + n / kCellsPerPoint;
        ok = ok && Insert(base, {ident, point, 1, ident * 10, 0, QStringLiteral("Values %1").arg(n), 0, 8100, 0, header,
                                 conditions, int(values.size()), values});
        ++ident;
        ok = ok && Insert(base, {ident, point, 2, ident * 10, 0, QStringLiteral("Spectrum %1").arg(n), 0, 8100, 0, header,
                                 conditions, 0});
        for (int r = 0; ok && r < kRecords; ++r) {
            for (int k = 0; k < kLines; ++k)
                PutF(lines, k * 6, float(1 + (n + r + k) % 97));
            const QString when = QStringLiteral("2021-03-%1 %2:%3:00")
                                     .arg(1 + r, 2, 10, QLatin1Char('0'))
                                     .arg(n % 24, 2, 10, QLatin1Char('0'))
                                     .arg(n / 24 % 60, 2, 10, QLatin1Char('0'));
            ok = Insert(records, {++recordIdent, ident, when, 0, recordHeader, lines});
        }
    }
    sqlite3_finalize(tree);
    sqlite3_finalize(base);
    sqlite3_finalize(records);
    ok = ok && Exec(db, "COMMIT;");
    sqlite3_close(db);
    if (!ok)
        return QStringLiteral("cannot write ") + standIn;
    const QString error = jet4::WriteFileFromSqlite(standIn, path);
    QFile::remove(standIn);
    return error;
}

bool Prepare()
{
    if (g_dir)
        return true;
    g_dir = new QTemporaryDir;
    if (!importbench::UseFolders(g_dir->path()))
        return false;
    // The log viewer is a window; the benchmark has none.
    SetConversionLogViewer([](const QString&) {});
    for (int cells : {kCells, 10 * kCells}) {
        g_files[cells] = g_dir->path() + QStringLiteral("/plant%1.mdb").arg(cells);
        const QString error = WritePlant(g_files[cells], cells);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "%s\n", error.toLocal8Bit().constData());
            return false;
        }
    }
    return true;
}

std::unique_ptr<DB_SQLite> NewTarget() { return importbench::NewTarget(g_dir->path(), ++g_run); }

bool Import(const QString& file)
{
    std::unique_ptr<DB_SQLite> target = NewTarget();
    OldDbSource source;
    source.databasePath = file;
    std::unique_ptr<CPVX_DB> reader = CreateOldDbReader(source, nullptr);
    const bool ok = target && reader && reader->Convert(target.get());
    if (!ok && reader)
        std::fprintf(stderr, "import: %s\n", reader->GetFailureText().toLocal8Bit().constData());
    if (target)
        target->Close();
    return ok;
}

void BM_ImportAccessFile(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("fixture");
        return;
    }
    const QString& file = g_files[int(state.range(0))];
    for (auto _ : state) {
        if (!Import(file)) {
            state.SkipWithError("conversion");
            return;
        }
    }
}

// The file through the ODBC API alone: each table's columns the import reads,
// every row fetched, long binary values read whole in pieces.
class BareScan : public importbench::BareConnection
{
public:
    bool Connect(const QString& path)
    {
        const QByteArray text = QStringLiteral("Driver={MDBTools};DBQ=%1;").arg(path).toUtf8();
        return ConnectWith(text);
    }
    // types: the C type of each column; SQL_C_BINARY values are read in pieces.
    bool Scan(const char* sql, const std::vector<SQLSMALLINT>& types, Expected& seen)
    {
        if (!SQL_SUCCEEDED(SQLExecDirect(m_stmt, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql)), SQL_NTS)))
            return false;
        SQLRETURN rc = SQL_SUCCESS;
        while (SQL_SUCCEEDED(rc = SQLFetch(m_stmt))) {
            ++seen.rows;
            for (std::size_t c = 0; c < types.size(); ++c) {
                SQLLEN got = 0;
                if (types[c] != SQL_C_BINARY) {
                    SQLGetData(m_stmt, SQLUSMALLINT(c + 1), types[c], m_buffer.data(), SQLLEN(m_buffer.size()), &got);
                    continue;
                }
                SQLRETURN part = SQL_SUCCESS_WITH_INFO;
                while (part == SQL_SUCCESS_WITH_INFO) {
                    part = SQLGetData(m_stmt, SQLUSMALLINT(c + 1), SQL_C_BINARY, m_buffer.data(),
                                      SQLLEN(m_buffer.size()), &got);
                    if (SQL_SUCCEEDED(part) && got > 0)
                        seen.bytes += std::min<SQLLEN>(got, SQLLEN(m_buffer.size()));
                }
            }
        }
        SQLCloseCursor(m_stmt);
        return rc == SQL_NO_DATA;
    }

private:
    std::vector<unsigned char> m_buffer = std::vector<unsigned char>(8192);
};

bool ScanFile(const QString& file, Expected& seen)
{
    const SQLSMALLINT L = SQL_C_SLONG, D = SQL_C_DOUBLE, T = SQL_C_WCHAR, B = SQL_C_BINARY, S = SQL_C_TYPE_TIMESTAMP;
    BareScan scan;
    return scan.Connect(file) &&
           scan.Scan("SELECT Ident, ParentId, SortId, Name, Mode, Status, TypeBmpId, MachineType, Rpm, Sensor, "
                     "BearName, BearName_2, BearName_3, BearName_4, BearName_5 FROM TreeTable",
                     {L, L, L, T, L, L, L, L, D, B, T, T, T, T, T}, seen) &&
           scan.Scan("SELECT Ident, TreeId, DataType, SortId, RefDataId, Name, Status, InstrumentType, SelectType, "
                     "Header, MeasureConditions, StaticDataSize, Data FROM TreeBase",
                     {L, L, L, L, L, T, L, L, L, B, B, L, B}, seen) &&
           scan.Scan("SELECT Ident, CellId, DataSize, Data FROM StaticTable", {L, L, L, B}, seen) &&
           scan.Scan("SELECT Ident, CellId, DataTime, mSec, Header, Data FROM DynamicData", {L, L, S, L, B, B}, seen);
}

void BM_BareScan(benchmark::State& state)
{
    if (!Prepare()) {
        state.SkipWithError("fixture");
        return;
    }
    const int cells = int(state.range(0));
    const Expected expected = ExpectedOf(cells);
    for (auto _ : state) {
        Expected seen;
        if (!ScanFile(g_files[cells], seen) || seen.rows != expected.rows || seen.bytes != expected.bytes) {
            std::fprintf(stderr, "scan: %lld rows, %lld bytes; the file holds %lld rows, %lld bytes\n", seen.rows,
                         seen.bytes, expected.rows, expected.bytes);
            state.SkipWithError("bare scan");
            return;
        }
    }
}

// With --benchmark_filter, "/1000$" is the small size alone.
BENCHMARK(BM_ImportAccessFile)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BareScan)->Arg(kCells)->Arg(10 * kCells)->Unit(benchmark::kMillisecond)->Iterations(1);

long StatusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(key) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child's side: the import or the scan of a file prepared by the parent;
// prints the resident memory before and the high-water mark after.
int RunForPeak(const QString& what, const QString& file, int cells)
{
    g_dir = new QTemporaryDir;
    platform::SetProgramFolderOverride(g_dir->path());
    platform::SetCommonAppDataOverride(g_dir->path() + QStringLiteral("/common"));
    ResetDataFolderForTests();
    QDir().mkpath(GetDataFolder());
    SetConversionLogViewer([](const QString&) {});
    const long before = StatusKb("VmRSS");
    bool ok = false;
    if (what == QLatin1String("import")) {
        ok = Import(file);
    } else {
        Expected seen;
        const Expected expected = ExpectedOf(cells);
        ok = ScanFile(file, seen) && seen.rows == expected.rows && seen.bytes == expected.bytes;
    }
    std::printf("%ld %ld\n", before, StatusKb("VmHWM"));
    delete g_dir;
    return ok ? 0 : 1;
}

// Peak resident growth in kB of what in a process of its own, or -1.
long PeakKb(const char* what, int cells)
{
    QProcess child;
    // The child is this program: it gets the preload the parent kept from its helpers.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!g_preload.isEmpty())
        environment.insert(QStringLiteral("LD_PRELOAD"), QString::fromLocal8Bit(g_preload));
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--peak"), QLatin1String(what), g_files[cells], QString::number(cells)});
    if (!child.waitForFinished(1800000) || child.exitCode() != 0)
        return -1;
    const QStringList figures = QString::fromLatin1(child.readAllStandardOutput()).split(QLatin1Char(' '));
    return figures.size() == 2 ? figures[1].trimmed().toLong() - figures[0].toLong() : -1;
}

} // namespace

int main(int argc, char** argv)
{
    // The sanitizer build is run with the program's own db_server preloaded
    // (LD_PRELOAD="libasan.so.8 libubsan.so.1 .../libdb_server.so"): Qt
    // WebEngine, which every desktop benchmark links, brings a copy of a
    // shared_ptr vtable without type information that the vptr check refuses.
    // The writer's interpreter must not inherit it.
    g_preload = qgetenv("LD_PRELOAD");
    qunsetenv("LD_PRELOAD");
    QCoreApplication app(argc, argv);
    if (argc == 5 && std::string(argv[1]) == "--peak") {
        // The parent registered the driver in its folder; the child reads the same.
        return RunForPeak(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]));
    }
    if (!Prepare())
        return 1;
    benchmark::Initialize(&argc, argv);
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    PrintComparison(reporter,
                    "import of 1 000 static cells of 100 values and 1 000 spectrum cells of 2 records from a real "
                    "JET4 file vs a bare ODBC scan",
                    "BM_ImportAccessFile", "BM_BareScan", kCells, "ratio within 2, growth within 12");
    const long import1 = PeakKb("import", kCells), import10 = PeakKb("import", 10 * kCells);
    const long scan1 = PeakKb("scan", kCells), scan10 = PeakKb("scan", 10 * kCells);
    std::printf("peak resident growth, import: %ld kB at 1x, %ld kB at 10x (growth %.2fx, goal within 12); "
                "bare scan: %ld kB at 1x, %ld kB at 10x\n",
                import1, import10, import1 > 0 ? double(import10) / double(import1) : 0.0, scan1, scan10);
    delete g_dir;
    return 0;
}
