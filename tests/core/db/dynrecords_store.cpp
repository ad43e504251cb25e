/*
 * Stores measured records of several kinds through DB_SQLite and checks what comes back. Generated
 * items and a header go into a Save call, which completes the header with bounds and type before
 * writing the row; a Read call then returns the header and an array that the test must free. A
 * second, raw SQLite connection to the same file looks at the stored column images or damages
 * rows, so that the readers' refusals can be tested. One parameterized test takes all kinds
 * through both table layouts, raw and packed; the others cover rewriting, listing, deleting,
 * repeated times and damaged data. DynCompress lives outside the fixture, which therefore resets
 * it before and after each test.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/dbinterface/DynRecordHeader.h"
#include "common/DataPaths.h"
#include "platform/Paths.h"

#include <QDir>
#include <QtEndian>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

namespace {

using dbtest::RecordingSink;

// A second connection to the same file, for looking at and damaging rows.
class RawDb
{
public:
    // utf16() gives the null-terminated text in native byte order that sqlite3_open16 expects.
    // SQLite would create a missing file, so a RawDb is of use only after the fixture has made the
    // database.
    explicit RawDb(const QString& path) { sqlite3_open16(path.utf16(), &m_db); }
    ~RawDb() { sqlite3_close(m_db); }
    bool Exec(const QString& sql)
    {
        return sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    // The value's SQLite type name and its 8 bytes (REAL bits or BLOB bytes).
    std::pair<QString, std::uint64_t> Image(const QString& table, const QString& column, int id)
    {
        sqlite3_stmt* stmt = nullptr;
        // Table and column names cannot be bound as SQL parameters, so they are put into the text.
        // The first arg call fills %1, in both places, and %2; the second fills the remaining %3.
        const QString sql = QStringLiteral("SELECT typeof(%1), %1 FROM %2 WHERE ID = %3").arg(column, table).arg(id);
        sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &stmt, nullptr);
        // Stays an empty name and 0 when no row has the ID. A blob of a length other than 8 gives
        // the name "blob" with 0 as its bits.
        std::pair<QString, std::uint64_t> result;
        if (sqlite3_step(stmt) == SQLITE_ROW) {
            result.first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
            if (result.first == QLatin1String("real")) {
                // The bits are taken rather than the number, because the column carries a byte
                // image whose value as a double means nothing.
                result.second = std::bit_cast<std::uint64_t>(sqlite3_column_double(stmt, 1));
            } else if (result.first == QLatin1String("blob") && sqlite3_column_bytes(stmt, 1) == 8) {
                // Copied with memcpy because SQLite promises no alignment for a blob. On a
                // little-endian machine the first stored byte becomes the lowest, which matches
                // how ByteImagesKeepEveryBit reads the header.
                std::memcpy(&result.second, sqlite3_column_blob(stmt, 1), 8);
            }
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* m_db = nullptr;
};

// Headers are compared as their stored bytes. A member-wise == would fail for a NaN, which one
// case below puts into the header on purpose.
QByteArray Bytes(const DynRecordHeader& h) { return h.ToBytes(); }

FILETIME At(double ms) { return TimeValueToFileTime(ms); }

// Distinctive describing numbers; the writers set the bounds themselves.
DynRecordHeader MakeHeader(int count)
{
    DynRecordHeader h;
    h.Type = 0x40; // a bit other than the phase bit, which spectrum writers keep
    h.DataLength = count;
    // The fractions used here are exact in binary (0.625 is 5/8, 24.75 is 99/4), so they survive a
    // trip through float or double unchanged and can be compared with ==.
    h.FirstLineFreq = 2.5f;
    h.DataStep = 0.625;
    h.Avg = 4;
    h.FFTWindow = 2;
    h.Speed_Hz = 24.75;
    h.DC_A = -1.25f;
    h.DC_B = 3.5f;
    h.Instrument = 7;
    h.MaxSeverityId = 0;
    return h;
}

// Value starts at 1.0 for i = 0 and, within 8 items, peaks at about 4.99 for i = 5. None of those
// is negative, so a lower bound of 0 cannot come from the data. Status runs 0, 1, 2, 0 and so on.
std::vector<ValueItem> Values(int n)
{
    std::vector<ValueItem> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = ValueItem{float(std::sin(i * 0.3) * 4.0 + 1.0), std::uint8_t(i % 3)};
    return v;
}

// For 8 items Value1 falls from 2.5 at i = 0 to about 0.84 at i = 7, and Value2 rises from 0 to 7
// * 37 = 259. The literal bounds in Kinds() come from these numbers, so a change here must be
// carried over there.
std::vector<PairItem> Pairs(int n)
{
    std::vector<PairItem> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = PairItem{float(std::cos(i * 0.2) * 2.0 + 0.5), float((i * 37) % 360), std::uint8_t(i % 2)};
    return v;
}

// Amplitude runs from -1.0 to 2.5 over 8 items. Member1 lies above the largest signed 32-bit
// number, so it must be kept as unsigned on the way through the store.
std::vector<OrderItem> Orders(int n)
{
    std::vector<OrderItem> v(n);
    for (int i = 0; i < n; ++i) {
        v[i].Amplitude = float(i) * 0.5f - 1.0f;
        v[i].Phase = float(i * 10);
        v[i].Member1 = 0xA0000000u + i;
        v[i].Member2 = 0x5000u + i;
        v[i].Frequency = 12.5f * float(i + 1);
        v[i].Status = std::uint8_t(i);
    }
    return v;
}

// Gives each test a new database file with Route_Format 1 and packing off. The sink is declared
// before db and therefore outlives it, as the store holds a pointer to it.
class DynRecordsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        db->Route_Format = 1;
        DynCompress = false;
    }

    void TearDown() override
    {
        DynCompress = false;
        // The store goes before the test folders are cleared and the temporary directory is
        // removed, so its file is closed by then. root and the cells below it are not to be used
        // after this.
        db.reset();
        dbtest::ClearTestFolders();
    }

public:
    // Under the root, made on first use; Route_Format 1 keeps the records of
    // all cells in Tbl_Cell_Dyns, 0 a table per cell.
    template <class Cell>
    Cell* AddCell(const QString& name)
    {
        // root stays null until the first AddCell, so a test that passes root on by itself has to
        // add a cell first.
        if (!root) {
            root = new CBranch(db.get(), nullptr, 1);
            root->Name = QStringLiteral("Plant");
            // EXPECT instead of ASSERT, because ASSERT returns without a value and cannot stand in
            // a function that returns a pointer.
            EXPECT_TRUE(root->SaveToDb());
        }
        return dbtest::AddSavedCell<Cell>(db.get(), root, name);
    }

    // Under Route_Format 1 cells share this table, so raw statements on it must pick their rows by
    // ID.
    QString Table(CDataCell* cell) { return db->GetDynTableName(cell); }

protected:
    QTemporaryDir tmp;
    QString path;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr; // owned by db
};

// One kind of record: how to make its cell, store it and read it back.
struct KindCase
{
    const char* name;
    std::function<CDataCell*(DynRecordsTest&)> makeCell;
    // Stores the items of count n with header h; returns the writer's result.
    std::function<bool(I_Db&, CDataCell*, int&, const FILETIME&, DynRecordHeader&, int n)> store;
    // Reads back; fills header and the item values as floats (all members).
    std::function<bool(I_Db&, CDataCell*, int, FILETIME&, DynRecordHeader&, int n, std::vector<float>&)> read;
    std::function<std::vector<float>(int n)> expected;
    float min1, max1, min2, max2; // bounds the writer sets for 8 items
    // The test hands in 0x41. The plain spectrum writer clears bit 0 and leaves 0x40, the one with
    // phase keeps it set, and the other kinds end with 0.
    int type;                     // Type after the writer (given 0x40)
    bool packs;                   // DynCompress packs this kind (lossy)
};

// Lays the members of each item side by side: two floats for a ValueItem, three for a PairItem.
// MinOf and MaxOf get that number as their stride, so a member added here changes the stride
// there.
std::vector<float> Flatten(const std::vector<ValueItem>& v)
{
    std::vector<float> out;
    for (const auto& i : v)
        out.insert(out.end(), {i.Value, float(i.Status)});
    return out;
}
std::vector<float> Flatten(const std::vector<PairItem>& v)
{
    std::vector<float> out;
    for (const auto& i : v)
        out.insert(out.end(), {i.Value1, i.Value2, float(i.Status)});
    return out;
}

template <class Item>
std::vector<float> FlattenArray(const Item* items, int n)
{
    return Flatten(std::vector<Item>(items, items + n));
}

// Reads one record through a reader that hands out a new[] item array, flattened.
template <class Item, class Read>
bool ReadFlat(Read read, const DynRecordHeader& h, std::vector<float>& out)
{
    // Null from the start, so that the delete[] below does nothing if the reader fails without
    // handing out an array.
    Item* items = nullptr;
    const bool ok = read(items);
    // h is the very header that the read call has just filled, seen through a const reference, so
    // its DataLength is valid only after a successful read.
    if (ok)
        out = FlattenArray(items, h.DataLength);
    delete[] items;
    return ok;
}

// Takes one member out of a flattened list: stride 3 and member 1 visit the places 1, 4, 7 and so
// on. An empty list gives the largest float.
float MinOf(const std::vector<float>& v, int stride, int member)
{
    float m = std::numeric_limits<float>::max();
    for (std::size_t i = member; i < v.size(); i += stride)
        m = std::min(m, v[i]);
    return m;
}
// Starts from the negative of the largest float, because numeric_limits<float>::min() is the
// smallest positive number and would hide a list of negatives.
float MaxOf(const std::vector<float>& v, int stride, int member)
{
    float m = -std::numeric_limits<float>::max();
    for (std::size_t i = member; i < v.size(); i += stride)
        m = std::max(m, v[i]);
    return m;
}

const std::vector<KindCase>& Kinds()
{
    // Built once, on the first call. The stored functions capture nothing and receive the fixture
    // or database as an argument, so the table can be shared by tests that each have their own
    // store.
    static const std::vector<KindCase> kinds = {
        {"spectrum", [](DynRecordsTest& t) { return t.AddCell<CDataCellSpec>(QStringLiteral("Spectrum")); },
         [](I_Db& db, CDataCell* c, int& id, const FILETIME& ft, DynRecordHeader& h, int n) {
             // Spectrum bounds start from 0: Min1 is expected as 0 although the smallest value is
             // 1.0, while Max1 is the true maximum of about 4.99.
             const auto items = Values(n);
             return db.SaveSpectrumRecord(c, id, ft, h, items.data());
         },
         [](I_Db& db, CDataCell* c, int id, FILETIME& ft, DynRecordHeader& h, int n, std::vector<float>& out) {
             return ReadFlat<ValueItem>([&](ValueItem*& items) { return db.ReadSpectrumRecord(c, id, ft, h, items); }, h, out);
         },
         [](int n) { return Flatten(Values(n)); }, 0.0f, MaxOf(Flatten(Values(8)), 2, 0), 0.0f, 0.0f, 0x40, true},
        {"spectrum with phase", [](DynRecordsTest& t) { return t.AddCell<CDataCellEnvSpec>(QStringLiteral("Env")); },
         [](I_Db& db, CDataCell* c, int& id, const FILETIME& ft, DynRecordHeader& h, int n) {
             // Only Value1 enters the bounds here: Max1 is its 2.5, and Max2 stays 0 although
             // Value2 reaches 259.
             const auto items = Pairs(n);
             return db.SaveSpectrumRecordEx(c, id, ft, h, items.data());
         },
         [](I_Db& db, CDataCell* c, int id, FILETIME& ft, DynRecordHeader& h, int n, std::vector<float>& out) {
             return ReadFlat<PairItem>([&](PairItem*& items) { return db.ReadSpectrumRecordEx(c, id, ft, h, items); }, h, out);
         },
         [](int n) { return Flatten(Pairs(n)); }, 0.0f, 2.5f, 0.0f, 0.0f, 0x41, true},
        {"time waveform", [](DynRecordsTest& t) { return t.AddCell<CDataCellTime>(QStringLiteral("Time")); },
         [](I_Db& db, CDataCell* c, int& id, const FILETIME& ft, DynRecordHeader& h, int n) {
             // Unlike a spectrum, a waveform gets its real minimum, here the 1.0 of the first
             // item.
             const auto items = Values(n);
             return db.SaveTimeRecord(c, id, ft, h, items.data());
         },
         [](I_Db& db, CDataCell* c, int id, FILETIME& ft, DynRecordHeader& h, int n, std::vector<float>& out) {
             return ReadFlat<ValueItem>([&](ValueItem*& items) { return db.ReadTimeRecord(c, id, ft, h, items); }, h, out);
         },
         [](int n) { return Flatten(Values(n)); }, MinOf(Flatten(Values(8)), 2, 0), MaxOf(Flatten(Values(8)), 2, 0),
         0.0f, 0.0f, 0, true},
        {"orbit", [](DynRecordsTest& t) { return t.AddCell<CDataCellOrbit>(QStringLiteral("Orbit")); },
         [](I_Db& db, CDataCell* c, int& id, const FILETIME& ft, DynRecordHeader& h, int n) {
             // An orbit has bounds for both values: Min1 and Max1 from Value1, Min2 and Max2 from
             // Value2, here 0 and 259.
             const auto items = Pairs(n);
             return db.SaveOrbitRecord(c, id, ft, h, items.data());
         },
         [](I_Db& db, CDataCell* c, int id, FILETIME& ft, DynRecordHeader& h, int n, std::vector<float>& out) {
             return ReadFlat<PairItem>([&](PairItem*& items) { return db.ReadOrbitRecord(c, id, ft, h, items); }, h, out);
         },
         [](int n) { return Flatten(Pairs(n)); }, MinOf(Flatten(Pairs(8)), 3, 0), 2.5f, 0.0f, 259.0f, 0, true},
        {"KRYL", [](DynRecordsTest& t) { return t.AddCell<CDataCellKRYL>(QStringLiteral("KRYL")); },
         [](I_Db& db, CDataCell* c, int& id, const FILETIME& ft, DynRecordHeader& h, int n) {
             // Max1 is 259 here, which comes from Value2 and lies far above the 2.5 of Value1.
             // Min2 and Max2 stay 0.
             const auto items = Pairs(n);
             return db.SaveKRYLRecord(c, id, ft, h, items.data());
         },
         [](I_Db& db, CDataCell* c, int id, FILETIME& ft, DynRecordHeader& h, int n, std::vector<float>& out) {
             // Records of this kind are read back through the orbit reader.
             return ReadFlat<PairItem>([&](PairItem*& items) { return db.ReadOrbitRecord(c, id, ft, h, items); }, h, out);
         },
         [](int n) { return Flatten(Pairs(n)); }, 0.0f, 259.0f, 0.0f, 0.0f, 0, true},
        {"order analysis", [](DynRecordsTest& t) { return t.AddCell<CDataCellOrder>(QStringLiteral("Order")); },
         [](I_Db& db, CDataCell* c, int& id, const FILETIME& ft, DynRecordHeader& h, int n) {
             // The first amplitude is -1.0, but the expected Min1 is 0, so a negative amplitude
             // does not lower the bound.
             const auto items = Orders(n);
             return db.SaveOrderRecord(c, id, ft, h, items.data());
         },
         [](I_Db& db, CDataCell* c, int id, FILETIME& ft, DynRecordHeader& h, int n, std::vector<float>& out) {
             unsigned char* payload = nullptr;
             int length = 0;
             int form = -1;
             const bool ok = db.ReadDynRecordData(c, id, ft, h, payload, length, form);
             // Items are decoded only if form is 0 and the length is exactly the item count times
             // the stored size. Otherwise out stays empty and the test fails on the number of
             // values, without reading beyond the payload.
             if (ok && form == 0 && length == h.DataLength * OrderItem::kStoredSize) {
                 for (int i = 0; i < h.DataLength; ++i) {
                     const OrderItem item = OrderItem::ReadFrom(payload + i * OrderItem::kStoredSize);
                     out.insert(out.end(), {item.Amplitude, item.Phase, float(item.Member1), float(item.Member2),
                                            item.Frequency, float(item.Status)});
                 }
             }
             // This payload is released with free, whereas the typed readers hand out arrays for
             // delete[]; the two must not be mixed.
             std::free(payload);
             return ok;
         },
         [](int n) {
             std::vector<float> out;
             for (const OrderItem& item : Orders(n))
                 out.insert(out.end(), {item.Amplitude, item.Phase, float(item.Member1), float(item.Member2),
                                        item.Frequency, float(item.Status)});
             return out;
         },
         0.0f, 2.5f, 0.0f, 0.0f, 0, false},
    };
    return kinds;
}

// The parameters are the Route_Format and whether DynCompress is on.
class DynRecordsKinds : public DynRecordsTest, public testing::WithParamInterface<std::tuple<int, bool>>
{
};

// Every kind, in both table layouts, raw and packed: the header comes back
// byte for byte as the writer left it, and the items as stored (raw) or
// within the codec's resolution (packed).
TEST_P(DynRecordsKinds, StoreAndReadBackEveryKind)
{
    const auto [routeFormat, compress] = GetParam();
    db->Route_Format = routeFormat;
    DynCompress = compress;
    constexpr int n = 8;
    for (const KindCase& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // A cell of its own for each kind, so the record count stays 1 even in the layout where
        // all kinds share one table.
        CDataCell* cell = kind.makeCell(*this);
        DynRecordHeader h = MakeHeader(n);
        h.Type = 0x41; // the phase bit is the writer's business
        int id = 0;
        // The writer changes h: afterwards it holds the final bounds and Type, and serves as the
        // expected header for the read below. An id of 0 asks for a new row, whose number comes
        // back in id.
        ASSERT_TRUE(kind.store(*db, cell, id, At(5000.0), h, n));
        EXPECT_GT(id, 0);
        EXPECT_EQ(h.Type, kind.type);
        EXPECT_EQ(h.Min1, kind.min1);
        EXPECT_EQ(h.Max1, kind.max1);
        EXPECT_EQ(h.Min2, kind.min2);
        EXPECT_EQ(h.Max2, kind.max2);
        EXPECT_EQ(h.FirstLineFreq, 2.5f) << "carried unchanged";

        FILETIME ft;
        DynRecordHeader back;
        std::vector<float> values;
        ASSERT_TRUE(kind.read(*db, cell, id, ft, back, n, values));
        EXPECT_EQ(Bytes(back), Bytes(h));
        EXPECT_EQ(FileTimeToTimeValue(ft), 5000.0);
        const std::vector<float> expected = kind.expected(n);
        ASSERT_EQ(values.size(), expected.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            // The tolerance grows with the value: 0.15 for an expected 1.0, about 13 for 259.
            // Order records are compared exactly even with DynCompress on, because they are not
            // packed.
            if (compress && kind.packs)
                EXPECT_NEAR(values[i], expected[i], 0.05f * std::max(1.0f, std::fabs(expected[i])) + 0.1f) << i;
            else
                EXPECT_EQ(values[i], expected[i]) << i;
        }
        EXPECT_EQ(cell->DbFlags & kCellFlagHasData, kCellFlagHasData);
        int count = 0;
        EXPECT_TRUE(db->GetRecordCount(cell, count));
        EXPECT_EQ(count, 1);
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// Four runs: each of the two layouts, raw and packed.
INSTANTIATE_TEST_SUITE_P(LayoutsAndPacking, DynRecordsKinds,
                         testing::Combine(testing::Values(1, 0), testing::Values(false, true)));

TEST_F(DynRecordsTest, SavingWithAnIdRewritesTheRowInPlace)
{
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto lines = Values(4);
    DynRecordHeader h = MakeHeader(4);
    int id = 0;
    ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, At(1000.0), h, lines.data()));
    const int first = id;
    // The largest of the four values was about 4.13. Saving again with the same header must raise
    // Max1 to 9.0, which shows that bounds are found anew and not merged or kept.
    lines[0].Value = 9.0f;
    ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, At(2000.0), h, lines.data()));
    EXPECT_EQ(id, first);
    RawDb raw(path);
    int count = 0;
    EXPECT_TRUE(db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 1);
    ValueItem* back = nullptr;
    FILETIME ft;
    DynRecordHeader read;
    ASSERT_TRUE(db->ReadSpectrumRecord(cell, id, ft, read, back));
    EXPECT_EQ(back[0].Value, 9.0f);
    EXPECT_EQ(read.Max1, 9.0f);
    EXPECT_EQ(FileTimeToTimeValue(ft), 2000.0);
    delete[] back;
}

TEST_F(DynRecordsTest, CrossReadsOfSpectraWithAndWithoutPhase)
{
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const auto values = Values(3);
    const auto pairs = Pairs(3);
    DynRecordHeader h = MakeHeader(3);
    int plain = 0, phased = 0;
    ASSERT_TRUE(db->SaveSpectrumRecord(cell, plain, At(1.0), h, values.data()));
    // The first save changed the header in place, so the second record starts from a new one.
    h = MakeHeader(3);
    ASSERT_TRUE(db->SaveSpectrumRecordEx(cell, phased, At(2.0), h, pairs.data()));

    FILETIME ft;
    DynRecordHeader read;
    PairItem* withPhase = nullptr;
    // A record without phase can be read as one with phase; the missing Value2 is filled with 0.
    ASSERT_TRUE(db->ReadSpectrumRecordEx(cell, plain, ft, read, withPhase));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(withPhase[i].Value1, values[i].Value);
        EXPECT_EQ(withPhase[i].Value2, 0.0f);
    }
    delete[] withPhase;
    ValueItem* amplitudes = nullptr;
    ASSERT_TRUE(db->ReadSpectrumRecord(cell, phased, ft, read, amplitudes));
    EXPECT_EQ(read.Type & 1, 1) << "the stored Type is kept";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(amplitudes[i].Value, pairs[i].Value1);
    delete[] amplitudes;
    ValueItem* samples = nullptr;
    // The waveform reader refuses a record whose Type is not 0 instead of taking its pairs for
    // samples, and leaves no array to free.
    EXPECT_FALSE(db->ReadTimeRecord(cell, phased, ft, read, samples)) << "Type is not 0";
    EXPECT_EQ(samples, nullptr);
}

TEST_F(DynRecordsTest, EdgeBoundsOfTheWriters)
{
    auto* time = AddCell<CDataCellTime>(QStringLiteral("Time"));
    auto* spectrum = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    DynRecordHeader h = MakeHeader(0);
    int id = 0;
    // With no items there is nothing to narrow the starting bounds, so Min1 stays the largest
    // float and Max1 its negative. The null item pointer is allowed because the count is 0.
    ASSERT_TRUE(db->SaveTimeRecord(time, id, At(1.0), h, nullptr));
    EXPECT_EQ(h.Min1, 3.4028235e38f);
    EXPECT_EQ(h.Max1, -3.4028235e38f);
    const std::vector<ValueItem> negative = {{-1.0f, 0}, {-3.0f, 0}};
    h = MakeHeader(2);
    id = 0;
    ASSERT_TRUE(db->SaveSpectrumRecord(spectrum, id, At(1.0), h, negative.data()));
    // The upper bound of a spectrum starts at 0, so -1 and -3 cannot pull it below that.
    EXPECT_EQ(h.Max1, 0.0f);
    int count = 0;
    // A plain CDataCell has no record kind, so the call has no records to count: it fails and
    // leaves count at 0. root is set by now, since cells were added above.
    CDataCell kindless(db.get(), root);
    EXPECT_FALSE(db->GetRecordCount(&kindless, count));
    EXPECT_EQ(count, 0);
}

// The bounds found apart from the store (where a unit's block is packed) and
// set in the header later are those the writers set.
TEST(DynRecordBounds, FoundApartAndSetLater)
{
    struct Case
    {
        bool time;
        std::vector<float> values;
        float min1;
        float max1;
    };
    const Case cases[] = {
        {true, {3.0f, -2.0f, 5.0f}, -2.0f, 5.0f},
        {true, {}, 3.4028235e38f, -3.4028235e38f},
        {false, {-1.0f, 4.0f, 2.0f}, 0.0f, 4.0f},
        {false, {-1.0f, -3.0f}, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        std::vector<ValueItem> items;
        for (float v : c.values)
            items.push_back({v, 0});
        const DynRecordBounds bounds = c.time ? I_Db::TimeRecordBounds(items.data(), int(items.size()))
                                              : I_Db::SpectrumRecordBounds(items.data(), int(items.size()));
        DynRecordHeader h;
        // The phase bit together with another bit: the spectrum setter must clear the first and
        // keep the 4, while the waveform setter must set the whole Type to 0.
        h.Type = DynRecordHeader::kTypePhase | 4;
        // Filled with 9 so that a member the setter leaves alone can be told from one it sets to
        // 0. The spectrum setter clears DC_A and DC_B, the waveform setter does not touch them.
        h.Min1 = h.Min2 = h.Max2 = 9.0f;
        h.DC_A = h.DC_B = 9.0f;
        if (c.time)
            I_Db::SetTimeRecordBounds(h, bounds);
        else
            I_Db::SetSpectrumRecordBounds(h, bounds);
        EXPECT_EQ(h.Min1, c.min1) << c.values.size();
        EXPECT_EQ(h.Max1, c.max1) << c.values.size();
        EXPECT_EQ(h.Min2, 0.0f);
        EXPECT_EQ(h.Max2, 0.0f);
        EXPECT_EQ(h.Type, c.time ? 0 : 4);
        EXPECT_EQ(h.DC_A, c.time ? 9.0f : 0.0f);
        EXPECT_EQ(h.DC_B, c.time ? 9.0f : 0.0f);
    }
}

TEST_F(DynRecordsTest, ListingTimeRangeAndDeleting)
{
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    auto* other = AddCell<CDataCellSpec>(QStringLiteral("Other"));
    const auto lines = Values(5);
    std::vector<int> ids;
    std::vector<QByteArray> headers;
    // Saved out of time order, so the listing below, which must follow the order of saving, cannot
    // pass by sorting on time. Avg differs per record to keep the headers apart.
    for (double t : {3000.0, 1000.0, 2000.0}) {
        DynRecordHeader h = MakeHeader(5);
        h.Avg = int(t);
        int id = 0;
        ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, At(t), h, lines.data()));
        ids.push_back(id);
        headers.push_back(Bytes(h));
    }
    DynRecordHeader h = MakeHeader(5);
    int otherId = 0;
    // Later than all records of the first cell: if a query forgot to filter by cell, the time
    // range would end at 9000 instead of 3000.
    ASSERT_TRUE(db->SaveSpectrumRecord(other, otherId, At(9000.0), h, lines.data()));

    DynRecordEntry* entries = nullptr;
    int count = 0;
    ASSERT_TRUE(db->ListDynRecords(cell, entries, count, nullptr, 0, 100));
    ASSERT_EQ(count, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].Id, ids[i]);
        EXPECT_EQ(Bytes(entries[i].Header), headers[i]);
    }
    EXPECT_EQ(TimestampToTimeValue(entries[0].Time), 3000.0);
    delete[] entries;

    TimeValue first = -1, last = -1;
    ASSERT_TRUE(db->GetDynTimeRange(cell, first, last));
    EXPECT_EQ(first, 1000.0);
    EXPECT_EQ(last, 3000.0);
    // LastMeasured is the newest time, not that of the record saved last, which was 2000.
    EXPECT_EQ(CompareSystemTimes(cell->LastMeasured, TimeValueToSystemTime(3000.0)), 0);

    EXPECT_TRUE(db->DeleteDynRecordsByIds(cell, ids.data(), 0, nullptr, 0, 100));
    EXPECT_EQ(CompareSystemTimes(cell->LastMeasured, TimeValueToSystemTime(3000.0)), 0) << "n = 0 changes nothing";

    // ids[0] belongs to the time 3000, so deleting it must move LastMeasured back to the next
    // newest, 2000.
    const int newest = ids[0];
    ASSERT_TRUE(db->DeleteDynRecords(cell, &newest, 1, nullptr, 0, 100));
    EXPECT_TRUE(db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(CompareSystemTimes(cell->LastMeasured, TimeValueToSystemTime(2000.0)), 0);
    EXPECT_EQ(cell->DbFlags & kCellFlagHasData, kCellFlagHasData);

    // A single id of -1 stands for all records of the cell.
    const int all = -1;
    ASSERT_TRUE(db->DeleteDynRecords(cell, &all, 1, nullptr, 0, 100));
    EXPECT_TRUE(db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(CompareSystemTimes(cell->LastMeasured, TimeValueToSystemTime(0.0)), 0);
    EXPECT_EQ(cell->DbFlags & kCellFlagHasData, 0);
    // An empty cell is no error: the call succeeds and overwrites the earlier 1000 and 3000 with
    // 0.
    ASSERT_TRUE(db->GetDynTimeRange(cell, first, last));
    EXPECT_EQ(first, 0.0);
    EXPECT_EQ(last, 0.0);
    // entries still holds the address of the array freed above, so the null checked below shows
    // that the call sets the pointer even when there is nothing to list.
    EXPECT_TRUE(db->ListDynRecords(cell, entries, count, nullptr, 0, 100));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(entries, nullptr);
    EXPECT_TRUE(db->CountDynRecords(other, count));
    EXPECT_EQ(count, 1) << "the other cell keeps its record";
}

TEST_F(DynRecordsTest, AFailedDeleteIsReportedAndRolledBack)
{
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const auto lines = Values(2);
    std::vector<int> ids;
    for (double t : {1.0, 2.0, 3.0}) {
        DynRecordHeader h = MakeHeader(2);
        int id = 0;
        ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, At(t), h, lines.data()));
        ids.push_back(id);
    }
    {
        RawDb raw(path);
        // The trigger stops the delete for the second record alone, so the other two could be
        // removed. After the failure all three must still be there, which takes a rollback of the
        // whole call.
        ASSERT_TRUE(raw.Exec(QStringLiteral("CREATE TRIGGER keep BEFORE DELETE ON %1 WHEN old.ID = %2 "
                                            "BEGIN SELECT RAISE(ABORT, 'kept'); END;")
                                 .arg(Table(cell))
                                 .arg(ids[1])));
    }
    EXPECT_FALSE(db->DeleteDynRecordsByIds(cell, ids.data(), 3, nullptr, 0, 100));
    EXPECT_FALSE(db->IsInTransaction());
    int count = 0;
    EXPECT_TRUE(db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 3);
}

TEST_F(DynRecordsTest, StoreFlagSkipsATimeAlreadyStored)
{
    auto* cell = AddCell<CDataCellTime>(QStringLiteral("Time"));
    const auto samples = Values(4);
    DynRecordHeader h = MakeHeader(4);
    int id = 0;
    ASSERT_TRUE(db->SaveTimeRecord(cell, id, At(7000.0), h, samples.data()));

    db->StoreFlag = true;
    int again = 0;
    EXPECT_TRUE(db->SaveTimeRecord(cell, again, At(7000.0), h, samples.data()));
    // The skipped save returns true, so an id still at 0 is the caller's only sign that no row was
    // written.
    EXPECT_EQ(again, 0);
    int count = 0;
    EXPECT_TRUE(db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 1);
    int later = 0;
    // One unit later counts as another time, so the flag does not hold this record back.
    EXPECT_TRUE(db->SaveTimeRecord(cell, later, At(7001.0), h, samples.data()));
    EXPECT_GT(later, 0);

    db->StoreFlag = false;
    again = 0;
    EXPECT_TRUE(db->SaveTimeRecord(cell, again, At(7000.0), h, samples.data()));
    EXPECT_GT(again, 0);
    EXPECT_TRUE(db->CountDynRecords(cell, count));
    // The rows are 7000, 7001 and 7000 again: with the flag off, a repeated time is stored as a
    // separate record.
    EXPECT_EQ(count, 3);
}

// REAL columns hold byte images; an image whose bits a REAL cannot carry is
// kept as an 8-byte BLOB.
TEST_F(DynRecordsTest, ByteImagesKeepEveryBit)
{
    struct Case
    {
        const char* name;
        std::function<void(DynRecordHeader&)> change;
        const char* column;
        int offset; // of the column's member in the stored header
        const char* storedType;
    };
    // An 8-byte image covers the column's own member and the four bytes after it. An Instrument of
    // -1 thus puts 0xFFFFFFFF into the upper half of the DC_B image, which makes the double a NaN;
    // SQLite would store that as NULL. The NaN in FirstLineFreq does the same to the Max2 image.
    const std::vector<Case> cases = {
        {"Min1 1.0, Min2 0.0", [](DynRecordHeader&) {}, "Min1", 8, "real"},
        {"negative instrument", [](DynRecordHeader& h) { h.Instrument = -1; }, "DC_B", 72, "blob"},
        {"DC_B 0 under the smallest instrument",
         [](DynRecordHeader& h) {
             // A zero DC_B below INT_MIN gives the image 0x8000000000000000, which as a double is
             // -0.0. SQLite does not keep the sign of a zero in a table, so this one has to be a
             // blob too.
             h.DC_B = 0.0f;
             h.Instrument = INT_MIN;
         },
         "DC_B", 72, "blob"},
        {"NaN first-line frequency",
         [](DynRecordHeader& h) { h.FirstLineFreq = std::bit_cast<float>(0x7FF81234u); }, "Max2", 20, "blob"},
        {"negative DC_A", [](DynRecordHeader& h) { h.DC_A = -2.0f; }, "DC_A", 68, "real"},
    };
    auto* cell = AddCell<CDataCellTime>(QStringLiteral("Time"));
    const std::vector<ValueItem> samples = {{1.0f, 0}, {2.0f, 0}};
    RawDb raw(path);
    double t = 1000.0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynRecordHeader h = MakeHeader(2);
        c.change(h);
        int id = 0;
        ASSERT_TRUE(db->SaveTimeRecord(cell, id, At(t += 1000.0), h, samples.data()));
        const auto [type, bits] = raw.Image(Table(cell), QString::fromLatin1(c.column), id);
        EXPECT_EQ(type, QLatin1String(c.storedType));
        const QByteArray stored = Bytes(h);
        // Reads the eight header bytes from the offset on, lowest byte first, and compares them
        // with the raw column as bits.
        EXPECT_EQ(bits, qFromLittleEndian<std::uint64_t>(stored.constData() + c.offset));
        if (c.offset == 8) {
            // Min1 is 1.0, whose float bits 0x3F800000 fill the lower half; Min2 is 0 and fills
            // the upper half.
            EXPECT_EQ(bits, 0x000000003F800000ull) << "00 00 80 3F 00 00 00 00";
        }

        FILETIME ft;
        DynRecordHeader back;
        ValueItem* items = nullptr;
        ASSERT_TRUE(db->ReadTimeRecord(cell, id, ft, back, items));
        delete[] items;
        EXPECT_EQ(Bytes(back), stored);

        // The parameter update writes the images the same way.
        back.Avg = 99;
        // back is the header just read with Avg changed, so the listing below must show the new
        // Avg and every other byte as it was, the blob images included.
        ASSERT_TRUE(db->UpdateDynRecordParams(cell, id, back, nullptr));
        DynRecordEntry* entries = nullptr;
        int count = 0;
        cell->DropDataCache();
        ASSERT_TRUE(db->ListDynRecords(cell, entries, count, nullptr, 0, 100));
        // The rows of earlier cases stay in the table, so the record of this case is the last one
        // listed.
        ASSERT_GT(count, 0);
        EXPECT_EQ(entries[count - 1].Id, id);
        EXPECT_EQ(Bytes(entries[count - 1].Header), Bytes(back));
        delete[] entries;
    }
    EXPECT_TRUE(sink.texts.isEmpty()) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

// A row whose numbers claim more than its data hold is refused with a text;
// nothing is read past the stored bytes (ASan watches).
TEST_F(DynRecordsTest, RowsClaimingMoreThanTheyHoldAreRefused)
{
    struct Case
    {
        const char* name;
        const char* damage; // %1 table, %2 id
        const char* text;   // part of the error text
    };
    // Each statement breaks one claim of a row that was stored correctly. The two that cut the
    // data also set Size to the new length, so they pass the comparison of Size with the blob and
    // must be caught by a later check. The item count case turns 4 into 14, the number expected in
    // the text.
    const std::vector<Case> cases = {
        {"Size beyond the blob", "UPDATE %1 SET Size = Size + 100 WHERE ID = %2", "claims"},
        {"negative Size", "UPDATE %1 SET Size = -5 WHERE ID = %2", "claims"},
        {"more items than stored", "UPDATE %1 SET DataLength = DataLength + 10 WHERE ID = %2", "claims 14 items"},
        {"blob cut short", "UPDATE %1 SET Data = substr(Data, 1, 10), Size = 10 WHERE ID = %2", "shorter"},
        {"damaged stream", "UPDATE %1 SET Data = substr(Data, 1, 70), Size = 70 WHERE ID = %2", "#Dynamic record"},
        {"image blob of 5 bytes", "UPDATE %1 SET Min1 = x'0102030405' WHERE ID = %2", "damaged"},
    };
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const auto lines = Values(4);
    RawDb raw(path);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DynRecordHeader h = MakeHeader(4);
        int id = 0;
        ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, At(1.0), h, lines.data()));
        ASSERT_TRUE(raw.Exec(QString::fromLatin1(c.damage).arg(Table(cell)).arg(id)));
        // Cleared after the damage is done, so a text found below belongs to this read and not to
        // an earlier case.
        sink.texts.clear();
        FILETIME ft;
        DynRecordHeader back;
        // A non-null address that is not to be used: finding null afterwards proves that the
        // reader clears the pointer itself when it refuses a row.
        ValueItem* items = reinterpret_cast<ValueItem*>(&back);
        EXPECT_FALSE(db->ReadSpectrumRecord(cell, id, ft, back, items));
        EXPECT_EQ(items, nullptr);
        EXPECT_TRUE(sink.Saw(QString::fromLatin1(c.text))) << sink.texts.join(QLatin1Char('\n')).toStdString();
        // The damaged row is removed, so the next case again works on a table that holds nothing
        // but its own record.
        ASSERT_TRUE(raw.Exec(QStringLiteral("DELETE FROM %1 WHERE ID = %2").arg(Table(cell)).arg(id)));
    }
}

TEST_F(DynRecordsTest, RecordListRefusesADamagedImageColumn)
{
    auto* cell = AddCell<CDataCellSpec>(QStringLiteral("Spectrum"));
    const auto lines = Values(4);
    DynRecordHeader h = MakeHeader(4);
    int id = 0;
    ASSERT_TRUE(db->SaveSpectrumRecord(cell, id, At(1.0), h, lines.data()));
    RawDb raw(path);
    // An image kept as a blob has 8 bytes, so five cannot be turned back into header members.
    ASSERT_TRUE(raw.Exec(QStringLiteral("UPDATE %1 SET Min1 = x'0102030405' WHERE ID = %2").arg(Table(cell)).arg(id)));
    sink.texts.clear();
    DynRecordEntry* entries = nullptr;
    int count = -1;
    EXPECT_FALSE(db->ListDynRecords(cell, entries, count, nullptr, 0, 100));
    // On refusal the listing reports the damage and hands out no array, so there is nothing to
    // free here.
    EXPECT_EQ(entries, nullptr);
    EXPECT_TRUE(sink.Saw(QStringLiteral("damaged"))) << sink.texts.join(QLatin1Char('\n')).toStdString();
}

} // namespace
