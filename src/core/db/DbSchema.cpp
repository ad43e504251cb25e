/*
 * Builds the table layout of the plant database once, in memory, and applies it to a connected
 * database. Small helpers make the column definitions, MakeSchema lists them by table, and the
 * accessors hand out references to static lists that stay valid until the program ends.
 * CreateDbTables walks the list in order through the I_Db interface, so it names column kinds and
 * leaves the SQL to the back end. The shared cell tables and the per-cell tables come from the
 * same definitions, which keeps their columns matched when rows are copied between them.
 */
#include "db/DbSchema.h"

#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/DbTransaction.h"

namespace {

// The info row is inserted without an ID and then found by MAX(ID), so the back end has to fill in
// a key column by itself.
DbColumnDef Key(const char* name, int indexed = 0) { return {QString::fromLatin1(name), DBC_Key, indexed}; }
DbColumnDef Text(const char* name, int indexed = 0) { return {QString::fromLatin1(name), DBC_Text, indexed}; }
DbColumnDef Int(const char* name, int indexed = 0) { return {QString::fromLatin1(name), DBC_Int, indexed}; }
DbColumnDef Real(const char* name, int indexed = 0) { return {QString::fromLatin1(name), DBC_Real, indexed}; }
DbColumnDef Time(const char* name, int indexed = 0) { return {QString::fromLatin1(name), DBC_DateTime, indexed}; }
DbColumnDef Blob(const char* name, int indexed = 0) { return {QString::fromLatin1(name), DBC_Blob, indexed}; }

// In SQLite, nonzero puts the column into its table's single combined index, in column order:
// Tbl_Tree gets idx_Tbl_Tree over ID,Modified.
constexpr int kIdx = 1;

// The shared static and dynamic tables; the per-cell tables are these without CellId.
std::vector<DbColumnDef> CellStatsColumns()
{
    return {Key("ID", kIdx),     Int("CellId", kIdx), Time("TimeFrom", kIdx), Time("TimeTo", kIdx), Blob("Data"),
            Int("Size", kIdx),   Int("Count", kIdx),  Int("CRC", kIdx),       Int("Flags", kIdx)};
}

// SQLite matches an existing table by column name and only adds what is missing. A renamed column
// would therefore appear as a new one of NULLs, with the old values left under the old name.
std::vector<DbColumnDef> CellDynsColumns()
{
    return {Key("ID", kIdx),  Int("CellId", kIdx), Time("Time"),      Blob("Data"),      Int("Size"),
            Int("DataLength"), Real("DataStep"),   Real("Min1"),      Real("Min2"),      Real("Max1"),
            Real("Max2"),      Real("DC_A"),       Real("DC_B"),      Int("Avg"),        Int("FFTWindow"),
            Real("Speed_Hz"),  Int("Type"),        Int("Flags"),      Int("Instrument"), Int("MaxSeverityId"),
            Text("Labels")};
}

// Works on its own copy, taken by value; the order and index flags of the remaining columns are
// kept.
std::vector<DbColumnDef> WithoutCellId(std::vector<DbColumnDef> columns)
{
    std::erase_if(columns, [](const DbColumnDef& c) { return c.name == QLatin1String("CellId"); });
    return columns;
}

std::vector<DbTableSchema> MakeSchema()
{
    std::vector<DbTableSchema> tables;
    // The last argument alone decides whether an index is made: Tbl_Cell_Bin flags four columns
    // but passes false, so CreateDbTables makes no index for it.
    auto add = [&tables](const char* name, std::vector<DbColumnDef> columns, bool index) {
        tables.push_back({QString::fromLatin1(name), std::move(columns), index});
    };
    // Route_Format 1 means that cell rows live in the shared tables, 0 that each cell has its own.
    // Readers take the row with the highest ID.
    add("Tbl_Info",
        {Key("ID"), Int("Version"), Int("PVX_Version"), Int("Route_Format"), Text("OnlineLock"), Text("XmlInfo")},
        false);
    add("Tbl_Tree",
        {Key("ID", kIdx), Text("Name"), Int("Parent"), Int("SortId"), Int("Type"), Real("Speed_Hz"),
         Real("Speed_Factor"), Real("Tacho_Factor"), Int("Stopped"), Int("IcoId"), Text("Labels"), Text("Bands"),
         Text("IgnrInhBands"), Text("Groups"), Text("XmlParams"), Time("Modified", kIdx)},
        true);
    add("Tbl_Cell",
        {Key("ID", kIdx), Text("Name"), Int("Parent"), Int("SortId"), Int("DataType"), Int("SubType"),
         Blob("MeasConditions"), Time("Modified", kIdx), Int("DbFlags"), Time("LastMeasured"), Int("IntervalType"),
         Int("Interval"), Int("ToRoute"), Int("RouteEntry"), Int("MaxSeverityId"), Text("GraphView"), Text("Labels"),
         Text("Bands"), Text("Limits"), Text("IgnrInhBands"), Text("XmlParams"), Blob("Ref")},
        true);
    add("Tbl_SubTypes", {Key("ID"), Text("Name"), Blob("Data")}, false);
    add("Tbl_CellStates", {Key("ID"), Int("CellId"), Text("Name"), Real("ValMin"), Real("ValMax")}, false);
    add("Tbl_TreeNotes",
        {Key("ID", kIdx), Int("TreeId", kIdx), Time("Time"), Time("ConfirmTime"), Text("Text"), Int("Type"),
         Int("Confirm")},
        true);
    add("Tbl_TreeMarks", {Key("ID"), Int("TreeId"), Text("Name"), Real("Value"), Blob("Unit"), Int("IdGroup")}, false);
    // IDData holds the ID of a dynamic data row and IDDataCell its cell; the route conversion must
    // shift IDData whenever it shifts the row IDs.
    add("Tbl_GraphMarks",
        {Key("ID"), Int("IDGraph"), Int("IDData"), Int("IDDataCell"), Int("IDUnitType"), Real("TextPosX"),
         Real("TextPosY"), Text("Text"), Real("ValueX"), Real("ValueY"), Int("OldType"), Int("ShowLine")},
        false);
    add("Tbl_CellNotes", {Key("ID"), Int("CellId"), Time("Time"), Text("Text")}, false);
    add("Tbl_Severity", {Key("ID"), Text("Name"), Int("Color"), Int("Severity")}, false);
    add("Tbl_Routes", {Key("ID"), Text("Name"), Text("Guid"), Int("CellCount"), Blob("CellList")}, false);
    add("Tbl_Sensors",
        {Key("ID"), Text("Name"), Int("Type"), Real("K"), Real("Q"), Blob("Unit"), Int("Powering")}, false);
    add("Tbl_Tree_Sensors",
        {Key("ID"), Int("TreePos"), Int("TreeId"), Int("Channel"), Int("SensorId"), Int("Type"), Real("K"), Real("Q"),
         Blob("Unit"), Int("Powering"), Text("Pos"), Real("Angle")},
        false);
    add("Tbl_Tree_Bearings",
        {Key("ID"), Int("TreeId"), Text("Name"), Real("NB"), Real("BD"), Real("PD"), Real("CA"), Real("FTF"),
         Real("BSF"), Real("BPFO"), Real("BPFI"), Int("Ver"), Int("Fixed")},
        false);
    add("Tbl_Bearings",
        {Key("ID"), Text("Name"), Real("NB"), Real("BD"), Real("PD"), Real("CA"), Real("FTF"), Real("BSF"),
         Real("BPFO"), Real("BPFI"), Int("Ver"), Int("Fixed")},
        false);
    add("Tbl_CellBands",
        {Key("ID"), Int("CellId"), Text("Name"), Int("EvalType"), Real("FMin"), Real("FMax"), Int("UnitType"),
         Int("IsBranch")},
        false);
    add("Tbl_LimitGroups",
        {Key("ID"), Text("Name"), Int("DataCellId"), Int("BandId"), Int("StateId"), Int("ConversType"),
         Blob("UnitId"), Real("OneLastValId"), Int("LastValCnt"), Int("DetectType"), Real("L3Val"), Real("L2Val"),
         Real("L1Val"), Real("H1Val"), Real("H2Val"), Real("H3Val"), Blob("LimitsValid"), Int("ChangeType"),
         Int("LimitGType"), Int("LimitDetectTp")},
        false);
    add("Tbl_LimitLevels",
        {Key("ID"), Int("LimitGroupId"), Int("AlertType"), Int("L3DownEnable"), Int("L3ToL2"), Int("L2ToL1"),
         Int("L1ToH1"), Int("H1ToH2"), Int("H2ToH3"), Int("H3Up")},
        false);
    add("Tbl_TabTempl", {Key("ID"), Text("Name"), Text("Params")}, false);
    add("Tbl_Images",
        {Key("ID"), Text("Name"), Int("Type"), Int("SubType"), Text("Note"), Blob("ImgHeader"), Blob("ImgData")},
        false);
    add("Tbl_Cell_Stats", CellStatsColumns(), true);
    add("Tbl_Cell_Dyns", CellDynsColumns(), true);
    add("Tbl_Records",
        {Key("ID"), Int("CellId"), Time("Time"), Text("Note"), Blob("Data"), Blob("Header"), Blob("Preview"),
         Blob("Tail"), Int("Instrument")},
        false);
    add("Tbl_OnlineUnits", {Key("ID", kIdx), Text("Params")}, false);
    // The one table without an ID column, so code that expects a key in every table fails here.
    add("Tbl_OnlineStatus",
        {Time("ChangeTime", kIdx), Int("ViewOnly", kIdx), Int("StatInterval"), Int("DynInterval")}, false);
    add("Tbl_Cell_Bin",
        {Key("ID", kIdx), Int("CellId", kIdx), Int("Type", kIdx), Time("DateTime", kIdx), Blob("Data"),
         Text("XmlInfo")},
        false);
    return tables;
}

} // namespace

const std::vector<DbTableSchema>& GetDbSchema()
{
    // Built on the first call; initialisation of a local static is thread-safe in C++.
    static const std::vector<DbTableSchema> schema = MakeSchema();
    return schema;
}

// A linear search that respects letter case: "tbl_info" finds nothing, although SQLite itself
// would accept that name.
const DbTableSchema* FindDbTableSchema(const QString& name)
{
    for (const DbTableSchema& table : GetDbSchema()) {
        if (table.name == name)
            return &table;
    }
    return nullptr;
}

const std::vector<DbColumnDef>& GetCellStatTableColumns()
{
    static const std::vector<DbColumnDef> columns = WithoutCellId(CellStatsColumns());
    return columns;
}

// The route conversion brings an old cell table up to this list before copying, since its SELECT
// names every one of these columns.
const std::vector<DbColumnDef>& GetCellDynTableColumns()
{
    static const std::vector<DbColumnDef> columns = WithoutCellId(CellDynsColumns());
    return columns;
}

bool CreateDbTables(I_Db& db)
{
    CDbTransaction transaction(&db);
    for (const DbTableSchema& table : GetDbSchema()) {
        const int count = static_cast<int>(table.columns.size());
        if (!db.CreateOrUpgradeTable(table.name, table.columns.data(), count, true))
            return false;
        // Comes after the table step because an indexed column may only just have been added to an
        // older table. SQLite's CREATE INDEX IF NOT EXISTS leaves an existing index alone, so
        // changed flags don't reach files that already have one.
        if (table.createIndex && !db.CreateIndex(table.name, table.columns.data(), count))
            return false;
    }
    // A failed commit is reported as false too, even though every step succeeded.
    return transaction.Commit();
}
