// The same operations through the SQLite back end and the MySQL back end on a
// real server: tree and cells, records, static blocks, notes, limits and
// recordings must come back the same from both.
#include "core/db_server/SharedSuite.h"

namespace {

using namespace sharedsuite;

// Both back ends must produce the same line of text, so every row is flattened into
// colon-separated fields behind the result flag and the row count. Starting count at -1 makes a
// call that never sets it show up as -1 instead of passing for an empty tree.
QString DumpBranches(I_Db& db)
{
    TreeItemRec* rows = nullptr;
    int count = -1;
    const bool ok = db.ReadBranches(rows, count, nullptr, 0, 100);
    QStringList out{B(ok), QString::number(count)};
    for (int i = 0; i < count; ++i) {
        const TreeItemRec& r = rows[i];
        // Bands is reduced to 0 or 1, so this text shows only whether the field is filled, not
        // what it contains. The arg calls are chained, and each one replaces the lowest marker
        // left, so a branch name used here must not itself contain something like %5.
        out << QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8").arg(r.ID).arg(r.Name).arg(r.Parent).arg(r.SortId).arg(r.Type)
                   .arg(N(r.Speed_Hz)).arg(r.Stopped).arg(r.Bands.isEmpty() ? 0 : 1);
    }
    // The array handed back by ReadBranches belongs to the caller. It is freed only after the
    // loop, because r refers straight into it.
    delete[] rows;
    return out.join(QLatin1Char(' '));
}

// Works like DumpBranches, but for the cell table. The measuring conditions are binary, so they
// enter the text as a 16-bit checksum: one differing byte changes the number without filling the
// failure output with raw data.
QString DumpCells(I_Db& db)
{
    CellItemRec* rows = nullptr;
    int count = -1;
    const bool ok = db.ReadCells(rows, count, nullptr, 0, 100);
    QStringList out{B(ok), QString::number(count)};
    for (int i = 0; i < count; ++i) {
        const CellItemRec& r = rows[i];
        out << QStringLiteral("%1:%2:%3:%4:%5:%6:%7:%8:%9")
                   .arg(r.ID)
                   .arg(r.Name)
                   .arg(r.Parent)
                   .arg(r.DataType)
                   .arg(r.DbFlags)
                   .arg(Stamp(r.LastMeasured))
                   .arg(r.Interval)
                   .arg(QString::number(qChecksum(QByteArrayView(r.MeasConditions.data(), r.MeasConditions.size()))))
                   .arg(r.Labels.isEmpty() ? 0 : 1);
    }
    delete[] rows;
    return out.join(QLatin1Char(' '));
}

TEST_F(SharedSuite, TreeAndCells)
{
    // The steps depend on their order. The step that adds three cells puts them into Shared under
    // static, dynamic and record, and the later steps fetch them from there by name. A step that
    // is moved ahead of that one would find a null pointer in the map. Steps with nullptr in place
    // of the expected text carry no fixed result of their own.
    const std::vector<Step> steps = {
        {"branches as stored", nullptr, [](PlantDb& p, Shared&) { return DumpBranches(*p.db); }},
        {"a second root is refused", "0 Plant",
         [](PlantDb& p, Shared&) {
             // A branch built with a null parent would be a second root. The save has to return
             // false and TreeRoot must still be Plant afterwards. The unique_ptr keeps ownership
             // here, so the rejected branch is destroyed when the step ends.
             auto second = std::make_unique<CBranch>(p.db.get(), nullptr, 0);
             second->Name = QStringLiteral("Other");
             return B(p.db->SaveTreeItem(second.get())) + QLatin1Char(' ') + p.db->TreeRoot->Name;
         }},
        {"a branch update and its re-read", "1 Pump 'A' 24.5 0",
         [](PlantDb& p, Shared&) {
             // The quote marks in the name check that text reaches the SQL of both servers intact.
             // Unescaped, they would end the string literal early.
             p.machine->Name = QStringLiteral("Pump 'A'");
             p.machine->Speed_Hz = 24.5;
             p.machine->Running = 0;
             const bool saved = p.db->SaveTreeItem(p.machine);
             // All three fields are overwritten in memory after the save. The expected 24.5 and 0
             // can then come only from the database row, not from values left in the object.
             p.machine->Name = QStringLiteral("changed");
             p.machine->Speed_Hz = 1;
             p.machine->Running = 1;
             const bool read = saved && p.db->RereadTreeItem(p.machine);
             return B(read) + QStringLiteral(" %1 %2 %3").arg(p.machine->Name, N(p.machine->Speed_Hz)).arg(p.machine->Running);
         }},
        {"the change time of a branch", "1 same",
         [](PlantDb& p, Shared&) {
             DbTimestamp stored;
             const bool ok = p.db->GetTreeItemModified(p.machine, stored);
             // Comparing the two stamps alone would also succeed if both were empty. The check on
             // the year demands a real time as well.
             return B(ok) + (Stamp(stored) == Stamp(p.machine->Modified) && stored.year > 2000 ? " same" : " differs");
         }},
        {"cells of three kinds", nullptr,
         [](PlantDb& p, Shared& r) {
             // Kinds 1, 7 and 16 are added here. The keys are this suite's own names for them, and
             // the pointers stay in the map until a step deletes the cell and erases its entry.
             r.cells["static"] = p.AddCell(1, QStringLiteral("Wideband"));
             r.cells["dynamic"] = p.AddCell(7, QStringLiteral("Spectrum"));
             r.cells["record"] = p.AddCell(16, QStringLiteral("Recording"));
             return DumpCells(*p.db);
         }},
        {"an unset last measurement is stored as the start of 2000", "2000-01-01 00:00:00.000",
         [](PlantDb&, Shared& r) { return SysTime(r.cells["static"]->LastMeasured); }},
        {"a cell update and its re-read", "1 Wideband 600 2",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["static"];
             cell->Interval = 600;
             cell->IntervalType = 2;
             const bool saved = p.db->SaveCellRow(cell);
             // Name and Interval are spoiled before the re-read, so the expected Wideband and 600
             // prove that ReadCell fetched them. IntervalType is left at 2 and only shows that the
             // read does not change it.
             cell->Name = QStringLiteral("x");
             cell->Interval = 0;
             const bool read = saved && p.db->ReadCell(cell);
             return B(read) + QStringLiteral(" %1 %2 %3").arg(cell->Name).arg(cell->Interval).arg(cell->IntervalType);
         }},
        {"the change time of a cell", "1 1 2024-02-03 04:05:06.789",
         [](PlantDb& p, Shared& r) {
             // The last member of DbTimestamp counts nanoseconds, so 789000000 becomes 789
             // milliseconds. SYSTEMTIME holds nothing finer than that, which is why the value is a
             // whole number of milliseconds and can survive the round trip unchanged.
             SYSTEMTIME set = TimestampToSystemTime(DbTimestamp{2024, 2, 3, 4, 5, 6, 789000000u});
             const bool written = p.db->SetCellModified(r.cells["static"], set);
             SYSTEMTIME read{};
             const bool ok = p.db->GetCellModified(r.cells["static"], read);
             return B(written) + QLatin1Char(' ') + B(ok) + QLatin1Char(' ') + SysTime(read);
         }},
        {"a cell whose own table is gone can still be deleted", "1 1",
         [](PlantDb& p, Shared&) {
             CDataCell* cell = p.AddCell(1, QStringLiteral("Lost table"));
             // The table is dropped behind the back of the database object, and only when the
             // format is not 1. In format 1 the step is an ordinary delete. In both cases
             // DeleteCell must return true and the row in Tbl_Cell must be gone.
             if (p.db->Route_Format != 1)
                 p.raw(QStringLiteral("DROP TABLE Tbl_Cell_Stat_%1;").arg(cell->ID));
             // The id is copied before the delete, so the count query below does not have to look
             // into the cell object after DeleteCell has dealt with it.
             const int id = cell->ID;
             const bool ok = p.db->DeleteCell(cell);
             return B(ok) + QLatin1Char(' ')
                    + B(p.rawValue(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1;").arg(id)) == "0");
         }},
        {"a new dynamic cell can count its records at once", "1 0",
         [](PlantDb& p, Shared& r) {
             // The expected result is 0, so the variable starts at a different value. A call that
             // returned true without writing the count would leave -1 and fail the step.
             int count = -1;
             const bool ok = p.db->CountDynRecords(r.cells["dynamic"], count);
             return B(ok) + QLatin1Char(' ') + QString::number(count);
         }},
        {"graph settings are saved", "1", [](PlantDb& p, Shared& r) { return B(p.db->SaveGraphView(r.cells["static"])); }},
        {"labels of a stored record", "1 1 peak 'x' 1 0 0 1 kept",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["dynamic"];
             std::vector<ValueItem> lines(16, ValueItem{1.5f, 0});
             // DataLength has to match the 16 entries in lines, since the save gets only a bare
             // pointer to the values and no other length. The id starts at 0 for a new record, and
             // the calls below use it as the id of the stored one.
             DynRecordHeader h;
             h.DataLength = 16;
             int id = 0;
             const bool saved = p.db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(1000.0), h, lines.data());
             Labels labels;
             labels.vLabels.AddNew()->text = QStringLiteral("peak 'x'");
             const bool written = p.db->SaveDynRecordLabels(cell, id, labels);
             Labels back;
             p.db->ReadDynRecordLabels(cell, id, back);
             const QString text = back.vLabels.GetCount() == 1 ? back.vLabels.GetAt(0)->text : QStringLiteral("?");
             // This label list is filled beforehand to see what a read for an unknown record does
             // to it. The expected text ends in 1 and kept: the read reports success and leaves
             // the list as it was.
             Labels untouched;
             untouched.vLabels.AddNew()->text = QStringLiteral("kept");
             const bool missingRead = p.db->ReadDynRecordLabels(cell, id + 1000, untouched);
             // A braced list is evaluated from left to right, so the calls inside it run in the
             // order written. For the unknown id, DynRecordExists and SaveDynRecordLabels must
             // both return false, while the read above returned true.
             return QStringList{B(saved), B(written), text, B(p.db->DynRecordExists(cell, id)),
                                B(p.db->DynRecordExists(cell, id + 1000)),
                                B(p.db->SaveDynRecordLabels(cell, id + 1000, labels)), B(missingRead),
                                untouched.vLabels.GetAt(0)->text}
                 .join(QLatin1Char(' '));
         }},
        {"a branch with three cells goes with its progress", "1 1 30.0%,60.0%,90.0% 0 0",
         [](PlantDb& p, Shared&) {
             CBranch* branch = p.AddBranch(p.machine, QStringLiteral("Bearing 1"));
             // Three cells of different kinds share the progress range 0 to 90, which gives each
             // of them 30. That is where the expected 30.0%, 60.0% and 90.0% come from, and a
             // fourth cell here would change all three figures.
             for (int k : {1, 7, 9})
                 p.AddCell(k, QStringLiteral("Cell %1").arg(k), branch);
             // Taken before the delete, because the two counts below still need the id once the
             // branch is gone. They expect no row left in the note table or in the tree table.
             const int id = branch->ID;
             // An unconfirmed note has no confirmation time.
             const bool noted = p.db->SaveTreeNote(branch, 0, SystemTimeToTimestamp(GetLocalTime()), DbTimestamp(),
                                                   QStringLiteral("n"), 0, false);
             RecordingProgress progress;
             const bool ok = p.db->DeleteTreeItem(branch, &progress, 0, 90);
             return B(noted) + QLatin1Char(' ') + B(ok) + QLatin1Char(' ') + progress.texts.join(QLatin1Char(',')) + QLatin1Char(' ')
                    + p.rawValue(QStringLiteral("SELECT COUNT(*) FROM Tbl_TreeNotes WHERE TreeId = %1;").arg(id))
                    + QLatin1Char(' ')
                    + p.rawValue(QStringLiteral("SELECT COUNT(*) FROM Tbl_Tree WHERE ID = %1;").arg(id));
         }},
        {"the root is never deleted", "0 Plant",
         [](PlantDb& p, Shared&) { return B(p.db->DeleteTreeItem(p.root, nullptr, 0, 100)) + QLatin1Char(' ') + p.db->TreeRoot->Name; }},
        {"a cell is deleted with its row", nullptr,
         [](PlantDb& p, Shared& r) {
             const bool ok = p.db->DeleteCell(r.cells["record"]);
             // The entry must go together with the cell. Otherwise the map would keep a pointer
             // that a later step could pick up after the cell was deleted.
             r.cells.erase("record");
             return B(ok) + QLatin1Char(' ') + DumpCells(*p.db);
         }},
        {"branches at the end", nullptr, [](PlantDb& p, Shared&) { return DumpBranches(*p.db); }},
    };
    // The whole list runs once for each format, starting with 1. SCOPED_TRACE adds the format to
    // any failure message, since the step names alone would not tell the two runs apart.
    for (int format : {1, 0}) {
        SCOPED_TRACE(format);
        RunOnBoth(steps, format);
    }
}

// The fields get values that differ from one another, so two swapped columns would show. The
// fractions, such as 0.625 and -1.25, are exact in binary and do not change between float and
// double. The minima, maxima, MaxSeverityId and FirstLineFreq keep their defaults, and steps that
// need them set them afterwards.
DynRecordHeader Header(int n)
{
    DynRecordHeader h;
    h.Type = 0x40;
    h.DataLength = n;
    h.DataStep = 0.625;
    h.Avg = 4;
    h.FFTWindow = 2;
    h.Speed_Hz = 24.75;
    h.DC_A = -1.25f;
    h.DC_B = 3.5f;
    h.Instrument = 7;
    return h;
}

// Puts fourteen header fields into one string, so two headers can be compared with a single test
// and a difference can be read in the output. FirstLineFreq is not among them, which is why the
// zoom step checks it separately. A field added to the header is compared only once it is added
// here too.
QString HeaderText(const DynRecordHeader& h)
{
    return QStringLiteral("%1/%2/%3/%4/%5/%6/%7/%8/%9/%10/%11/%12/%13")
        .arg(h.Type).arg(h.DataLength).arg(N(h.Min1)).arg(N(h.Max1)).arg(N(h.Min2)).arg(N(h.Max2)).arg(N(h.DataStep))
        .arg(h.Avg).arg(h.FFTWindow).arg(N(h.Speed_Hz)).arg(N(h.DC_A)).arg(N(h.DC_B)).arg(h.Instrument)
        + QStringLiteral("/%1").arg(h.MaxSeverityId);
}

// The sequence depends only on the index, so it can be built again at any time for a comparison.
// Values run between -3 and 5, starting with 1 at index 0, and the status cycles through 0, 1 and
// 2.
std::vector<ValueItem> Values(int n)
{
    std::vector<ValueItem> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = ValueItem{float(std::sin(i * 0.3) * 4.0 + 1.0), std::uint8_t(i % 3)};
    return v;
}

// Value2 steps by 37 and wraps at 360, for example 333 at index 9 and then 10 at index 10. It is
// always a whole number, so a float holds it exactly. The status alternates between 0 and 1.
std::vector<PairItem> Pairs(int n)
{
    std::vector<PairItem> v(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        v[std::size_t(i)] = PairItem{float(std::cos(i * 0.2) * 2.0 + 0.5), float((i * 37) % 360), std::uint8_t(i % 2)};
    return v;
}

// The comparison is exact, with no tolerance, because stored floats must come back unchanged. The
// length is taken from b, so a must point to at least that many items. Callers test the result of
// the read first, as a null pointer would be dereferenced here.
bool SameValues(const ValueItem* a, const std::vector<ValueItem>& b)
{
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i].Value != b[i].Value || a[i].Status != b[i].Status)
            return false;
    }
    return true;
}

// Follows the same rules as SameValues: exact equality, the length from the vector, and a pointer
// that the caller has already found to be valid.
bool SamePairs(const PairItem* a, const std::vector<PairItem>& b)
{
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (a[i].Value1 != b[i].Value1 || a[i].Value2 != b[i].Value2 || a[i].Status != b[i].Status)
            return false;
    }
    return true;
}

// Stores n records of the cell at one-second steps from start and notes their ids.
bool StoreSpectra(PlantDb& p, CDataCell* cell, int n, double start, std::vector<int>& ids)
{
    // The 32 values match the length given to Header below. If one is changed without the other,
    // the save would be told a length that differs from the buffer it reads.
    const auto lines = Values(32);
    for (int i = 0; i < n; ++i) {
        DynRecordHeader h = Header(32);
        int id = 0;
        // Times are milliseconds, so three records from 20000 are stored at 20000, 21000 and
        // 22000. The first failed save ends the loop with false, and ids then holds just the
        // records stored up to that point.
        if (!p.db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(start + 1000.0 * i), h, lines.data()))
            return false;
        ids.push_back(id);
    }
    return true;
}

TEST_F(SharedSuite, DynamicRecordsOfEveryKind)
{
    const int n = 800;
    const std::vector<Step> steps = {
        {"spectrum", "1 1 equal",
         [n](PlantDb& p, Shared& r) {
             // This cell collects records over several steps: one here, one with phase and three
             // from the list step. The last step counts on exactly these five, so a further record
             // stored in this cell needs a change there.
             CDataCell* cell = r.cells["spectrum"] = p.AddCell(7, QStringLiteral("Spectrum"));
             auto lines = Values(n);
             DynRecordHeader h = Header(n);
             int id = 0;
             const bool saved = p.db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(5000.0), h, lines.data());
             FILETIME t;
             DynRecordHeader back;
             ValueItem* read = nullptr;
             const bool ok = p.db->ReadSpectrumRecord(cell, id, t, back, read);
             // The result flag stands first, so the buffer is looked at only after a successful
             // read. The header is compared with h as it is after the save, which means that
             // anything the save writes into h is part of the comparison.
             const bool same = ok && SameValues(read, lines) && HeaderText(back) == HeaderText(h);
             delete[] read;
             return B(saved) + QLatin1Char(' ') + B(ok) + (same ? " equal" : " differs");
         }},
        {"a zoom spectrum keeps its first-line frequency", "1 1 1250.5 1250.5",
         [n](PlantDb& p, Shared& r) {
             CDataCell* cell = p.AddCell(7, QStringLiteral("Zoom"));
             auto lines = Values(n);
             DynRecordHeader h = Header(n);
             // The number is exact as a float, so its text can be compared directly. It is checked
             // on two paths, the read of a single record and the record list, since both return a
             // header.
             h.FirstLineFreq = 1250.5f;
             int id = 0;
             const bool saved = p.db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(5500.0), h, lines.data());
             FILETIME t;
             DynRecordHeader back;
             ValueItem* read = nullptr;
             const bool ok = p.db->ReadSpectrumRecord(cell, id, t, back, read);
             delete[] read;
             DynRecordEntry* entries = nullptr;
             int count = 0;
             p.db->ListDynRecords(cell, entries, count, nullptr, 0, 100);
             const QString listed = count == 1 ? N(entries[0].Header.FirstLineFreq) : QStringLiteral("none");
             delete[] entries;
             return QStringList{B(saved), B(ok), N(back.FirstLineFreq), listed}.join(QLatin1Char(' '));
         }},
        {"a record measured after January 2038", "1 1 2040-06-01 12:30:15.250",
         [n](PlantDb& p, Shared& r) {
             CDataCell* cell = p.AddCell(7, QStringLiteral("Future"));
             auto lines = Values(n);
             DynRecordHeader h = Header(n);
             int id = 0;
             // 14762 days after 2000-01-01, 12:30:15.250.
             const bool saved =
                 p.db->SaveSpectrumRecord(cell, id, TimeValueToFileTime(1275481815250.0), h, lines.data());
             // Zeroed at the start, so a failed read prints a fixed time and not whatever was on
             // the stack. The date itself lies beyond January 2038, where a signed 32-bit count of
             // seconds since 1970 runs out.
             FILETIME t{};
             DynRecordHeader back;
             ValueItem* read = nullptr;
             const bool ok = p.db->ReadSpectrumRecord(cell, id, t, back, read);
             delete[] read;
             return QStringList{B(saved), B(ok), FileTime(t)}.join(QLatin1Char(' '));
         }},
        {"spectrum with phase", "1 1 equal",
         [n](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["spectrum"];
             auto lines = Pairs(n);
             DynRecordHeader h = Header(n);
             int id = 0;
             const bool saved = p.db->SaveSpectrumRecordEx(cell, id, TimeValueToFileTime(6000.0), h, lines.data());
             FILETIME t;
             DynRecordHeader back;
             PairItem* read = nullptr;
             const bool ok = p.db->ReadSpectrumRecordEx(cell, id, t, back, read);
             // The read has to return the time of this record, 6000, and not that of the plain
             // spectrum stored in the same cell at 5000. This shows that the record is found by
             // its id.
             const bool same = ok && SamePairs(read, lines) && FileTime(t) == FileTime(TimeValueToFileTime(6000.0));
             delete[] read;
             return B(saved) + QLatin1Char(' ') + B(ok) + (same ? " equal" : " differs");
         }},
        {"time waveform", "1 1 equal",
         [n](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["time"] = p.AddCell(9, QStringLiteral("Time"));
             auto samples = Values(n);
             DynRecordHeader h = Header(n);
             // Header sets the type to 0x40 for the spectra. A time waveform is stored with type 0
             // instead.
             h.Type = 0;
             int id = 0;
             const bool saved = p.db->SaveTimeRecord(cell, id, TimeValueToFileTime(7000.0), h, samples.data());
             FILETIME t;
             DynRecordHeader back;
             ValueItem* read = nullptr;
             const bool ok = p.db->ReadTimeRecord(cell, id, t, back, read);
             const bool same = ok && SameValues(read, samples);
             delete[] read;
             return B(saved) + QLatin1Char(' ') + B(ok) + (same ? " equal" : " differs");
         }},
        {"orbit and KRYL", "1 1 equal 1 1 equal",
         [n](PlantDb& p, Shared& r) {
             QStringList out;
             for (int kind : {12, 15}) {
                 CDataCell* cell = p.AddCell(kind, QStringLiteral("Kind %1").arg(kind));
                 auto points = Pairs(n);
                 DynRecordHeader h = Header(n);
                 int id = 0;
                 // The two kinds have separate save calls but are both read back through
                 // ReadOrbitRecord below, so their stored form must stay the same. Each kind gets
                 // a cell of its own, and the shared time of 8000 therefore causes no clash.
                 const bool saved = kind == 12 ? p.db->SaveOrbitRecord(cell, id, TimeValueToFileTime(8000.0), h, points.data())
                                               : p.db->SaveKRYLRecord(cell, id, TimeValueToFileTime(8000.0), h, points.data());
                 FILETIME t;
                 DynRecordHeader back;
                 PairItem* read = nullptr;
                 const bool ok = p.db->ReadOrbitRecord(cell, id, t, back, read);
                 out << B(saved) << B(ok) << (ok && SamePairs(read, points) ? "equal" : "differs");
                 delete[] read;
                 r.cells[QStringLiteral("kind%1").arg(kind)] = cell;
             }
             return out.join(QLatin1Char(' '));
         }},
        {"order analysis", "1 1 16800 equal",
         [n](PlantDb& p, Shared&) {
             CDataCell* cell = p.AddCell(13, QStringLiteral("Order"));
             std::vector<OrderItem> items(static_cast<std::size_t>(n));
             for (int i = 0; i < n; ++i) {
                 items[std::size_t(i)].Amplitude = float(i) * 0.5f;
                 // The top bit is set in every one of these numbers, so a path that treated them
                 // as signed or squeezed them into fewer bits would be noticed. Adding the index
                 // makes each item different, which also reveals items that come back in the wrong
                 // order.
                 items[std::size_t(i)].Member1 = 0xA0000000u + std::uint32_t(i);
                 items[std::size_t(i)].Status = std::uint8_t(i);
             }
             DynRecordHeader h = Header(n);
             int id = 0;
             const bool saved = p.db->SaveOrderRecord(cell, id, TimeValueToFileTime(9000.0), h, items.data());
             FILETIME t;
             DynRecordHeader back;
             unsigned char* payload = nullptr;
             int length = 0, form = -1;
             const bool ok = p.db->ReadDynRecordData(cell, id, t, back, payload, length, form);
             // The length is checked before the payload is walked, because the loop trusts it for
             // every offset. The expected 16800 bytes for 800 items means 21 bytes for each stored
             // item.
             bool same = ok && length == n * OrderItem::kStoredSize;
             for (int i = 0; same && i < n; ++i) {
                 const OrderItem item = OrderItem::ReadFrom(payload + i * OrderItem::kStoredSize);
                 same = item.Member1 == items[std::size_t(i)].Member1 && item.Amplitude == items[std::size_t(i)].Amplitude;
             }
             // Raw payloads are released with std::free, whereas the typed arrays from the other
             // read calls are released with delete[]. The two must not be mixed up when a step
             // changes from one call to the other.
             std::free(payload);
             return QStringList{B(saved), B(ok), QString::number(length), same ? "equal" : "differs"}.join(QLatin1Char(' '));
         }},
        {"a record that does not exist", "0 zero null",
         [](PlantDb& p, Shared& r) {
             FILETIME t;
             // Both outputs start with wrong contents on purpose: the header is filled, and the
             // data pointer holds an address that is merely not null. A read that finds nothing
             // must reset the header to its defaults and the pointer to null. The pointer refers
             // to a local variable here, so it must not be freed.
             DynRecordHeader back = Header(3);
             unsigned char* data = reinterpret_cast<unsigned char*>(&back);
             int length = 0, form = 0;
             const bool ok = p.db->ReadDynRecord(r.cells["spectrum"], 99999, t, back, data, length, form);
             return B(ok) + (HeaderText(back) == HeaderText(DynRecordHeader()) ? " zero" : " kept") + (data ? " data" : " null");
         }},
        {"the record list, count and time range", nullptr,
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["spectrum"];
             std::vector<int> ids;
             // Together with the records at 5000 and 6000 from earlier steps, the cell now holds
             // five, the newest at 22000. The list and the time range below cover all of them.
             StoreSpectra(p, cell, 3, 20000.0, ids);
             DynRecordEntry* entries = nullptr;
             int count = 0;
             RecordingProgress progress;
             const bool ok = p.db->ListDynRecords(cell, entries, count, &progress, 0, 100);
             QStringList out{B(ok), QString::number(count)};
             for (int i = 0; i < count; ++i)
                 out << QStringLiteral("%1@%2:%3").arg(entries[i].Id).arg(Stamp(entries[i].Time)).arg(HeaderText(entries[i].Header));
             delete[] entries;
             TimeValue first = 0, last = 0;
             // The operands of a chain of << are evaluated from left to right since C++17, so the
             // call fills first and last before N reads them. Written as arguments of one function
             // call, the order would not be fixed.
             out << B(p.db->GetDynTimeRange(cell, first, last)) << N(first) << N(last);
             return out.join(QLatin1Char(' '));
         }},
        {"parameters and severities of a record are rewritten", "1 1 1 1 99.5 30000 0 1 1",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = p.AddCell(7, QStringLiteral("Params"));
             std::vector<int> ids;
             StoreSpectra(p, cell, 1, 25000.0, ids);
             DynRecordHeader h = Header(32);
             h.Speed_Hz = 99.5;
             h.MaxSeverityId = 3;
             // Id 0 is never handed out to a record here, and the update must still return true.
             // The call with -5 at the end of the step expects the same. A true result therefore
             // does not prove that a row was changed.
             const bool nothing = p.db->UpdateDynRecordParams(cell, 0, h, nullptr);
             const FILETIME at = TimeValueToFileTime(30000.0);
             const bool updated = p.db->UpdateDynRecordParams(cell, ids[0], h, &at);
             // The reset has to come after the update, which has just stored a severity of 3. Only
             // in that order does the 0 read back show that the reset did something.
             const bool reset = p.db->ResetDynSeverities(cell);
             FILETIME t;
             DynRecordHeader back;
             unsigned char* data = nullptr;
             int length = 0, form = 0;
             const bool read = p.db->ReadDynRecord(cell, ids[0], t, back, data, length, form);
             std::free(data);
             return QStringList{B(nothing), B(updated), B(reset), B(read), N(back.Speed_Hz),
                                N(FileTimeToTimeValue(t)), QString::number(back.MaxSeverityId),
                                B(back.DataLength == 32), B(p.db->UpdateDynRecordParams(cell, -5, h, nullptr))}
                 .join(QLatin1Char(' '));
         }},
        {"250 records go by their ids", "1 10 2000-01-01 00:05:59.000",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = p.AddCell(7, QStringLiteral("Batch"));
             std::vector<int> ids;
             // The records lie one second apart from 100000, so the last of the 260 is at 100000 +
             // 259 * 1000 = 359000 milliseconds. That is the expected 00:05:59. Removing the first
             // 250 leaves ten, with this one still the newest.
             StoreSpectra(p, cell, 260, 100000.0, ids);
             std::vector<int> doomed(ids.begin(), ids.begin() + 250);
             RecordingProgress progress;
             const bool ok = p.db->DeleteDynRecordsByIds(cell, doomed.data(), 250, &progress, 0, 100);
             int count = -1;
             p.db->CountDynRecords(cell, count);
             r.cells["batch"] = cell;
             // The newest remaining record is the last one stored.
             return B(ok) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + SysTime(cell->LastMeasured);
         }},
        {"every record of a cell and no other cell's", "1 0 1",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["batch"];
             // A single id of -1 stands for every record of the cell. The count afterwards must be
             // 0, and the spectrum cell must still have its five records, which shows that the
             // delete is bound to the cell passed in.
             const int all = -1;
             const bool ok = p.db->DeleteDynRecordsByIds(cell, &all, 1, nullptr, 0, 100);
             int count = -1, other = -1;
             p.db->CountDynRecords(cell, count);
             p.db->CountDynRecords(r.cells["spectrum"], other);
             return B(ok) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + B(other == 5);
         }},
    };
    for (int format : {1, 0}) {
        SCOPED_TRACE(format);
        RunOnBoth(steps, format);
    }
}

TEST_F(SharedSuite, StatisticsBlocks)
{
    const std::vector<Step> steps = {
        {"25 000 values in three blocks", "1 25000 1 25000 same",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["static"] = p.AddCell(1, QStringLiteral("Wideband"));
             std::vector<StatValue> values(25000);
             for (int i = 0; i < 25000; ++i) {
                 // One value per second, in ascending order, with the time in the tick form that
                 // StatValue holds. The last value is at 24999000 milliseconds, and this sets the
                 // range that the next step asks for.
                 values[std::size_t(i)].Time = std::int64_t(FileTimeToTicks(TimeValueToFileTime(1000.0 * i)));
                 values[std::size_t(i)].Value = std::sin(i * 0.01);
                 values[std::size_t(i)].SpeedHz = 25.0;
                 values[std::size_t(i)].AlarmId = i % 4;
             }
             // A variable and not a literal, because it is printed after the save. The expected
             // 25000 shows that the save leaves the number of values as it was.
             int count = 25000;
             const bool saved = p.db->SaveStatValues(cell, values.data(), count, nullptr, 0, 100);
             StatValue* back = nullptr;
             int read = 0;
             const bool ok = p.db->ReadAllStatValues(cell, back, read, nullptr, 0, 100);
             bool same = ok && read == 25000;
             for (int i = 0; same && i < read; ++i)
                 same = back[i].Time == values[std::size_t(i)].Time && back[i].Value == values[std::size_t(i)].Value
                        && back[i].AlarmId == values[std::size_t(i)].AlarmId;
             delete[] back;
             return QStringList{B(saved), QString::number(count), B(ok), QString::number(read), same ? "same" : "differs"}
                 .join(QLatin1Char(' '));
         }},
        {"the blocks and the time range", nullptr,
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["static"];
             StatBlockInfo* blocks = nullptr;
             int count = 0;
             const bool ok = p.db->ListStatBlocks(cell, blocks, count);
             QStringList out{B(ok), QString::number(count)};
             std::vector<StatBlockInfo> sorted(blocks, blocks + count);
             // Nothing is assumed about the order in which a server returns the blocks. Sorting by
             // id makes the two texts comparable, and it is done on a copy so that the original
             // array can be freed as it came.
             std::sort(sorted.begin(), sorted.end(), [](const StatBlockInfo& a, const StatBlockInfo& b) { return a.Id < b.Id; });
             for (const StatBlockInfo& b : sorted)
                 out << QStringLiteral("%1-%2:%3:%4:%5").arg(Stamp(b.TimeFrom), Stamp(b.TimeTo)).arg(b.Count).arg(b.CRC).arg(b.Flags);
             delete[] blocks;
             TimeValue first = 0, last = 0;
             out << B(p.db->GetStatTimeRange(cell, first, last)) << N(first) << N(last);
             // The two time variables are reused here, which is possible only because their texts
             // were already added above. Only the result flag of this call on a statistics cell
             // goes into the output.
             out << B(p.db->GetDynTimeRange(cell, first, last));
             int values = 0;
             out << B(p.db->CountStatValues(cell, values)) << QString::number(values);
             return out.join(QLatin1Char(' '));
         }},
        {"a block read, rewritten with a high checksum and deleted", "1 1 -5 1 1 0",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["static"];
             StatBlockInfo* blocks = nullptr;
             int count = 0;
             p.db->ListStatBlocks(cell, blocks, count);
             // The entry is copied before the array is freed. At least one block must exist at
             // this point, which the first step of this test provides.
             StatBlockInfo block = blocks[0];
             delete[] blocks;
             unsigned char* data = nullptr;
             const bool read = p.db->ReadStatBlock(cell, block, data);
             const bool sized = read && data && block.Size > 0;
             block.CRC = -5; // 0xFFFFFFFB as signed 32 bits
             // The same bytes are written back under a new checksum, so the buffer is freed only
             // after this call. The value -5 has its top bit set and would come back as 4294967291
             // from a path that reads the column as unsigned into a wider type.
             const bool stored = p.db->StoreStatBlock(cell, block, data);
             std::free(data);
             StatBlockInfo again = block;
             // Cleared so that the -5 in the result must have been read from the database and not
             // carried over with the copy.
             again.CRC = 0;
             unsigned char* data2 = nullptr;
             p.db->ReadStatBlock(cell, again, data2);
             std::free(data2);
             const bool deleted = p.db->DeleteStatBlock(cell, block);
             unsigned char* gone = nullptr;
             StatBlockInfo missing = block;
             const bool readGone = p.db->ReadStatBlock(cell, missing, gone);
             return QStringList{B(read), B(sized), QString::number(again.CRC), B(stored), B(deleted), B(readGone)}
                 .join(QLatin1Char(' '));
         }},
        {"a cell without blocks", "1 0 1",
         [](PlantDb& p, Shared&) {
             CDataCell* cell = p.AddCell(1, QStringLiteral("Empty"));
             StatBlockInfo* blocks = nullptr;
             // A cell without values is not an error. The list call must return true and set the
             // count to 0, and the time range call must return true as well.
             int count = -1;
             const bool ok = p.db->ListStatBlocks(cell, blocks, count);
             TimeValue first = 1, last = 1;
             const bool range = p.db->GetStatTimeRange(cell, first, last);
             return B(ok) + QLatin1Char(' ') + QString::number(count) + QLatin1Char(' ') + B(range);
         }},
    };
    for (int format : {1, 0}) {
        SCOPED_TRACE(format);
        RunOnBoth(steps, format);
    }
}

TEST_F(SharedSuite, NotesAndMarks)
{
    // Both times use whole milliseconds, so they pass through FILETIME and both servers without
    // rounding.
    const DbTimestamp t1{2024, 3, 4, 5, 6, 7, 123000000u};
    const DbTimestamp t2{2024, 5, 6, 7, 8, 9, 456000000u};
    const std::vector<Step> steps = {
        {"cell notes", "1 2 2024-03-04 05:06:07.123 it's one|2024-03-04 05:06:07.123 two",
         [t1](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["cell"] = p.AddCell(1, QStringLiteral("Cell"));
             p.db->SaveCellNote(cell, 0, t1, QStringLiteral("it's one"));
             p.db->SaveCellNote(cell, 0, t1, QStringLiteral("two"));
             // The vector starts with three empty entries while two notes are stored. The expected
             // size of 2 shows that the read replaces the contents and does not append to them.
             std::vector<NoteRec> notes(3);
             const bool ok = p.db->ReadCellNotes(cell, notes);
             QStringList texts;
             for (const NoteRec& n : notes)
                 texts << FileTime(n.Time) + QLatin1Char(' ') + n.Text;
             // Both notes carry the same time, so their order in the result is not fixed. The
             // texts are sorted before they are joined. For the same reason the id kept below may
             // belong to either note, and the next step works with both cases.
             texts.sort();
             r.ids["note"] = notes.empty() ? 0 : notes.front().ID;
             return B(ok) + QLatin1Char(' ') + QString::number(notes.size()) + QLatin1Char(' ') + texts.join(QLatin1Char('|'));
         }},
        {"a cell note rewritten, a missing one deleted, one deleted", "1 1 1 1 1",
         [t2](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["cell"];
             const bool updated = p.db->SaveCellNote(cell, r.ids["note"], t2, QStringLiteral("new"));
             const int missing = 999999;
             // Deleting an id that does not exist counts as success and must not touch the other
             // notes. After the real delete that follows, exactly one of the two is left.
             const bool deletedMissing = p.db->DeleteCellNotes(cell, &missing);
             const int id = r.ids["note"];
             const bool deleted = p.db->DeleteCellNotes(cell, &id);
             std::vector<NoteRec> notes;
             p.db->ReadCellNotes(cell, notes);
             // A null pointer in place of an id removes all notes of the cell. The result is
             // checked with a second read and not just by the returned flag.
             const bool all = p.db->DeleteCellNotes(cell, nullptr);
             std::vector<NoteRec> none;
             p.db->ReadCellNotes(cell, none);
             return QStringList{B(updated), B(deletedMissing), B(deleted),
                                QString::number(notes.size()), B(all && none.empty())}
                 .join(QLatin1Char(' '));
         }},
        {"tree notes with both times and the confirmation", "1 1 2024-03-04 05:06:07.123 2024-05-06 07:08:09.456 2 1 a'b",
         [t1, t2](PlantDb& p, Shared& r) {
             p.db->SaveTreeNote(p.machine, 0, t1, t2, QStringLiteral("a'b"), 2, true);
             std::vector<NoteRec> notes;
             const bool ok = p.db->ReadTreeNotes(p.machine, notes);
             // The entry is used by index below, so any other number of notes ends the step here
             // with a text that names the count.
             if (notes.size() != 1)
                 return QStringLiteral("count %1").arg(notes.size());
             const NoteRec& n = notes[0];
             r.ids["treeNote"] = n.ID;
             return QStringList{B(ok), QString::number(notes.size()), FileTime(n.Time), FileTime(n.ConfirmTime),
                                QString::number(n.Type), QString::number(n.Confirm), n.Text}
                 .join(QLatin1Char(' '));
         }},
        {"tree notes of one item only are deleted", "1 1 0 1",
         [t1](PlantDb& p, Shared& r) {
             // The second branch is there as a witness. Deleting all notes of the machine must
             // leave this one note in place, hence the expected 0 and 1.
             CBranch* other = p.AddBranch(p.root, QStringLiteral("Other"));
             p.db->SaveTreeNote(other, 0, t1, t1, QStringLiteral("other"), 0, false);
             // Passing the id kept from the step before rewrites the existing note. An id of 0, as
             // used for the other branch, adds a new one.
             const bool rewritten = p.db->SaveTreeNote(p.machine, r.ids["treeNote"], t1, t1, QStringLiteral("c"), 0, false);
             const bool ok = p.db->DeleteTreeNotes(p.machine, nullptr);
             std::vector<NoteRec> mine, theirs;
             p.db->ReadTreeNotes(p.machine, mine);
             p.db->ReadTreeNotes(other, theirs);
             return QStringList{B(rewritten), B(ok), QString::number(mine.size()), QString::number(theirs.size())}
                 .join(QLatin1Char(' '));
         }},
        {"an unconfirmed note keeps its empty confirmation time", nullptr,
         [t1](PlantDb& p, Shared&) {
             CBranch* item = p.AddBranch(p.root, QStringLiteral("Unconfirmed"));
             const bool saved = p.db->SaveTreeNote(item, 0, t1, DbTimestamp(), QStringLiteral("open"), 0, false);
             std::vector<NoteRec> notes;
             const bool read = p.db->ReadTreeNotes(item, notes);
             // The time is printed as its raw tick number, so the two back ends must agree on how
             // an empty confirmation time comes back. The test for an empty list keeps a failed
             // read from indexing into nothing.
             return B(saved) + QLatin1Char(' ') + B(read && notes.size() == 1) + QLatin1Char(' ')
                    + (notes.empty() ? QString() : QString::number(FileTimeToTicks(notes[0].ConfirmTime)));
         }},
        {"tree marks with their units", "1 2 Max 'a':3.25:9 Min:-1:9 1 1 Max2 1 0",
         [](PlantDb& p, Shared&) {
             TreeMarkRec mark;
             mark.Name = QStringLiteral("Max 'a'");
             mark.Value = 3.25;
             mark.IdGroup = 9;
             p.db->SaveTreeMark(p.machine, mark);
             // The same object is saved again with a new name and value, and the group stays at 9.
             // The read must then find two marks, so the second save has to add a row and not
             // replace the first.
             mark.Name = QStringLiteral("Min");
             mark.Value = -1;
             p.db->SaveTreeMark(p.machine, mark);
             std::vector<TreeMarkRec> marks;
             const bool ok = p.db->ReadTreeMarks(p.machine, marks);
             QStringList out{B(ok), QString::number(marks.size())};
             for (const TreeMarkRec& m : marks)
                 out << QStringLiteral("%1:%2:%3").arg(m.Name, N(m.Value)).arg(m.IdGroup);
             bool units = true;
             // No unit was set on either mark, so each one read back must equal the unit of the
             // local mark, byte for byte.
             for (const TreeMarkRec& m : marks)
                 units = units && m.Unit.ToBytes() == mark.Unit.ToBytes();
             out << B(units);
             // The copy comes from the read, so it carries the identity of the stored row and the
             // save changes that row. The vector is then read into again twice. Its final size of
             // 0 relies on the read clearing old entries.
             TreeMarkRec changed = marks[0];
             changed.Name = QStringLiteral("Max2");
             out << B(p.db->SaveTreeMark(p.machine, changed));
             p.db->ReadTreeMarks(p.machine, marks);
             out << marks[0].Name;
             out << B(p.db->DeleteAllTreeMarks(p.machine));
             p.db->ReadTreeMarks(p.machine, marks);
             out << QString::number(marks.size());
             return out.join(QLatin1Char(' '));
         }},
        {"graph marks of one record of one cell", "1 1 7 mark 'x' 1 12",
         [](PlantDb& p, Shared& r) {
             const int cell = r.cells["cell"]->ID;
             // Three rows go in and only the first fits both the cell and data id 12. One of the
             // others differs in the data id, the other in the cell. The doubled quotes are the
             // SQL form of a single one, and ShowLine holds 257, which must still read as true.
             p.raw(QStringLiteral("INSERT INTO Tbl_GraphMarks(IDGraph, IDData, IDDataCell, IDUnitType, TextPosX, TextPosY, "
                                  "Text, ValueX, ValueY, OldType, ShowLine) VALUES(7, 12, %1, 1, 0.5, 0.25, 'mark ''x''', "
                                  "10, 20, 0, 257), (7, 13, %1, 1, 0, 0, 'other record', 0, 0, 0, 0), (7, 12, %2, 1, 0, 0, "
                                  "'other cell', 0, 0, 0, 0);")
                        .arg(cell)
                        .arg(cell + 100));
             std::vector<GraphMarkRec> marks;
             const bool ok = p.db->ReadGraphMarks(r.cells["cell"], 12, marks);
             if (marks.size() != 1)
                 return QStringLiteral("count %1").arg(marks.size());
             return QStringList{B(ok), QString::number(marks.size()), QString::number(marks[0].IDGraph), marks[0].Text,
                                B(marks[0].ShowLine), QString::number(marks[0].IDData)}
                 .join(QLatin1Char(' '));
         }},
    };
    // These steps run in format 1 only.
    RunOnBoth(steps, 1);
}

TEST_F(SharedSuite, LimitGroupsAndLevels)
{
    const std::vector<Step> steps = {
        {"groups of a cell by kind", "1 2 1 1 1 3 0x21 -2.5",
         [](PlantDb& p, Shared& r) {
             r.cells["cell"] = p.AddCell(1, QStringLiteral("Cell"));
             const int cell = r.cells["cell"]->ID;
             r.ids["cell"] = cell;
             // Kind 2 comes twice so that the filter has two groups to return, whose ids must be
             // ascending. The id map keeps just the last group of each kind. The later steps use
             // the one of kind 3, which exists once.
             for (int kind : {2, 3, 2}) {
                 LimitGroupRec g;
                 g.DataCellId = cell;
                 g.Name = QStringLiteral("g%1 'q'").arg(kind);
                 g.LimitGType = kind;
                 g.L3Val = -2.5;
                 g.H3Val = 9.75;
                 // Only the two outer limits are marked as valid, and the combined flags must come
                 // back as 0x21. The inner limits stay at their defaults.
                 g.LimitsValid = LV_H3 | LV_L3;
                 p.db->SaveLimitGroup(g);
                 r.ids[QStringLiteral("group%1").arg(kind)] = g.ID;
             }
             std::vector<LimitGroupRec> two, all, every;
             const bool ok = p.db->ReadCellLimitGroups(cell, 2, two);
             // With 4 as the kind the filter is off and all three groups of the cell come back. As
             // no other cell has groups in this test, the number equals that of
             // ReadAllLimitGroups.
             p.db->ReadCellLimitGroups(cell, 4, all);
             p.db->ReadAllLimitGroups(every);
             return QStringList{B(ok), QString::number(two.size()), B(two[0].ID < two[1].ID),
                                B(two[0].Name == QStringLiteral("g2 'q'")), B(all.size() == every.size()),
                                QString::number(all.size()), QStringLiteral("0x%1").arg(all[0].LimitsValid, 0, 16),
                                N(all[0].L3Val)}
                 .join(QLatin1Char(' '));
         }},
        {"a group update", "1 7.5",
         [](PlantDb& p, Shared& r) {
             std::vector<LimitGroupRec> groups;
             p.db->ReadCellLimitGroups(r.ids["cell"], 3, groups);
             groups[0].H1Val = 7.5;
             const bool ok = p.db->SaveLimitGroup(groups[0]);
             p.db->ReadCellLimitGroups(r.ids["cell"], 3, groups);
             return B(ok) + QLatin1Char(' ') + N(groups[0].H1Val);
         }},
        {"levels with and without a severity", "0 1 1 3 2 11,12",
         [](PlantDb& p, Shared& r) {
             // Severity 11 gets rank 5 and severity 12 gets rank 1, so the order by id is the
             // reverse of the order by rank. No severity 99 is inserted, and the level that refers
             // to it shows what happens without one.
             p.raw(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Severity, Color) VALUES(11, 'High', 5, 0), (12, 'Low', 1, 0);"));
             const int group = r.ids["group3"];
             LimitLevelRec none;
             none.ID = -1;
             // A new level needs a group. Saving it under group 0 must return false and leave no
             // row behind, or the count of 3 below would be higher.
             const bool refused = p.db->SaveLimitLevel(none, 0);
             bool ok = true;
             for (int alert : {11, 12, 99}) {
                 LimitLevelRec l;
                 l.ID = -1;
                 l.AlertType = alert;
                 l.L3ToL2 = alert;
                 // The save stands before the && so that it runs for every level, even after an
                 // earlier one has failed. With the operands swapped, the first failure would skip
                 // the rest.
                 ok = p.db->SaveLimitLevel(l, group) && ok;
             }
             std::vector<LimitLevelRec> levels, ranked;
             p.db->ReadLimitLevels(group, levels);
             const bool read = p.db->ReadLimitLevelsWithSeverity(group, ranked);
             QStringList order;
             for (const LimitLevelRec& l : ranked)
                 order << QString::number(l.AlertType);
             // Sorted here because this step checks only which levels are returned: three in the
             // plain list but two with a severity, as 99 drops out. The next step checks the order
             // itself.
             std::sort(order.begin(), order.end());
             return QStringList{B(refused), B(ok), B(read), QString::number(levels.size()), QString::number(ranked.size()),
                                order.join(QLatin1Char(','))}
                 .join(QLatin1Char(' '));
         }},
        {"the severity order and an update under the record's own group", "12,11 1 1",
         [](PlantDb& p, Shared& r) {
             const int group = r.ids["group3"];
             std::vector<LimitLevelRec> ranked;
             p.db->ReadLimitLevelsWithSeverity(group, ranked);
             QStringList order;
             for (const LimitLevelRec& l : ranked)
                 order << QString::number(l.AlertType);
             // The first entry is the level for severity 12, since rank 1 comes before rank 5.
             // After the update it must still be first, because H3Up is read from the same
             // position again.
             LimitLevelRec l = ranked[0];
             l.H3Up = 1;
             const bool ok = p.db->SaveLimitLevel(l, group);
             std::vector<LimitLevelRec> again;
             p.db->ReadLimitLevelsWithSeverity(group, again);
             return order.join(QLatin1Char(',')) + QLatin1Char(' ') + B(ok) + QLatin1Char(' ') + QString::number(again[0].H3Up);
         }},
        {"a missing group, then the cell's groups", "1 1 0",
         [](PlantDb& p, Shared& r) {
             // Deleting a group that does not exist returns true and must not disturb the groups
             // of the cell, which the next call removes.
             const bool missing = p.db->DeleteLimitGroup(999999);
             const bool ok = p.db->DeleteCellLimitGroups(r.cells["cell"]);
             std::vector<LimitGroupRec> groups;
             p.db->ReadCellLimitGroups(r.ids["cell"], 4, groups);
             return QStringList{B(missing), B(ok), QString::number(groups.size())}
                 .join(QLatin1Char(' '));
         }},
    };
    RunOnBoth(steps, 1);
}

// Fills a folder with the four files that make up a recording, or with three when withTail is
// false, to test an incomplete set. The folder and its parents are created when they do not exist
// yet.
bool WriteParts(const QString& folder, bool withTail)
{
    QDir().mkpath(folder);
    for (const char* part : {"data", "header", "preview", "tail"}) {
        if (!withTail && QByteArray(part) == "tail")
            continue;
        QFile file(folder + QLatin1Char('/') + QString::fromLatin1(part));
        if (!file.open(QIODevice::WriteOnly))
            return false;
        QByteArray bytes;
        for (int i = 0; i < 3000; ++i)
            bytes.append(char((i * 7 + part[0]) & 0xFF));
        file.write(bytes);
    }
    return true;
}

TEST_F(SharedSuite, RecordsToAndFromFiles)
{
    const std::vector<Step> steps = {
        {"a row without parts, a row with parts, one without its tail", "1 1 0 3",
         [](PlantDb& p, Shared& r) {
             CDataCell* cell = r.cells["rec"] = p.AddCell(16, QStringLiteral("Recording"));
             RecordRow bare;
             bare.Time = DbTimestamp{2024, 1, 2, 3, 4, 5, 0};
             bare.Note = QStringLiteral("bare 'row'");
             // No folder is given, so the row is stored without any parts, and this counts as
             // success.
             const bool a = p.db->StoreRecord(cell, bare, QString());
             WriteParts(r.folder + QStringLiteral("/in"), true);
             RecordRow full;
             full.Time = DbTimestamp{2024, 1, 2, 3, 4, 6, 0};
             full.Note = QStringLiteral("full");
             full.Instrument = 4;
             const bool b = p.db->StoreRecord(cell, full, r.folder + QStringLiteral("/in"));
             r.ids["full"] = full.ID;
             WriteParts(r.folder + QStringLiteral("/short"), false);
             RecordRow part;
             part.Time = DbTimestamp{2024, 1, 2, 3, 4, 7, 0};
             // With the tail file absent the call must return false, yet the count of 3 below
             // shows that the row itself stays. A false result therefore does not mean that
             // nothing was stored.
             const bool c = p.db->StoreRecord(cell, part, r.folder + QStringLiteral("/short"));
             RecordRow* rows = nullptr;
             int count = 0;
             p.db->ListRecordRows(cell, rows, count);
             delete[] rows;
             return QStringList{B(a), B(b), B(c), QString::number(count)}.join(QLatin1Char(' '));
         }},
        {"the list", "1 3 bare 'row':0:2024-01-02 03:04:05.000|full:4:2024-01-02 03:04:06.000|:0:2024-01-02 03:04:07.000",
         [](PlantDb& p, Shared& r) {
             std::vector<RecordRow> rows;
             const bool ok = p.db->ReadRecordList(r.cells["rec"], rows);
             // The rows are put in order of their ids, so the expected text does not depend on the
             // order in which the server lists them. The third entry has an empty note and
             // instrument 0. It is the row whose tail was absent.
             std::sort(rows.begin(), rows.end(), [](const RecordRow& a, const RecordRow& b) { return a.ID < b.ID; });
             QStringList out;
             for (const RecordRow& row : rows)
                 out << QStringLiteral("%1:%2:%3").arg(row.Note).arg(row.Instrument).arg(Stamp(row.Time));
             return B(ok) + QLatin1Char(' ') + QString::number(rows.size()) + QLatin1Char(' ') + out.join(QLatin1Char('|'));
         }},
        {"the parts back into files", "1 same 0",
         [](PlantDb& p, Shared& r) {
             RecordRow row;
             // Only the id is filled in, which is all the row needs for the parts to be found.
             row.ID = r.ids["full"];
             const QString out = r.folder + QStringLiteral("/out");
             // The target folder is created first because ReadRecordParts does not do it. The call
             // further down with a folder that was never made must return false.
             QDir().mkpath(out);
             const bool ok = p.db->ReadRecordParts(r.cells["rec"], row, out);
             bool same = true;
             for (const char* part : {"data", "header", "preview", "tail"}) {
                 QFile a(r.folder + QStringLiteral("/in/") + QString::fromLatin1(part));
                 QFile b(out + QLatin1Char('/') + QString::fromLatin1(part));
                 same = same && a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
             }
             const bool missingFolder = p.db->ReadRecordParts(r.cells["rec"], row, r.folder + QStringLiteral("/none"));
             return B(ok) + (same ? " same " : " differs ") + B(missingFolder);
         }},
        {"rows deleted with their progress", "1 0,25,50,75 0",
         [](PlantDb& p, Shared& r) {
             std::vector<RecordRow> rows;
             p.db->ReadRecordList(r.cells["rec"], rows);
             RecordRow extra;
             extra.Time = DbTimestamp{2024, 1, 2, 3, 4, 8, 0};
             p.db->StoreRecord(r.cells["rec"], extra, QString());
             // A fourth row joins the three from the list, so the delete has four in the range
             // from 0 to 100. The expected steps 0, 25, 50 and 75 are the positions at which each
             // row begins, and 100 is not reported. Both a listed row and a freshly stored one
             // must be accepted.
             rows.push_back(extra);
             RecordingProgress progress;
             const bool ok = p.db->DeleteRecordRow(r.cells["rec"], rows, &progress, 0, 100);
             std::vector<RecordRow> left;
             p.db->ReadRecordList(r.cells["rec"], left);
             return B(ok) + QLatin1Char(' ') + progress.steps.join(QLatin1Char(',')) + QLatin1Char(' ')
                    + QString::number(left.size());
         }},
    };
    RunOnBoth(steps, 1);
}

} // namespace
