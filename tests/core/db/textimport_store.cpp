/*
 * Imports small text files through ImportCellTextFile into a real SQLite file in a temporary
 * folder, then reads the stored record back and compares it with values worked out apart from the
 * text. The fixture opens the database, saves a root branch and pins the clock before a test body
 * runs, so that the record's time can be checked to the millisecond. A test then adds a cell,
 * writes a file, imports it and looks at the record through DB_SQLite's readers or through a plain
 * sqlite3 handle. Clock and locale overrides outlive the fixture unless TearDown removes them.
 */
#include "support/DbTestSupport.h"

#include "db/DbSqlite.h"
#include "model/dbinterface/DbError.h"
#include "model/dbinterface/MeasBlob.h"
#include "model/dbinterface/PackedFloat.h"
#include "model/Branch.h"
#include "model/DataCellDynamic.h"
#include "model/TextFileImport.h"
#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "platform/Clock.h"
#include "platform/Locale.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace {

using dbtest::RecordingSink;

// A spectrum of 1600 lines: frequency i * 0.625 Hz, amplitude (i % 97) / 4,
// phase from -360 to 359 degrees.
QByteArray SpectrumFile(bool finalLineFeed)
{
    QByteArray text = "Frequency [Hz];Amplitude;Phase [deg]\n";
    for (int i = 0; i < 1600; ++i) {
        // QByteArray::number writes six significant digits by default, which just suffices here:
        // the highest frequency, 1599 * 0.625 = 999.375, has six, so no value is rounded on its
        // way into the text.
        text += QByteArray::number(i * 0.625) + ';' + QByteArray::number((i % 97) / 4.0) + ';' +
                QByteArray::number((i * 37) % 720 - 360);
        if (i < 1599 || finalLineFeed)
            text += '\n';
    }
    return text;
}

struct StoredLine
{
    float value, phase;
};

std::vector<StoredLine> SpectrumLines()
{
    std::vector<StoredLine> lines;
    for (int i = 0; i < 1600; ++i) {
        // In C++ the remainder of a negative number is negative, so 720 is added before the last %
        // 360. For i = 1 the text holds 37 - 360 = -323, and -323 + 720 = 397 gives 37 degrees;
        // for i = 0, -360 gives 0.
        const int phase = ((i * 37) % 720 - 360 + 720) % 360;
        // Quarters up to 96 / 4 = 24 and whole degrees are exact in a float, so the test can
        // compare with EXPECT_EQ.
        lines.push_back({float((i % 97) / 4.0), float(phase)});
    }
    return lines;
}

struct StoreCase
{
    const char* name;
    int cellKind; // 7-10, or another dynamic kind that does not import
    const char* decimal;
    QByteArray text;
    bool ok;
    std::vector<StoredLine> lines; // phase unused for time waveforms
    // The expected DataStep. The spectrum's 0.625 comes out unscaled, the waveform's 0.0001 comes
    // out as 0.1, a factor of 1000, and the successful cases with three stored lines or fewer
    // expect 1.0 whatever their first column says.
    double step;
    const char* errorPart; // for failures; empty: no error text expected
};

class TextImportStoreTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(dbtest::UseTestFolders(tmp.path()));
        const QString path = tmp.path() + QStringLiteral("/Plant.wqd");
        db = std::make_unique<DB_SQLite>(QStringLiteral("Plant"), &sink);
        ASSERT_TRUE(dbtest::CreateAndOpen(*db, path));
        // With format 1 the records of the cells share Tbl_Cell_Dyns, the table the raw query
        // further down selects from by CellId.
        db->Route_Format = 1;
        DynCompress = false;
        root = new CBranch(db.get(), nullptr, 1);
        root->Name = QStringLiteral("Plant");
        ASSERT_TRUE(root->SaveToDb());
        // The text files carry no date, so the record's time comes from the clock, and the final
        // checks compare it with these very fields.
        platform::SetClockOverride([] {
            platform::LocalDateTime t;
            t.year = 2021;
            t.month = 6;
            t.day = 15;
            t.hour = 10;
            t.minute = 30;
            t.second = 5;
            t.millisecond = 250;
            t.dayOfWeek = 2;
            return t;
        });
    }

    void TearDown() override
    {
        platform::SetClockOverride({});
        platform::SetLocaleOverride(nullptr);
        // The separators are read again after the override is gone; otherwise the decimal comma of
        // a case could stay in force for later tests.
        ReloadNumberSeparators();
        db.reset();
        dbtest::ClearTestFolders();
    }

    void UseDecimal(const char* decimal)
    {
        platform::LocaleInfo info;
        info.decimalSeparator = QString::fromLatin1(decimal);
        info.thousandSeparator = QStringLiteral(" ");
        platform::SetLocaleOverride(&info);
        ReloadNumberSeparators();
    }

    // The cell is linked under root, which then owns it, and is saved at once so that it has an ID
    // for its records. The saving is checked with EXPECT_TRUE, because ASSERT_TRUE cannot be used
    // in a function that returns a value.
    CDataCell* AddCell(int kind, const QString& name)
    {
        CDataCell* cell = nullptr;
        switch (kind) {
        case 7: cell = new CDataCellSpec(db.get(), root); break;
        case 8: cell = new CDataCellEnvSpec(db.get(), root); break;
        case 9: cell = new CDataCellTime(db.get(), root); break;
        case 10: cell = new CDataCellEnvTime(db.get(), root); break;
        default: cell = new CDataCellOrbit(db.get(), root); break;
        }
        cell->Name = name;
        root->AddChild(cell);
        EXPECT_TRUE(cell->SaveToDb());
        return cell;
    }

    QString WriteFile(const QString& name, const QByteArray& text)
    {
        const QString path = tmp.path() + QLatin1Char('/') + name;
        // Opened without QIODevice::Text, so the line ends of a case reach the file byte for byte;
        // the local QFile closes on return, before the importer opens the path.
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    QTemporaryDir tmp;
    RecordingSink sink;
    std::unique_ptr<DB_SQLite> db;
    CBranch* root = nullptr; // owned by db
};

TEST_F(TextImportStoreTest, StoresOneRecordPerFile)
{
    // Some outcomes worth tracing: a phase of -10 is stored as 350; the lines "1" and ";" hold no
    // value and are skipped, and the extra field x is ignored, so that waveform keeps 3, -2 and 1.
    // A last line without line feed counts, while a file without any line feed is refused.
    const std::vector<StoreCase> cases = {
        {"spectrum of 1600 lines", 7, ".", SpectrumFile(true), true, SpectrumLines(), 0.625, ""},
        {"spectrum without final line feed", 8, ".", SpectrumFile(false), true, SpectrumLines(), 0.625, ""},
        {"envelope spectrum, decimal comma", 8, ",", "f;a;p\r\n0;1,25;-10\r\n0,5;2;20\r\n", true,
         {{1.25f, 350.0f}, {2.0f, 20.0f}}, 1.0, ""},
        {"time waveform", 9, ".", "t;v\n0;0.5\n0.0001;-1.5\n0.0002;2\n0.0003;0.25\n0.0004;1\n", true,
         {{0.5f, 0}, {-1.5f, 0}, {2.0f, 0}, {0.25f, 0}, {1.0f, 0}}, 0.1, ""},
        {"envelope time with short lines, no final line feed", 10, ",", "t;v\n0;3\n1\n0,001;-2;x\n;\n0,002;1", true,
         {{3.0f, 0}, {-2.0f, 0}, {1.0f, 0}}, 1.0, ""},
        {"heading only", 7, ".", "Frequency;Amplitude;Phase\n", true, {}, 1.0, ""},
        {"text in a number field reads as 0", 9, ".", "t;v\n0;1\n0.1;one\n", true, {{1.0f, 0}, {0.0f, 0}}, 1.0, ""},
        {"units and tabs around the numbers", 7, ".", "f;a;p\n0 Hz;\t1.25 mm/s\t;10 deg\n", true, {{1.25f, 10.0f}},
         1.0, ""},
        {"no line feed", 7, ".", "Frequency;Amplitude;Phase", false, {}, 0, "no line feed"},
        {"orbit cell", 12, ".", "x;y\n1;2\n", false, {}, 0, ""},
    };
    int index = 0;
    for (const StoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        UseDecimal(c.decimal);
        sink.texts.clear();
        // A fresh cell for each case, so the count of records starts at 0; index is raised only on
        // the next line, which keeps cell and file numbers equal.
        CDataCell* cell = AddCell(c.cellKind, QStringLiteral("Cell %1").arg(index));
        const QString path = WriteFile(QStringLiteral("import%1.csv").arg(index++), c.text);

        ASSERT_EQ(ImportCellTextFile(cell, path), c.ok) << sink.texts.join(QLatin1Char('|')).toStdString();
        int count = -1;
        ASSERT_TRUE(db->CountDynRecords(cell, count));
        if (!c.ok) {
            EXPECT_EQ(count, 0);
            if (*c.errorPart) {
                ASSERT_EQ(sink.texts.size(), 1);
                EXPECT_TRUE(sink.texts[0].contains(QString::fromUtf8(c.errorPart)))
                    << sink.texts[0].toStdString();
                EXPECT_TRUE(sink.texts[0].contains(path));
            }
            continue;
        }
        EXPECT_TRUE(sink.texts.isEmpty());
        ASSERT_EQ(count, 1);

        DynRecordEntry* entries = nullptr;
        ASSERT_TRUE(db->ListDynRecords(cell, entries, count, nullptr, 0, 100));
        ASSERT_EQ(count, 1);
        const int id = entries[0].Id;
        delete[] entries;

        FILETIME time;
        DynRecordHeader h;
        const int n = int(c.lines.size());
        const bool spectrum = c.cellKind <= 8;
        if (spectrum) {
            PairItem* lines = nullptr;
            ASSERT_TRUE(db->ReadSpectrumRecordEx(cell, id, time, h, lines));
            ASSERT_EQ(h.DataLength, n);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(lines[i].Value1, c.lines[i].value) << i;
                EXPECT_EQ(lines[i].Value2, c.lines[i].phase) << i;
                EXPECT_EQ(lines[i].Status, 0) << i;
            }
            delete[] lines;
            EXPECT_EQ(h.Type, 1);
        } else {
            ValueItem* samples = nullptr;
            ASSERT_TRUE(db->ReadTimeRecord(cell, id, time, h, samples));
            ASSERT_EQ(h.DataLength, n);
            float lowest = 0, highest = 0;
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(samples[i].Value, c.lines[i].value) << i;
                EXPECT_EQ(samples[i].Status, 0) << i;
                // The first sample seeds both limits; starting from 0 would give a wrong minimum
                // for samples that are all positive. The samples 3, -2 and 1 give -2 and 3.
                lowest = i ? std::min(lowest, c.lines[i].value) : c.lines[i].value;
                highest = i ? std::max(highest, c.lines[i].value) : c.lines[i].value;
            }
            delete[] samples;
            EXPECT_EQ(h.Type, 0);
            EXPECT_EQ(h.Min1, lowest);
            EXPECT_EQ(h.Max1, highest);
        }
        EXPECT_NEAR(h.DataStep, c.step, 1e-9);
        EXPECT_EQ(h.Avg, 1);
        EXPECT_EQ(h.Speed_Hz, 25.0);
        EXPECT_EQ(h.Instrument, 2);
        EXPECT_EQ(h.MaxSeverityId, 0);

        SYSTEMTIME st;
        ASSERT_TRUE(FileTimeToSystemTime(time, st));
        EXPECT_EQ(st.wYear, 2021);
        EXPECT_EQ(st.wMonth, 6);
        EXPECT_EQ(st.wDay, 15);
        EXPECT_EQ(st.wHour, 10);
        EXPECT_EQ(st.wMinute, 30);
        EXPECT_EQ(st.wSecond, 5);
        EXPECT_EQ(st.wMilliseconds, 250);
    }
}

// The row as the writer leaves it: each of the REAL columns Min2, Max2, DC_A and
// DC_B holds the 8 bytes of the header from that member on (so Min2 carries
// Max1 in its upper half, DC_B the instrument), and the blob holds the raw items.
TEST_F(TextImportStoreTest, SpectrumRowHoldsTheHeaderImagesAndTheItems)
{
    CDataCell* cell = AddCell(7, QStringLiteral("Spectrum"));
    ASSERT_TRUE(ImportCellTextFile(cell, WriteFile(QStringLiteral("images.csv"), "f;a;p\n0;1.25;10\n0.5;2.5;370\n")));

    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open16(db->GetConnectionText().utf16(), &raw), SQLITE_OK);
    sqlite3_stmt* stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(raw,
                                 "SELECT Min2, Max2, DC_A, DC_B, typeof(Min2) || typeof(Max2) || typeof(DC_A) || "
                                 "typeof(DC_B), Size, length(Data), hex(substr(Data, 1, 4)), Data FROM Tbl_Cell_Dyns "
                                 "WHERE CellId = ?",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    sqlite3_bind_int(stmt, 1, cell->ID);
    ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
    struct Image
    {
        const char* column;
        std::uint64_t bits;
    };
    // The second float of a pair lands in the upper half on a little-endian machine, hence the
    // shift by 32. 2.5f is 0x40200000, so Min2 reads back as the double 8.0, while DC_B becomes a
    // denormal near zero; the loop therefore compares bits instead of values.
    const std::vector<Image> images = {
        {"Min2", std::uint64_t(std::bit_cast<std::uint32_t>(2.5f)) << 32}, // Min2 0, then Max1
        {"Max2", 0},                                                         // Max2 0, FirstLineFreq 0
        {"DC_A", 0},                                                         // DC_A 0, DC_B 0
        {"DC_B", std::uint64_t(2) << 32},                                   // DC_B 0, Instrument 2
    };
    for (int i = 0; i < int(images.size()); ++i)
        EXPECT_EQ(std::bit_cast<std::uint64_t>(sqlite3_column_double(stmt, i)), images[i].bits) << images[i].column;
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 4)), "realrealrealreal");
    // The blob: the length of the raw items (two of 9 bytes), then their packed form.
    EXPECT_EQ(sqlite3_column_int(stmt, 5), sqlite3_column_int(stmt, 6));
    // 0x12 in little-endian order is 18, two items of 9 bytes: a float value, a float phase and a
    // status byte.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 7)), "12000000");
    std::vector<std::uint8_t> items;
    ASSERT_TRUE(UnpackBlob(sqlite3_column_blob(stmt, 8), std::uint32_t(sqlite3_column_bytes(stmt, 8)), items));
    // 1.25, 10 degrees, status 0; 2.5, 370 degrees brought to 10, status 0.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(items.data()), qsizetype(items.size())).toHex(),
              QByteArray("0000a03f0000204100" "0000204000002041" "00"));
    // sqlite3_close refuses to close a connection that still has an unfinalized statement, so the
    // statement goes first.
    sqlite3_finalize(stmt);
    sqlite3_close(raw);
}

TEST_F(TextImportStoreTest, MissingFileOrDatabaseStoresNothing)
{
    CDataCell* cell = AddCell(7, QStringLiteral("Spectrum"));
    const QString missing = tmp.path() + QStringLiteral("/missing.csv");
    EXPECT_FALSE(ImportCellTextFile(cell, missing));
    ASSERT_EQ(sink.texts.size(), 1);
    EXPECT_TRUE(sink.texts[0].contains(QStringLiteral("does not exist")));

    CDataCellSpec detached(nullptr, nullptr);
    EXPECT_FALSE(ImportCellTextFile(&detached, WriteFile(QStringLiteral("ok.csv"), "f;a;p\n0;1;2\n")));
    EXPECT_FALSE(ImportCellTextFile(nullptr, missing));

    int count = -1;
    ASSERT_TRUE(db->CountDynRecords(cell, count));
    EXPECT_EQ(count, 0);
}

} // namespace
