/*
 * Exercises the bearing library from a single list up to whole files: sorting and factor
 * calculation, search, completeness of typed values, saving, deleting and importing. Bearings
 * travel as BearingRec in memory and as BearingLibraryRecord in the .lbr file. The rules ask and
 * tell through a BearingPromptsScript: a test sets the answers as fields, calls the rule, then
 * reads told and the other logs. Those logs grow until cleared, so checks against a whole list
 * depend on the calls made before. The service database tests read through ODBC and need
 * RegisterDrivers before their first connection.
 */
#include "desktop/tree/BearingPromptsScript.h"

#include "common/NumberText.h"
#include "model/BearingLibrary.h"
#include "support/DbTestSupport.h"
#include "support/Jet4Fixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

// Fills the geometry only and calculates no factors. The default values have a known result that
// the tests rely on: FTF = 0.5 * (1 + 7.94 / 39.04) = 0.60169.
BearingRec Named(const char* name, double nb = 9, double bd = 7.94, double pd = 39.04, double ca = 0)
{
    BearingRec b;
    b.Name = QString::fromUtf8(name);
    b.NB = nb;
    b.BD = bd;
    b.PD = pd;
    b.CA = ca;
    return b;
}

// Hands the bearings over in the caller's order, without PrepareBearingList, so a test can write
// an unsorted file and see whether the reader sorts it. False means the save failed.
bool WriteLibrary(const QString& path, const std::vector<BearingRec>& bearings)
{
    std::vector<BearingLibraryRecord> records;
    BearingsToRecords(records, bearings);
    return SaveBearingLibrary(records, path) == BLC_Ok;
}

QStringList NamesOf(const std::vector<BearingRec>& bearings)
{
    QStringList names;
    for (const BearingRec& b : bearings)
        names << b.Name;
    return names;
}

// Fills the boxes from the front: NB, BD, PD, CA, then FTF, BSF, BPFO, BPFI. Boxes without a text
// keep their default, so four texts give geometry only. The index is not checked, so pass no more
// texts than there are boxes.
BearingBoxes Boxes(std::initializer_list<const char*> texts, bool coefficients)
{
    BearingBoxes boxes;
    int i = 0;
    for (const char* t : texts)
        boxes.text[std::size_t(i++)] = QString::fromLatin1(t);
    boxes.coefficients = coefficients;
    return boxes;
}

TEST(BearingList, PrepareSortsStablyAndFillsFactors)
{
    BearingRec given = Named("B", 0, 0, 0, 0);
    // Ver 1 marks a bearing whose factors were entered directly, so the 0.41 must survive the
    // preparation instead of being calculated from the zero geometry.
    given.Ver = 1;
    given.FTF = 0.41;
    BearingRec outer = Named("A");
    // A different fixed ring, to show that it is kept in the record yet does not change the FTF.
    outer.Fixed = 1;
    // Shares its name with the first entry but has geometry. The two can be told apart after
    // sorting by FTF 0.41 and BPFI 6.6, which is how the stable order is checked.
    BearingRec same = Named("B", 12, 1, 10, 0);
    std::vector<BearingRec> list{given, outer, same};
    PrepareBearingList(list, nullptr);
    ASSERT_EQ(NamesOf(list), (QStringList{"A", "B", "B"}));
    // FTF always as for the inner ring in the library lists.
    EXPECT_NEAR(list[0].FTF, 0.60169, 1e-5);
    EXPECT_EQ(list[0].Fixed, 1);
    EXPECT_EQ(list[1].FTF, 0.41);
    // The zero geometry of a Ver 1 bearing is replaced by the "no value" marker, which the
    // formatter shows as "< None >" instead of a misleading 0.
    EXPECT_EQ(list[1].NB, kBearingNoValue);
    EXPECT_EQ(FormatBearingValue(list[1].CA), QStringLiteral("< None >"));
    // 12 / 2 * (1 + 1 / 10 * cos 0) = 6 * 1.1 = 6.6.
    EXPECT_NEAR(list[2].BPFI, 6.6, 1e-9);
}

TEST(BearingList, FindTable)
{
    const std::vector<BearingRec> list{Named("6200"), Named("6201"), Named("NU220")};
    // Both "62" and "999" give no lines, but only the first sets tooShort; the caller needs the
    // flag to choose between its two messages. Three characters are the shortest text searched,
    // and case does not matter.
    const struct {
        const char* text;
        std::vector<int> lines;
        bool tooShort;
    } rows[] = {
        {"620", {0, 1}, false}, {"nu2", {2}, false}, {"NU2", {2}, false},
        {"62", {}, true},       {"", {}, true},      {"999", {}, false},
    };
    for (const auto& row : rows) {
        bool tooShort = false;
        EXPECT_EQ(FindBearingLines(list, QString::fromLatin1(row.text), tooShort), row.lines) << row.text;
        EXPECT_EQ(tooShort, row.tooShort) << row.text;
    }

    BearingPromptsScript prompts;
    // The scripted choice picks from the found list, which is shown only when several bearings
    // match; -1 stands for leaving that list without a choice.
    prompts.foundChoice = 1;
    EXPECT_EQ(RunBearingFind(list, QStringLiteral("620"), prompts), 1);
    ASSERT_EQ(prompts.foundLists.size(), 1u);
    EXPECT_EQ(NamesOf(prompts.foundLists[0]), (QStringList{"6200", "6201"}));
    prompts.foundChoice = -1;
    EXPECT_EQ(RunBearingFind(list, QStringLiteral("620"), prompts), -1);
    // foundChoice is still -1 here, yet the result is 2: a single match is returned directly,
    // without asking.
    EXPECT_EQ(RunBearingFind(list, QStringLiteral("nu2"), prompts), 2);
    EXPECT_EQ(RunBearingFind(list, QStringLiteral("62"), prompts), -1);
    EXPECT_EQ(RunBearingFind(list, QStringLiteral("xyz"), prompts), -1);
    // The abandoned choice and the direct hit add no message, so only the last two searches
    // appear.
    EXPECT_EQ(prompts.told, (QStringList{"Info: Text must be longer than two characters", "Info: No bearing found!"}));
}

TEST(BearingUserDlgRules, CompletenessAndComputedValues)
{
    // Takes the decimal separator from the formatter itself: the second character of "1.5" or
    // "1,5". The typed texts below then parse whatever the locale is.
    const QString d = FormatNumber(1.5, 4).mid(1, 1);
    auto num = [&](const char* t) { return QString::fromLatin1(t).replace(QLatin1Char('.'), d); };
    struct Row {
        BearingBoxes boxes;
        bool complete;
    };
    // A contact angle of zero is a valid value, whereas a zero BD in the next line makes the
    // geometry incomplete.
    BearingBoxes caZero = Boxes({"9", "7.94", "39.04", "0"}, false);
    BearingBoxes bdZero = Boxes({"9", "0.0", "39.04", "0"}, false);
    BearingBoxes factors = Boxes({"", "", "", "", "0.4", "2.3", "3.5", "5.4"}, true);
    // With coefficients switched on, the filled geometry does not make up for the one missing
    // factor.
    BearingBoxes factorsMissing = Boxes({"9", "7.94", "39.04", "0", "0.4", "", "3.5", "5.4"}, true);
    // Goes through pointers so that the named boxes themselves change. This has to happen before
    // the rows are built, because they copy the boxes.
    for (BearingBoxes* b : {&caZero, &bdZero, &factors, &factorsMissing}) {
        for (QString& t : b->text)
            t = num(t.toLatin1().constData());
    }
    const Row rows[] = {
        {caZero, true}, {bdZero, false}, {factors, true}, {factorsMissing, false}, {BearingBoxes{}, false},
    };
    for (const Row& row : rows)
        EXPECT_EQ(BearingUserRules::IsComplete(row.boxes), row.complete);

    const std::array<QString, 4> computed = BearingUserRules::ComputedTexts(caZero);
    EXPECT_EQ(computed[0], FormatNumber(0.601689, 4));
    // BPFI is the last of the four texts: 9 / 2 * (1 + 7.94 / 39.04) = 5.415215.
    EXPECT_EQ(computed[3], FormatNumber(5.415215, 4));
    // A dash replaces a number both when the geometry is incomplete and, in the next line, when
    // the factors are typed in directly.
    EXPECT_EQ(BearingUserRules::ComputedTexts(bdZero)[0], QStringLiteral("-"));
    EXPECT_EQ(BearingUserRules::ComputedTexts(factors)[0], QStringLiteral("-"));
    EXPECT_EQ(BearingUserRules::CounterText(2, 17), QStringLiteral("2 / 17"));
    EXPECT_TRUE(BearingUserRules::GeometryEnabled(false));
    EXPECT_FALSE(BearingUserRules::GeometryEnabled(true));
}

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder of its
// own and prompts that have told nothing. The folder goes when the fixture is destroyed.
class UserLibrary : public testing::Test
{
protected:
    QString Path(const char* name) const { return dir.path() + QLatin1Char('/') + QLatin1String(name); }
    QTemporaryDir dir;
    BearingPromptsScript prompts;
};

TEST_F(UserLibrary, FirstStartSaveAsAndCloseWritesTheFile)
{
    const QString path = Path("UserBearings.lbr");
    BearingUserRules rules(prompts);
    // The file does not exist yet. For the user's own library that is the normal first start, so
    // the list is empty and no message appears.
    rules.Load(path);
    EXPECT_TRUE(rules.Library().empty());
    EXPECT_TRUE(prompts.told.isEmpty());

    prompts.nameAnswer = QStringLiteral("6205");
    // The second argument holds the selected lines and the result is the line of the saved
    // bearing. With nothing selected, the proposed name is empty.
    EXPECT_EQ(rules.SaveAs(Boxes({"9", "8", "39", "0"}, false), {}), 0);
    EXPECT_EQ(prompts.proposedNames, QStringList{QString()});
    ASSERT_EQ(rules.Library().size(), 1u);
    EXPECT_EQ(rules.Library()[0].Ver, 0);
    EXPECT_GT(rules.Library()[0].BPFI, 0.0);

    // Same name again overwrites; a new name is added in name order.
    prompts.nameAnswer = QStringLiteral("6205");
    EXPECT_EQ(rules.SaveAs(Boxes({"", "", "", "", "1", "2", "3", "4"}, true), {0}), 0);
    ASSERT_EQ(rules.Library().size(), 1u);
    // Overwriting replaces the whole record: the entry changes from geometry (Ver 0) to direct
    // factors (Ver 1), and BPFI is now the typed 4 rather than a calculated value.
    EXPECT_EQ(rules.Library()[0].Ver, 1);
    EXPECT_EQ(rules.Library()[0].BPFI, 4.0);
    prompts.nameAnswer = QStringLiteral("1200");
    EXPECT_EQ(rules.SaveAs(Boxes({"9", "8", "39", "0"}, false), {0}), 0);
    EXPECT_EQ(NamesOf(rules.Library()), (QStringList{"1200", "6205"}));
    // Several lines selected, incomplete boxes: nothing.
    EXPECT_EQ(rules.SaveAs(Boxes({"9", "8", "39", "0"}, false), {0, 1}), -1);
    EXPECT_EQ(rules.SaveAs(Boxes({"9", "0.0", "39", "0"}, false), {0}), -1);
    EXPECT_EQ(prompts.told.back(), QStringLiteral("Info: Please enter all parameters"));

    // SaveAs changes the list in memory only. Close writes the file, so this check must stand
    // before it.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(rules.Close(path), BLC_Ok);
    // A second object reads the file back, which proves that the names came from disk.
    BearingUserRules again(prompts);
    again.Load(path);
    EXPECT_EQ(NamesOf(again.Library()), (QStringList{"1200", "6205"}));
}

TEST_F(UserLibrary, DeleteAndImportDedup)
{
    BearingUserRules rules(prompts);
    rules.Library() = {Named("6200"), Named("6205"), Named("6300"), Named("6301")};
    // Answers the confirmation with no: the result is -1 and the list stays at four entries.
    prompts.yes = false;
    EXPECT_EQ(rules.Delete({1}), -1);
    EXPECT_EQ(rules.Library().size(), 4u);
    prompts.yes = true;
    // Line numbers refer to the list before anything is removed, and may come in any order: 3 and
    // 1 are 6301 and 6205. The result is the line to select next, here 1, where 6300 has moved up.
    EXPECT_EQ(rules.Delete({3, 1}), 1);
    EXPECT_EQ(NamesOf(rules.Library()), (QStringList{"6200", "6300"}));
    EXPECT_EQ(rules.Delete({1}), 0); // past the end: the last line
    EXPECT_EQ(rules.Delete({}), -1);

    // NB serves as a marker: 1 for the user's own 6205, 2 for the one in the other file. The check
    // for 1.0 below shows that an import keeps the existing entry of the same name.
    rules.Library() = {Named("6205", 1)};
    ASSERT_TRUE(WriteLibrary(Path("other.lbr"), {Named("6205", 2), Named("6206"), Named("6207")}));
    prompts.libraryFile = Path("other.lbr");
    // Chosen out of name order, so the sorted result below comes from the import and not from the
    // choice.
    prompts.importChosen = {Named("6207"), Named("6205", 2), Named("6206")};
    EXPECT_EQ(rules.Import({0}), 0);
    EXPECT_EQ(prompts.importCaptions, QStringList{"other.lbr"});
    EXPECT_EQ(NamesOf(rules.Library()), (QStringList{"6205", "6206", "6207"}));
    EXPECT_EQ(rules.Library()[0].NB, 1.0);
    // Without a library file to read, the import ends with -1.
    prompts.libraryFile.clear();
    EXPECT_EQ(rules.Import({}), -1);
}

TEST_F(UserLibrary, BrokenLibraryIsTold)
{
    QFile f(Path("bad.lbr"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length 8 must be given, because a QByteArray made from the literal alone would end at
    // its first zero byte.
    f.write(QByteArray("\x02\0\0\0\0\0\0\0", 8) + QByteArray(80, '\0'));
    f.close();
    BearingUserRules rules(prompts);
    rules.Load(Path("bad.lbr"));
    EXPECT_TRUE(rules.Library().empty());
    EXPECT_EQ(prompts.told, QStringList{"Error: Version Error"});
    EXPECT_EQ(prompts.lastIcon, IBearingPrompts::Icon::Error);
}

TEST_F(UserLibrary, ImportDialogChoosesEachNameOnce)
{
    ASSERT_TRUE(WriteLibrary(Path("lib.lbr"), {Named("6206"), Named("6205"), Named("6207")}));
    BearingImportRules rules;
    // Load sorts by name, so the line numbers passed to Add refer to 6205, 6206, 6207 and not to
    // the order in the file.
    ASSERT_TRUE(rules.Load(Path("lib.lbr"), prompts));
    EXPECT_EQ(NamesOf(rules.Bearings()), (QStringList{"6205", "6206", "6207"}));
    EXPECT_EQ(rules.InfoText(), QStringLiteral("[3]"));
    rules.Add({2});
    rules.Add({0, 2});
    EXPECT_EQ(NamesOf(rules.Chosen()), (QStringList{"6207", "6205"}));
    // The info text shows the number of bearings while nothing is chosen and the chosen names
    // afterwards.
    EXPECT_EQ(rules.InfoText(), QStringLiteral("6207, 6205"));

    BearingImportRules missing;
    // A missing file is an error here, unlike in BearingUserRules::Load, where it means a first
    // start.
    EXPECT_FALSE(missing.Load(Path("none.lbr"), prompts));
    EXPECT_EQ(prompts.told.back(), QStringLiteral("Error: File not found"));
}

// The same text names the section in odbcinst.ini and the driver in the connection string; if they
// differ, the driver is not found.
constexpr char kDriver[] = "PVX Test SQLite";

// The SQLite stand-in's driver and the real Access driver in one folder for the
// whole process: the driver manager keeps the folder it read first.
bool RegisterDrivers()
{
    // Static, because a local QTemporaryDir would delete the folder on return, before the driver
    // manager has read it. Later calls write the same content to the same path.
    static QTemporaryDir folder;
    QFile ini(folder.filePath(QStringLiteral("odbcinst.ini")));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QByteArray("[") + kDriver + "]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n"
              "[MDBTools]\nDriver=/usr/lib/x86_64-linux-gnu/odbc/libmdbodbc.so\nFileUsage=1\n");
    ini.close();
    // unixODBC looks for odbcinst.ini in the folder named by this variable, so it must be set
    // before the first connection.
    qputenv("ODBCSYSINI", folder.path().toLocal8Bit());
    return true;
}

// Replaces the connection string alone, so the queries and the error handling of CPVX_MDB_SRV run
// unchanged against an SQLite file.
class SqliteServiceDb : public CPVX_MDB_SRV
{
public:
    using CPVX_MDB_SRV::CPVX_MDB_SRV;
    QString GetConnectionString(const QString& path) const override
    {
        // Both values go into one arg call, so a "%1" or "%2" inside the path is not taken for a
        // placeholder.
        return QStringLiteral("Driver={%1};Database=%2;").arg(QLatin1String(kDriver), path);
    }
};

TEST_F(UserLibrary, ServiceDatabaseBecomesALibraryFile)
{
    ASSERT_TRUE(RegisterDrivers());
    const QString service = Path("service.db");
    auto make = [&](const char* rows) {
        // The file is removed first, since CREATE TABLE would fail on the table left by the
        // previous call.
        QFile::remove(service);
        sqlite3* db = nullptr;
        sqlite3_open(QFile::encodeName(service).constData(), &db);
        const std::string sql = std::string("CREATE TABLE BearTable(Name TEXT, Nb REAL, Bd REAL, Pd REAL, Fi REAL, FTF REAL, "
                                            "BSF REAL, BPFO REAL, BPFI REAL, Flags INTEGER);")
            + rows;
        const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
        sqlite3_close(db);
        return ok;
    };
    dbtest::RecordingSink sink;
    // A factory rather than an object, so the import creates its own reader. The lambda refers to
    // the sink, which must outlive the imports.
    prompts.makeReader = [&] { return std::make_unique<SqliteServiceDb>(&sink); };
    prompts.serviceDb = service;
    prompts.target = Path("service.lbr");

    ASSERT_TRUE(make(""));
    BearingUserRules rules(prompts);
    rules.ImportFromServiceDb();
    // An empty table is found before a target is asked for, so there is no proposal and no file is
    // created.
    EXPECT_EQ(prompts.told, QStringList{"Error: Can't read bearings"});
    EXPECT_TRUE(prompts.targetProposals.isEmpty());
    EXPECT_FALSE(QFile::exists(prompts.target));

    ASSERT_TRUE(make("INSERT INTO BearTable VALUES('6205', 9, 7.94, 39.04, 0, 0.39, 2.35, 3.58, 5.41, 0);"
                     "INSERT INTO BearTable VALUES('NU210', 0, 0, 0, 0, 0.4, 2.1, 3.3, 5.7, 1);"));
    prompts.told.clear();
    rules.ImportFromServiceDb();
    EXPECT_EQ(prompts.targetProposals, QStringList{service});
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Info: Saved 2 bearings into '%1'").arg(prompts.target)});
    // The bearings go to a file of their own; the user's library in memory stays untouched.
    EXPECT_TRUE(rules.Library().empty());
    std::vector<BearingLibraryRecord> records;
    ASSERT_EQ(LoadBearingLibrary(records, prompts.target), BLC_Ok);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(BearingFromRecord(records[1]).Name, QStringLiteral("NU210"));
    // The table's Flags value 1 arrives as Ver 1.
    EXPECT_EQ(records[1].Ver, 1);
    // The stored 0.39 is kept. Calculating it from the geometry by the rule of the library lists
    // would give about 0.6017.
    EXPECT_EQ(records[0].FTF, 0.39);

    prompts.told.clear();
    // The folder does not exist, so the connection itself fails, now with the unmodified reader
    // and the Access driver.
    prompts.serviceDb = Path("nowhere/x.mdb");
    prompts.makeReader = [&] { return std::make_unique<CPVX_MDB_SRV>(&sink); };
    rules.ImportFromServiceDb();
    EXPECT_EQ(prompts.told, QStringList{"Error: Can't connect mdb"});
}

// The import from a real service file (Access 2000) through Debian's real
// mdbtools driver adds every bearing, as stored.
TEST_F(UserLibrary, RealServiceFileGivesEveryBearing)
{
    ASSERT_TRUE(RegisterDrivers());
    // More rows than one data page holds, names beyond ASCII among them.
    jet4::Table bears{QStringLiteral("BearTable"), jet4::layout::BearTable(), {}, {}};
    // The number is padded to three digits so that name order equals row order, and record i can
    // be compared with row i below. NB runs through 8 to 12, and dividing by 1000.0 avoids integer
    // division: row 250 gets 3.75.
    for (int i = 0; i < 300; ++i)
        bears.rows.push_back({QStringLiteral("Lager %1 Größe").arg(i, 3, 10, QLatin1Char('0')), 8.0 + i % 5, 7.5,
                              40.0 + i, 0.0, 0.38, 2.3, 3.5 + i / 1000.0, 5.4, i % 2});
    // The path is not plain ASCII either, so the connection string has to carry the umlaut as
    // well.
    const QString service = Path("Service Grün.mdb");
    // WriteFile returns an empty text on success and the reason otherwise.
    ASSERT_EQ(jet4::WriteFile(service, {bears}), QString());
    dbtest::RecordingSink sink;
    prompts.makeReader = [&] { return std::make_unique<CPVX_MDB_SRV>(&sink); };
    prompts.serviceDb = service;
    prompts.target = Path("service.lbr");
    BearingUserRules rules(prompts);
    rules.ImportFromServiceDb();
    EXPECT_EQ(prompts.told, QStringList{QStringLiteral("Info: Saved 300 bearings into '%1'").arg(prompts.target)})
        << sink.texts.join('\n').toStdString();
    std::vector<BearingLibraryRecord> records;
    ASSERT_EQ(LoadBearingLibrary(records, prompts.target), BLC_Ok);
    ASSERT_EQ(records.size(), 300u);
    for (int i = 0; i < 300; ++i) {
        const BearingRec b = BearingFromRecord(records[std::size_t(i)]);
        EXPECT_EQ(b.Name, QStringLiteral("Lager %1 Größe").arg(i, 3, 10, QLatin1Char('0')));
        EXPECT_EQ(b.NB, 8.0 + i % 5);
        EXPECT_EQ(b.PD, 40.0 + i);
        // Compared exactly, not with a tolerance: the stored double must come through the driver
        // without any rounding.
        EXPECT_EQ(b.BPFO, 3.5 + i / 1000.0);
        EXPECT_EQ(records[std::size_t(i)].Ver, i % 2);
    }
}

} // namespace
