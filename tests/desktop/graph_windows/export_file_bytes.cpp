// The exact bytes of whole CSV and HTML export files over values chosen for
// the number rule's edges (rounding that adds a digit, exact ties, the switch
// to exponents, signs of values rounded to zero, non-finite values), dates
// with and without milliseconds, the user's separators, severity names that
// need CSV quoting or HTML escapes, and characters the code page has, lacks
// or keeps as the 1252 holes. The expected texts follow the rules by hand,
// never the writer.
#include "support/FakeDb.h"

#include "common/NumberText.h"
#include "graph_windows/ExportModel.h"
#include "graph_windows/ExportWriters.h"
#include "model/dbinterface/StatValue.h"
#include "platform/CodePage.h"
#include "platform/Locale.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
// Doubles as a marker in Input::timeMs, so a real time of one millisecond before 2000 cannot be
// written as an input. The row before 2000 uses -1000 instead.
constexpr int64_t kBadTime = -1; // ticks FileTimeToSystemTime rejects: all date fields 0

// One row as the tests write it down. The entries are filled by position in braces, so the order
// of the fields matters to each table below.
struct Input
{
    int64_t timeMs; // since 2000-01-01 00:00 (kBadTime: raw ticks -1)
    double re;
    double im;
    // DBL_MAX stands for a value without a speed, and the files then show "-".
    double speedHz;
    int alarm;
    int instrument;
};

// Turns the inputs into the records the export model reads. The bad time bypasses SetTimeValue and
// goes straight into the raw ticks, as a conversion from milliseconds would make an ordinary date
// of it.
std::vector<StatValue> Values(const std::vector<Input>& inputs)
{
    std::vector<StatValue> values;
    for (const Input& in : inputs) {
        StatValue v;
        if (in.timeMs == kBadTime)
            v.Time = -1;
        else
            v.SetTimeValue(double(in.timeMs));
        v.Value = in.re;
        v.Value2 = in.im;
        v.SpeedHz = in.speedHz;
        v.AlarmId = in.alarm;
        v.Mark = uint8_t(in.instrument);
        values.push_back(v);
    }
    return values;
}

// Reads without text translation, so that the line ends are compared as they are on disk. A file
// that cannot be opened gives an empty array, which then fails the comparison with the expected
// text.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Joins fields that are already quoted and encoded; nothing is escaped here. The separator is left
// out while the line is still empty, so the first field must not be empty. Later ones may be:
// "25", "", "Undefined" gives "25; ; Undefined".
QByteArray CsvLine(const std::vector<QByteArray>& fields)
{
    QByteArray line;
    for (const QByteArray& f : fields)
        line += (line.isEmpty() ? QByteArray() : QByteArray("; ")) + f;
    return line + "\r\n";
}

// Takes text that is already escaped and in UTF-8, and adds just the cell around it.
QByteArray Td(const QByteArray& text) { return "<td>" + text + "</td>\r\n"; }

// A null fill leaves out the coloured circle. That is the form for rows with no alarm, whose text
// is "-", and for severity ids the database does not know, whose text is empty. The non-breaking
// space is there in both.
QByteArray AlarmTd(const QByteArray& text, const char* fill)
{
    QByteArray cell = "<td>\r\n" + text + "&nbsp;\r\n";
    if (fill)
        cell += QByteArray("<svg width=\"15\" height=\"15\" style=\"vertical-align: middle;\">\r\n"
                           "<circle cx=\"7\" cy=\"7\" r=\"6\" stroke=\"black\" stroke-width=\"1\" fill=\"") +
                fill + "\" />\r\n</svg>\r\n";
    return cell + "</td>\r\n";
}

// Builds the whole expected page. Each row string must already hold its finished cells, as only
// the row tags are added here; with no rows it yields the bare frame around the header.
QByteArray HtmlFile(const std::vector<QByteArray>& headers, const std::vector<QByteArray>& rows)
{
    QByteArray page = "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n<title>Export</title>\r\n"
                      "</head>\r\n\r\n<body>\r\n<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; "
                      "font-family: Trebuchet MS, Helvetica, sans-serif;\">\r\n<tr>\r\n";
    for (const QByteArray& h : headers)
        page += "<th>" + h + "</th>\r\n";
    page += "</tr>\r\n";
    for (const QByteArray& r : rows)
        page += "<tr>\r\n" + r + "</tr>\r\n";
    return page + "</table>\r\n</body>\r\n</html>\r\n";
}

// One export run: the settings to apply, the inputs and the complete expected bytes of both files.
// The builders fill it by position, so a new field must go into each of their initialisers as
// well.
struct FileCase
{
    const char* name;
    const char* decimal;
    QString thousands;
    unsigned codePage;
    bool smallValues;
    // The unit of the stored values, whether they are phasors, whether the cell is itself a speed,
    // and the kind of amplitude: 3 gives the suffix "P-P" in the title and 0 gives none.
    ExportCellFacts facts;
    std::vector<Input> inputs;
    QByteArray csv;
    QByteArray html;
};

struct Severity
{
    int id;
    QString name;
    // Red is the lowest byte: 0x123456 becomes rgb(86,52,18), from 0x56, 0x34 and 0x12.
    int colour;
    QByteArray csv;  // the field in code page 1252
    QByteArray html; // the escaped text in UTF-8
    const char* fill;
};

// Names of every kind the writers treat apart.
const std::vector<Severity>& Severities()
{
    // In CSV, a quote, a semicolon or a line feed puts the field in quotes, inner quotes are
    // doubled, and a leading =, @ or + gets an apostrophe. A tab changes nothing. A character
    // outside the code page becomes one question mark, even an emoji of two UTF-16 units, while
    // U+0081 passes as byte 81. HTML instead escapes markup and turns each line feed into CR LF,
    // so an existing CR LF ends up as CR CR LF.
    static const std::vector<Severity> list = {
        {1, QStringLiteral("Alert"), 0x0080FF, "Alert", "Alert", "rgb(255,128,0)"},
        {2, QStringLiteral("Stop; \"now\"\r\nplease"), 0x000000, "\"Stop; \"\"now\"\"\r\nplease\"",
         "Stop; &quot;now&quot;\r\r\nplease", "rgb(0,0,0)"},
        {3, QStringLiteral("=SUM(A1)"), 0xFF0000, "'=SUM(A1)", "=SUM(A1)", "rgb(0,0,255)"},
        {4, QStringLiteral("\u20AC \u0152 \u2014 \u00E9"), 0x00FF00, "\x80 \x8C \x97 \xE9",
         "\xE2\x82\xAC \xC5\x92 \xE2\x80\x94 \xC3\xA9", "rgb(0,255,0)"},
        {5, QStringLiteral("\u4E2D\U0001F600\u0081x"), 0x123456, "??\x81x", "\xE4\xB8\xAD\xF0\x9F\x98\x80\xC2\x81x",
         "rgb(86,52,18)"},
        {6, QStringLiteral("<b>&\"x'"), 0x0000FF, "\"<b>&\"\"x'\"", "&lt;b&gt;&amp;&quot;x&#39;", "rgb(255,0,0)"},
        {7, QStringLiteral("@home"), 0x010203, "'@home", "@home", "rgb(3,2,1)"},
        {8, QStringLiteral("+1"), 0x0A0B0C, "'+1", "+1", "rgb(12,11,10)"},
        {9, QStringLiteral("a\nb"), 0xFFFFFF, "\"a\nb\"", "a\r\nb", "rgb(255,255,255)"},
        {10, QStringLiteral("tab\there"), 0x808080, "tab\there", "tab\there", "rgb(128,128,128)"},
    };
    return list;
}

// A non-phase cell, peak-to-peak values in mm/s shown in mm/s and speeds in
// Hz (no conversion), comma decimal mark and point groups, code page 1252.
FileCase EdgesOfTheNumberRule()
{
    // Pairs an input with its expected texts. The same texts serve both files, since none of them
    // needs quoting or escaping; the alarm is missing here because its two forms differ and are
    // looked up by id.
    struct Row
    {
        Input in;
        // Whole seconds end in ".0", while other milliseconds are written with three digits, as in
        // ".089". The rejected time shows zeros in each date field instead of dropping the row.
        const char* date;
        // A true negative zero prints "0", but -0.00004, which rounds to zero at four decimals,
        // keeps its sign as "-0". Infinity and not-a-number are written as words, not as a missing
        // value.
        const char* amplitude;
        // Follows the same number rule as the amplitude, so 1e-5 becomes "0" here because small
        // values are not shown as exponents in this case. Negative speeds are kept.
        const char* speed;
        const char* instrument;
    };
    const int64_t t = 825915967089; // 04.03.2026 05:06:07.089
    // Below ten thousand four significant digits remain, and larger values keep their whole digits
    // up to 1e7. From there the exponent is a multiple of three: -123456789 gives "-123,5e+06".
    // Exact ties go to the even digit, so 1234.5 gives 1234 but 12345.5 gives 12346. The group
    // mark appears in none of the numbers.
    const std::vector<Row> rows = {
        {{0, 0.0, 0.0, 25.0, 0, 0}, "01.01.2000 00:00:00.0", "0", "25", "Undefined"},
        {{t, -0.0, 0.0, 0.5, 1, 1}, "04.03.2026 05:06:07.089", "0", "0,5", "K8100 M"},
        {{t + 31, 9.9995, 0.0, DBL_MAX, 2, 7}, "04.03.2026 05:06:07.120", "9,999", "-", "K2316"},
        {{762566399999, 999.95, 0.0, -3.25, 3, 3}, "29.02.2024 23:59:59.999", "1000", "-3,25", "K6100_OLD"},
        {{-1000, 1234.5, 0.0, 1e-5, 4, 0}, "31.12.1999 23:59:59.0", "1234", "0", "Undefined"},
        {{kBadTime, -1234.5, 0.0, 30000.4, 5, 0}, "00.00.0 00:00:00.0", "-1234", "30000", "Undefined"},
        {{t + 6 * 60000, 12345.5, 0.0, 25.0, 6, 0}, "04.03.2026 05:12:07.089", "12346", "25", "Undefined"},
        {{t + 7 * 60000, 1234567.8, 0.0, 25.0, 7, 0}, "04.03.2026 05:13:07.089", "1234568", "25", "Undefined"},
        {{t + 8 * 60000, 9999999.6, 0.0, 25.0, 8, 0}, "04.03.2026 05:14:07.089", "10000000", "25", "Undefined"},
        {{t + 9 * 60000, 1e7, 0.0, 25.0, 9, 0}, "04.03.2026 05:15:07.089", "10e+06", "25", "Undefined"},
        {{t + 10 * 60000, -123456789.0, 0.0, 25.0, 10, 0}, "04.03.2026 05:16:07.089", "-123,5e+06", "25",
         "Undefined"},
        {{t + 11 * 60000, 999999999.0, 0.0, 25.0, 99, 0}, "04.03.2026 05:17:07.089", "1000e+06", "25", "Undefined"},
        {{t + 12 * 60000, 0.12345, 0.0, 25.0, 0, 0}, "04.03.2026 05:18:07.089", "0,1235", "25", "Undefined"},
        {{t + 13 * 60000, 0.00005, 0.0, 25.0, 1, 0}, "04.03.2026 05:19:07.089", "0,0001", "25", "Undefined"},
        {{t + 14 * 60000, -0.00004, 0.0, 25.0, 1, 0}, "04.03.2026 05:20:07.089", "-0", "25", "Undefined"},
        {{t + 15 * 60000, -0.07874, 0.0, 25.0, 1, 0}, "04.03.2026 05:21:07.089", "-0,0787", "25", "Undefined"},
        {{t + 16 * 60000, DBL_MAX, 0.0, 25.0, 1, 0}, "04.03.2026 05:22:07.089", "179,8e+306", "25", "Undefined"},
        {{t + 17 * 60000, kNaN, 0.0, 25.0, 1, 0}, "04.03.2026 05:23:07.089", "nan", "25", "Undefined"},
        {{t + 18 * 60000, -kInf, 0.0, 25.0, 1, 0}, "04.03.2026 05:24:07.089", "-inf", "25", "Undefined"},
        {{t + 19 * 60000, 9.99951, 0.0, 25.0, 1, 0}, "04.03.2026 05:25:07.089", "10", "25", "Undefined"},
        {{t + 20 * 60000, 0.001, 0.0, 25.0, 1, 0}, "04.03.2026 05:26:07.089", "0,001", "25", "Undefined"},
    };
    FileCase c{"edges of the number rule", ",", QStringLiteral("."), 1252, false,
               {UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 3}, {}, {}, {}};
    c.csv = CsvLine({"Date/Time", "Amplitude[mm/s P-P]", "Speed[Hz]", "Alarm", "Instrument"});
    std::vector<QByteArray> htmlRows;
    for (const Row& r : rows) {
        c.inputs.push_back(r.in);
        // The fallback for ids the loop below does not find. Alarm 0 means no alarm and shows "-";
        // id 99 is in no list and leaves the field empty.
        QByteArray csvAlarm = r.in.alarm == 0 ? "-" : "";
        QByteArray htmlAlarm = AlarmTd(csvAlarm, nullptr);
        for (const Severity& s : Severities()) {
            if (s.id == r.in.alarm) {
                csvAlarm = s.csv;
                htmlAlarm = AlarmTd(s.html, s.fill);
            }
        }
        // The alarm text comes from the severity table with its quotes already in place, so it is
        // joined unchanged.
        c.csv += CsvLine({r.date, r.amplitude, r.speed, csvAlarm, r.instrument});
        htmlRows.push_back(Td(r.date) + Td(r.amplitude) + Td(r.speed) + htmlAlarm + Td(r.instrument));
    }
    c.html = HtmlFile({"Date/Time", "Amplitude[mm/s P-P]", "Speed[Hz]", "Alarm", "Instrument"}, htmlRows);
    return c;
}

// A phase cell: amplitudes are phasor lengths, phases in degrees; small values
// as exponents; a decimal mark that HTML must escape; code page 1251.
FileCase PhasesAndCyrillic()
{
    // The length of (3, 4) is 5 and its angle 53.13 degrees. The part (1, -1e-9) has an angle of
    // about -5.73e-8 degrees, written as "-57<d>3e-09" because the exponent goes in steps of
    // three. A true zero stays "0" even with small values as exponents.
    FileCase c{"phases, small values, code page 1251", "<d>", QStringLiteral("\u00A0"), 1251, true,
               {UnitDesc(UR_MeterPerSec, UP_Milli), true, false, 0},
               {{0, -3.0, 0.0, 12.5, 11, 0},
                {1, 3.0, 4.0, DBL_MAX, 12, 0},
                {2, 0.0, -2.0, DBL_MAX, 0, 0},
                {3, 1.0, -1e-9, DBL_MAX, 0, 0},
                {4, 0.00012, 0.0, DBL_MAX, 0, 0},
                {5, 0.0, 0.0, DBL_MAX, 0, 0}},
               {},
               {}};
    // Written out as raw bytes of code page 1251: the degree sign is B0 and the euro sign 88,
    // while the accented e is not in that page and becomes "?". The decimal mark stays as it is,
    // since angle brackets need no quotes in CSV.
    c.csv = "Date/Time; Amplitude[mm/s]; Phase[\xB0]; Speed[Hz]; Alarm\r\n"
            "01.01.2000 00:00:00.0; 3; 180; 12<d>5; \xD2\xF0\xE5\xE2\xEE\xE3\xE0\r\n"
            "01.01.2000 00:00:00.001; 5; 53<d>13; -; \x88?\r\n"
            "01.01.2000 00:00:00.002; 2; -90; -; -\r\n"
            "01.01.2000 00:00:00.003; 1; -57<d>3e-09; -; -\r\n"
            "01.01.2000 00:00:00.004; 120e-06; 0; -; -\r\n"
            "01.01.2000 00:00:00.005; 0; 0; -; -\r\n";
    // The same rows in UTF-8, where both characters of the second severity survive and each
    // decimal mark is escaped. No instrument column appears, because each input has instrument 0.
    c.html = HtmlFile({"Date/Time", "Amplitude[mm/s]", "Phase[\xC2\xB0]", "Speed[Hz]", "Alarm"},
                      {Td("01.01.2000 00:00:00.0") + Td("3") + Td("180") + Td("12&lt;d&gt;5") +
                           AlarmTd("\xD0\xA2\xD1\x80\xD0\xB5\xD0\xB2\xD0\xBE\xD0\xB3\xD0\xB0", "rgb(255,0,0)"),
                       Td("01.01.2000 00:00:00.001") + Td("5") + Td("53&lt;d&gt;13") + Td("-") +
                           AlarmTd("\xE2\x82\xAC\xC3\xA9", "rgb(0,0,255)"),
                       Td("01.01.2000 00:00:00.002") + Td("2") + Td("-90") + Td("-") + AlarmTd("-", nullptr),
                       Td("01.01.2000 00:00:00.003") + Td("1") + Td("-57&lt;d&gt;3e-09") + Td("-") +
                           AlarmTd("-", nullptr),
                       Td("01.01.2000 00:00:00.004") + Td("120e-06") + Td("0") + Td("-") + AlarmTd("-", nullptr),
                       Td("01.01.2000 00:00:00.005") + Td("0") + Td("0") + Td("-") + AlarmTd("-", nullptr)});
    return c;
}

// A decimal mark that is the CSV separator: numbers get quoted.
FileCase SemicolonDecimalMark()
{
    // Quoting depends on the finished text, not on the column: 0.5 turns into "0;5" and needs
    // quotes, while 2 has no decimal mark and stays bare. With no alarm and no instrument in the
    // inputs, both columns are absent.
    FileCase c{"semicolon decimal mark", ";", QStringLiteral(" "), 1252, false,
               {UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 0},
               {{0, 0.5, 0.0, 1.25, 0, 0}, {60000, 2.0, 0.0, 1.0, 0, 0}},
               {},
               {}};
    c.csv = "Date/Time; Amplitude[mm/s]; Speed[Hz]\r\n"
            "01.01.2000 00:00:00.0; \"0;5\"; \"1;25\"\r\n"
            "01.01.2000 00:01:00.0; 2; 1\r\n";
    c.html = HtmlFile({"Date/Time", "Amplitude[mm/s]", "Speed[Hz]"},
                      {Td("01.01.2000 00:00:00.0") + Td("0;5") + Td("1;25"),
                       Td("01.01.2000 00:01:00.0") + Td("2") + Td("1")});
    return c;
}

class ExportFileBytes : public ::testing::Test
{
protected:
    // The locale, the separators, the exponent switch and the code page are process-wide, so they
    // are put back after each test, even one that stopped at a failed assertion. The separators
    // are reloaded after the override is removed, or they would still be those of the test.
    void TearDown() override
    {
        platform::SetLocaleOverride(nullptr);
        ReloadNumberSeparators();
        SetSmallValuesAsExponent(false);
        platform::SetAnsiCodePage(platform::CP_ACP);
    }

    QTemporaryDir dir;
};

} // namespace

// Each case sets up its locale and code page, builds a model from the inputs and writes both files
// over those of the case before, then compares them byte for byte with the expected text.
TEST_F(ExportFileBytes, WholeFilesKeepTheirBytes)
{
    ASSERT_TRUE(dir.isValid());
    FakeDb db;
    for (const Severity& s : Severities())
        db.Severities.push_back({s.id, s.name, s.colour, s.id});
    // These two belong to the code page 1251 case. They are kept out of the shared list because
    // the CSV bytes there are those of page 1252.
    db.Severities.push_back({11, QStringLiteral("\u0422\u0440\u0435\u0432\u043E\u0433\u0430"), 0x0000FF, 11});
    db.Severities.push_back({12, QStringLiteral("\u20AC\u00E9"), 0xFF0000, 12});

    for (const FileCase& c : {EdgesOfTheNumberRule(), PhasesAndCyrillic(), SemicolonDecimalMark()}) {
        SCOPED_TRACE(c.name);
        // A new object for each case, so nothing but the two separators set below differs from the
        // defaults and no case inherits from the one before.
        platform::LocaleInfo locale; // dd.MM.yyyy HH:mm:ss
        locale.decimalSeparator = QString::fromLatin1(c.decimal);
        locale.thousandSeparator = c.thousands;
        platform::SetLocaleOverride(&locale);
        // The separators are held apart from the locale, so they must be reloaded after the
        // override is set and before any number is formatted.
        ReloadNumberSeparators();
        SetSmallValuesAsExponent(c.smallValues);
        platform::SetAnsiCodePage(c.codePage);

        const std::vector<StatValue> values = Values(c.inputs);
        ExportModel model;
        // The requested data unit is the cell's own and speeds stay in Hz, so no conversion factor
        // can disturb the digits being checked.
        ASSERT_TRUE(model.FillFromValues(values.data(), int(values.size()), c.facts, c.facts.unit,
                                         UnitDesc(UR_Hz, UP_None), &db));
        const QString csv = dir.filePath(QStringLiteral("values.csv"));
        const QString html = dir.filePath(QStringLiteral("values.html"));
        // The empty selection stands for all rows.
        ASSERT_TRUE(WriteExportCsv(model, {}, csv));
        ASSERT_TRUE(WriteExportHtml(model, {}, html));
        EXPECT_EQ(ReadAll(csv).toStdString(), c.csv.toStdString());
        EXPECT_EQ(ReadAll(html).toStdString(), c.html.toStdString());
    }
}

// The files of many rows are written in batches: a batch boundary must not
// change a byte. Rows of different lengths, with a name of characters the code
// page lacks on every row, cross the boundaries at every offset.
TEST_F(ExportFileBytes, BatchesJoinWithoutASeam)
{
    ASSERT_TRUE(dir.isValid());
    platform::LocaleInfo locale;
    platform::SetLocaleOverride(&locale);
    ReloadNumberSeparators();
    FakeDb db;
    db.Severities.push_back({1, QStringLiteral("\u4E2D\U0001F600\u00E9&"), 0x000000, 1});
    std::vector<Input> inputs;
    QByteArray csv = "Date/Time; Amplitude[mm/s]; Speed[Hz]; Alarm\r\n";
    QByteArray htmlRows;
    const char* const amplitudes[] = {"1", "22", "-333", "0.4444"};
    // Must match the texts above entry by entry, as the loop picks from both arrays with the same
    // index.
    const double values[] = {1.0, 22.0, -333.0, 0.4444};
    // Amplitudes repeat every 4 rows and the alarm every 3, so the combinations repeat after 12
    // rows. The row lengths vary within that cycle, which shifts where a batch ends inside a row.
    for (int i = 0; i < 20000; ++i) {
        inputs.push_back({0, values[i % 4], 0.0, 25.0, i % 3 == 0 ? 1 : 0, 0});
        const QByteArray csvAlarm = i % 3 == 0 ? "??\xE9&" : "-";
        const QByteArray htmlAlarm = i % 3 == 0 ? AlarmTd("\xE4\xB8\xAD\xF0\x9F\x98\x80\xC3\xA9&amp;", "rgb(0,0,0)")
                                                : AlarmTd("-", nullptr);
        csv += CsvLine({"01.01.2000 00:00:00.0", amplitudes[i % 4], "25", csvAlarm});
        htmlRows += "<tr>\r\n" + Td("01.01.2000 00:00:00.0") + Td(amplitudes[i % 4]) + Td("25") + htmlAlarm +
                    "</tr>\r\n";
    }
    const std::vector<StatValue> stat = Values(inputs);
    ExportModel model;
    const ExportCellFacts facts{UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 0};
    ASSERT_TRUE(model.FillFromValues(stat.data(), int(stat.size()), facts, facts.unit, UnitDesc(UR_Hz, UP_None), &db));
    const QString csvPath = dir.filePath(QStringLiteral("many.csv"));
    const QString htmlPath = dir.filePath(QStringLiteral("many.html"));
    ASSERT_TRUE(WriteExportCsv(model, {}, csvPath));
    ASSERT_TRUE(WriteExportHtml(model, {}, htmlPath));
    // Compares inside EXPECT_TRUE, so a mismatch reports a plain failure and does not print two
    // texts of 20000 rows.
    EXPECT_TRUE(ReadAll(csvPath) == csv);
    const QByteArray page = ReadAll(htmlPath);
    const QByteArray expectedPage = HtmlFile({"Date/Time", "Amplitude[mm/s]", "Speed[Hz]", "Alarm"}, {});
    // With no data rows the first closing row tag is the header's. The tag with CR LF is 7 bytes
    // long, so this offset is just where the data rows have to be inserted.
    const qsizetype rowsAt = expectedPage.indexOf("</tr>\r\n") + 7;
    EXPECT_TRUE(page == expectedPage.left(rowsAt) + htmlRows + expectedPage.mid(rowsAt));
}
