// The CSV and HTML export files, read back with independent readers (python3's
// csv module and html5lib), and the folder opened after a good export only.
#include "support/FakeDb.h"
#include "support/PinnedLocale.h"

#include "common/NumberText.h"
#include "graph_windows/ExportModel.h"
#include "graph_windows/ExportWriters.h"
#include "model/dbinterface/StatValue.h"
#include "platform/CodePage.h"
#include "platform/Locale.h"
#include "settings/EnumTexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Runs the CSV and HTML writers on small models and checks the result twice: as raw bytes, and as
// an independent python reader understands it. A test typically calls Fill to turn four fixed
// values into a model, hands the model to a writer or to RunExport with a path in the fixture's
// temporary directory, and reads the file back through ReadAll or Python. The severity names the
// model shows come from the fixture's fake database, so a test that needs another name adds it
// there before Fill. The last test catches folder requests with its own URL handler.
StatValue Value(double re, double im, double speedHz, int alarm, int instrument)
{
    StatValue v;
    v.SetTimeValue(3600000.0);
    v.Value = re;
    v.Value2 = im;
    v.SpeedHz = speedHz;
    v.AlarmId = alarm;
    v.Mark = uint8_t(instrument);
    return v;
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a python3 script with the file as its argument; its standard output.
// The distribution's interpreter first: python3-html5lib installs there.
QString Python(const QString& script, const QString& path)
{
    QProcess process;
    const QString debian = QStringLiteral("/usr/bin/python3");
    process.start(QFile::exists(debian) ? debian : QStringLiteral("python3"), {QStringLiteral("-c"), script, path});
    // waitForFinished is false when the interpreter doesn't start or runs past 60 seconds. The
    // failure text then takes the place of the script's output, so the comparison in the calling
    // test fails and shows it.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("python failed: ") + QString::fromUtf8(process.readAllStandardError());
    // Trimming removes the newline after the last print, which would otherwise add an empty last
    // element when the tests split the output. Empty lines in the middle survive, and the HTML
    // reader prints such lines when a table has no data rows.
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Field counts of every line, then the fields of the line given.
const char* kCsvReader = R"(
import csv, sys
with open(sys.argv[1], newline='', encoding='cp1252') as f:
    rows = list(csv.reader(f, delimiter=';', skipinitialspace=True))
print(','.join(str(len(r)) for r in rows))
for r in rows:
    print('|'.join(x.replace('\r\n', '<CRLF>') for x in r))
)";

// Tables, header cells, data-row cell counts, circle fills, then the texts of the
// header and of every cell.
const char* kHtmlReader = R"(
import html5lib, sys
with open(sys.argv[1], 'rb') as f:
    doc = html5lib.parse(f.read(), namespaceHTMLElements=False)
tables = doc.findall('.//table')
rows = doc.findall('.//tr')
print(len(tables))
print(len(doc.findall('.//th')))
print(','.join(str(len(r.findall('td'))) for r in rows[1:]))
print(','.join(c.get('fill') for c in doc.findall('.//{http://www.w3.org/2000/svg}circle')))
for r in rows:
    print('|'.join(''.join(c.itertext()).replace('\xa0', '').strip() for c in list(r)))
)";

class ExportFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Red sits in the low byte of the colour: 0x0080FF is expected in the HTML as
        // rgb(255,128,0) and 0xFF0000 as rgb(0,0,255). The second name holds the five characters
        // that HTML has to escape.
        db.Severities = {{2, QStringLiteral("Alert"), 0x0080FF, 2}, {3, QStringLiteral("<b>&\"x'"), 0xFF0000, 3}};
    }
    // Four values of a phase cell: speeds, alarms and instruments. Without
    // instruments the alarm column is the last; severity 9 is unknown.
    void Fill(ExportModel& model, bool instruments = true)
    {
        const int i = instruments ? 1 : 0;
        // A complex value becomes amplitude and phase: -3+0i reads 3 at 180 degrees, 3+4i reads 5
        // at 53.13 degrees. A speed of DBL_MAX stands for no speed and is written as a dash, while
        // 0.0 is a real speed written as 0.
        std::vector<StatValue> values{Value(-3.0, 0.0, 25.0, 2, i), Value(3.0, 4.0, DBL_MAX, 3, 0),
                                      Value(1.5, 0.0, 10.0, 0, 2 * i), Value(2.0, 0.0, 0.0, 9, 0)};
        ASSERT_TRUE(model.FillFromValues(values.data(), int(values.size()),
                                         {UnitDesc(UR_MeterPerSec, UP_Milli), true, false, 0},
                                         UnitDesc(UR_MeterPerSec, UP_Milli), UnitDesc(UR_RPM, UP_None), &db));
    }
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }

    PinnedLocale locale;
    QTemporaryDir dir;
    FakeDb db;
};

} // namespace

TEST_F(ExportFiles, CsvBytesAndFields)
{
    ExportModel model;
    Fill(model);
    const QString path = Path("values.csv");
    // An empty row list exports every row, here four; a list such as {3} in the next test names
    // row indexes.
    ASSERT_TRUE(WriteExportCsv(model, {}, path));
    const QByteArray bytes = ReadAll(path);
    // The degree sign is the single byte B0 of code page 1252; in UTF-8 it would be C2 B0.
    const QByteArray header = "Date/Time; Amplitude[mm/s]; Phase[\xB0]; Speed[RPM]; Alarm; Instrument\r\n";
    EXPECT_TRUE(bytes.startsWith(header)) << bytes.left(80).toStdString();
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF"));
    EXPECT_EQ(bytes.count("\r\n"), 5);
    EXPECT_EQ(bytes.count('\n'), 5); // no bare line feeds
    const QStringList lines = Python(QString::fromLatin1(kCsvReader), path).split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 6) << lines.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("6,6,6,6,6"));
    const QString instrument = GetInstrumentTypeName(1);
    // The section from 1 on skips the date. Speed turns from Hz to RPM: 25 * 60 = 1500.
    EXPECT_EQ(lines[2].section(QLatin1Char('|'), 1), QStringLiteral("3|180|1500|Alert|") + instrument);
    EXPECT_EQ(lines[3].section(QLatin1Char('|'), 1), QStringLiteral("5|53.13|-|<b>&\"x'|") +
                                                         GetInstrumentTypeName(0));
    // An unknown severity leaves an empty field; the line keeps its count.
    EXPECT_EQ(lines[5].section(QLatin1Char('|'), 3, 4), QStringLiteral("0|"));
}

TEST_F(ExportFiles, CsvQuotingAndEmptyLastField)
{
    struct Case
    {
        QString name;    // of severity 9 (none: unknown)
        QByteArray tail; // the line's last bytes
        QString field;   // as python's csv reader gives it back
    };
    // The first name holds the separator, quotes and a line break, so it is put in quotes with the
    // inner quotes doubled. A name that starts with = or + gets an apostrophe in front, since a
    // spreadsheet would otherwise take it for a formula. The last case adds no severity, so the
    // line ends with speed 0 and an empty alarm field.
    const Case cases[] = {
        {QStringLiteral("Stop; \"now\"\r\nplease"), "; \"Stop; \"\"now\"\"\r\nplease\"\r\n",
         QStringLiteral("Stop; \"now\"<CRLF>please")},
        {QStringLiteral("=cmd|x"), "; '=cmd|x\r\n", QStringLiteral("'=cmd|x")},
        {QStringLiteral("+1"), "; '+1\r\n", QStringLiteral("'+1")},
        {QString(), "; 0; \r\n", QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        if (!c.name.isEmpty())
            db.Severities.push_back({9, c.name, 0x00FF00, 4});
        ExportModel model;
        // Without instruments the alarm is the fifth and last column, so the name under test ends
        // the file.
        Fill(model, false);
        const QString path = Path("names.csv");
        ASSERT_TRUE(WriteExportCsv(model, {3}, path));
        EXPECT_TRUE(ReadAll(path).endsWith(c.tail)) << ReadAll(path).toStdString();
        const QStringList lines = Python(QString::fromLatin1(kCsvReader), path).split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 3) << lines.join(QLatin1Char('\n')).toStdString();
        // Every line keeps the header's field count, also with an empty last field.
        EXPECT_EQ(lines[0], QStringLiteral("5,5"));
        // The section runs to the end of the line, so the bar inside =cmd|x stays part of the
        // field.
        EXPECT_EQ(lines[2].section(QLatin1Char('|'), 4), c.field);
        if (!c.name.isEmpty())
            db.Severities.pop_back();
    }
}

TEST_F(ExportFiles, CsvMissingCharactersAndHeaderOnly)
{
    // Code page 1252 lacks U+4E2D, which is written as a question mark, but has U+00E9 as the byte
    // E9.
    db.Severities.push_back({9, QStringLiteral("\u4E2D\u00E9"), 0x00FF00, 4});
    ExportModel model;
    Fill(model, false);
    const QString path = Path("cp.csv");
    ASSERT_TRUE(WriteExportCsv(model, {3}, path));
    EXPECT_TRUE(ReadAll(path).endsWith("; ?\xE9\r\n")) << ReadAll(path).toStdString();

    // A source without values: the header alone.
    ExportModel empty;
    // No values with a null pointer and a null database still count as a successful fill. That
    // makes a model that exports, unlike one that was never filled.
    ASSERT_TRUE(empty.FillFromValues(nullptr, 0, {UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 1},
                                     UnitDesc(UR_MeterPerSec, UP_Milli), UnitDesc(UR_RPM, UP_None), nullptr));
    ASSERT_TRUE(WriteExportCsv(empty, {}, path));
    // The path is the one written above, so equality also shows that the old content is replaced.
    // Speed, alarm and instrument have no column when no value carries them.
    EXPECT_EQ(ReadAll(path), QByteArray("Date/Time; Amplitude[mm/s RMS]\r\n"));
    const QString html = Path("empty.html");
    ASSERT_TRUE(WriteExportHtml(empty, {}, html));
    const QStringList out = Python(QString::fromLatin1(kHtmlReader), html).split(QLatin1Char('\n'));
    ASSERT_GE(out.size(), 5) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(out[0], QStringLiteral("1"));
    EXPECT_EQ(out[1], QStringLiteral("2"));
    EXPECT_EQ(out[2], QString());

    // Without data nothing is created.
    ExportModel none;
    EXPECT_FALSE(WriteExportCsv(none, {}, Path("none.csv")));
    EXPECT_FALSE(WriteExportHtml(none, {}, Path("none.html")));
    EXPECT_FALSE(QFile::exists(Path("none.csv")));
    EXPECT_FALSE(QFile::exists(Path("none.html")));
}

// Numbers in the files carry the locale's decimal mark and no thousands
// grouping, with the list's 4 significant digits; the list keeps its grouping.
TEST_F(ExportFiles, NumbersWithoutGrouping)
{
    struct Case
    {
        const char* decimal;
        const char* thousands;
        double amplitude;    // mm/s
        double speedHz;
        const char* listAmplitude;
        const char* fileAmplitude;
        const char* fileSpeed; // RPM
    };
    // Four significant digits round 1234.56 to 1235 and 0.12346 to 0.1235, but digits before the
    // decimal mark are kept: 654321 is not rounded to 654300. 98765432 turns to an exponent that
    // is a multiple of three. Speeds are Hz times 60, so 2000 gives 120000 with no grouping mark.
    const Case cases[] = {
        {".", ",", 1234.56, 25.0, "1,235", "1235", "1500"},
        {",", ".", 1234.56, 25.0, "1.235", "1235", "1500"},
        {",", ".", 0.12346, 2000.0, "0,1235", "0,1235", "120000"},
        {".", " ", 654321.0, 10.5, "654 321", "654321", "630"},
        {".", ",", 98765432.0, 0.5, "98.77e+06", "98.77e+06", "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileAmplitude);
        const PinnedLocale caseLocale(QString::fromLatin1(c.decimal), QString::fromLatin1(c.thousands));
        std::vector<StatValue> values{Value(c.amplitude, 0.0, c.speedHz, 0, 0)};
        ExportModel model;
        ASSERT_TRUE(model.FillFromValues(values.data(), 1, {UnitDesc(UR_MeterPerSec, UP_Milli), false, false, 0},
                                         UnitDesc(UR_MeterPerSec, UP_Milli), UnitDesc(UR_RPM, UP_None), &db));
        // Alarm 0 and instrument 0 give no columns, so the speed comes last and the CSV tail below
        // can be matched at the end of the file.
        ASSERT_TRUE(model.HasColumn(ECK_Speed));
        EXPECT_EQ(model.KindText(model.Rows()[0], ECK_Amplitude), QString::fromLatin1(c.listAmplitude));
        const QString csv = Path("plain.csv");
        ASSERT_TRUE(WriteExportCsv(model, {}, csv));
        const QByteArray tail = QByteArray("; ") + c.fileAmplitude + "; " + c.fileSpeed + "\r\n";
        EXPECT_TRUE(ReadAll(csv).endsWith(tail)) << ReadAll(csv).toStdString();
        const QString html = Path("plain.html");
        ASSERT_TRUE(WriteExportHtml(model, {}, html));
        const QByteArray page = ReadAll(html);
        EXPECT_TRUE(page.contains(QByteArray("<td>") + c.fileAmplitude + "</td>")) << page.toStdString();
        EXPECT_TRUE(page.contains(QByteArray("<td>") + c.fileSpeed + "</td>")) << page.toStdString();
    }
}

TEST_F(ExportFiles, HtmlTableAndEscapes)
{
    ExportModel model;
    Fill(model);
    const QString path = Path("values.html");
    ASSERT_TRUE(WriteExportHtml(model, {}, path));
    const QByteArray bytes = ReadAll(path);
    EXPECT_TRUE(bytes.startsWith("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
                                 "<title>Export</title>\r\n</head>\r\n\r\n<body>\r\n"));
    EXPECT_TRUE(bytes.contains("<th>Phase[\xC2\xB0]</th>\r\n"));
    EXPECT_TRUE(bytes.endsWith("</table>\r\n</body>\r\n</html>\r\n"));
    EXPECT_EQ(bytes.count('\n'), bytes.count("\r\n"));
    EXPECT_TRUE(bytes.contains("<td>\r\nAlert&nbsp;\r\n<svg width=\"15\" height=\"15\" style=\"vertical-align: "
                               "middle;\">\r\n<circle cx=\"7\" cy=\"7\" r=\"6\" stroke=\"black\" stroke-width=\"1\" "
                               "fill=\"rgb(255,128,0)\" />\r\n</svg>\r\n</td>\r\n"));
    EXPECT_TRUE(bytes.contains("&lt;b&gt;&amp;&quot;x&#39;"));
    const QStringList out = Python(QString::fromLatin1(kHtmlReader), path).split(QLatin1Char('\n'));
    // Four summary lines, the heading and four rows. out[5] is thus the first value and out[8] the
    // one with the unknown severity.
    ASSERT_EQ(out.size(), 9) << out.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(out[0], QStringLiteral("1"));
    EXPECT_EQ(out[1], QStringLiteral("6"));
    EXPECT_EQ(out[2], QStringLiteral("6,6,6,6"));
    EXPECT_EQ(out[3], QStringLiteral("rgb(255,128,0),rgb(0,0,255)"));
    EXPECT_EQ(out[4], QStringLiteral("Date/Time|Amplitude[mm/s]|Phase[\u00B0]|Speed[RPM]|Alarm|Instrument"));
    // The severity named <b>&"x' is text, not markup.
    EXPECT_EQ(out[6].section(QLatin1Char('|'), 4, 4), QStringLiteral("<b>&\"x'"));
    EXPECT_EQ(out[8].section(QLatin1Char('|'), 4, 4), QString());
}

TEST_F(ExportFiles, FormatByNameAndFilter)
{
    ExportModel model;
    Fill(model);
    struct Case
    {
        const char* name;
        ExportFormat filter;
        bool html;
    };
    // The extension wins over the filter and its case doesn't matter: a.CSV stays CSV under the
    // HTML filter. With another extension or none, the filter decides.
    const Case cases[] = {
        {"a.CSV", ExportFormat::Html, false}, {"b.htm", ExportFormat::Csv, true},
        {"c.HTML", ExportFormat::Csv, true},  {"d.txt", ExportFormat::Csv, false},
        {"e.txt", ExportFormat::Html, true},  {"f", ExportFormat::Html, true},
    };
    for (const Case& c : cases) {
        const QString path = Path(c.name);
        ASSERT_TRUE(RunExport(model, {}, path, c.filter, false)) << c.name;
        // Both starts are checked, so a file in neither format fails too. The file is read under
        // the name that was passed: no extension is added to f.
        EXPECT_EQ(ReadAll(path).startsWith("<!DOCTYPE html>"), c.html) << c.name;
        EXPECT_EQ(ReadAll(path).startsWith("Date/Time; "), !c.html) << c.name;
    }
    EXPECT_EQ(ExportFormatOfFilter(QStringLiteral("HTML5 (*.html)")), ExportFormat::Html);
    EXPECT_EQ(ExportFormatOfFilter(QStringLiteral("CSV (*.csv)")), ExportFormat::Csv);
}

TEST_F(ExportFiles, FailedWritesReturnFalseAndLeaveNoFile)
{
    ExportModel model;
    Fill(model);
    // /dev/full can be opened, but each write to it fails for lack of space, so the error shows up
    // when data is written or flushed. The two paths below fail earlier: one has no parent folder,
    // the other is a folder itself.
    EXPECT_FALSE(WriteExportCsv(model, {}, QStringLiteral("/dev/full")));
    EXPECT_FALSE(WriteExportHtml(model, {}, QStringLiteral("/dev/full")));
    EXPECT_FALSE(WriteExportCsv(model, {}, Path("missing/x.csv")));
    EXPECT_FALSE(WriteExportCsv(model, {}, dir.path()));
}

namespace {

// Records the folders the desktop is asked to open.
class UrlRecorder : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Qt calls this slot by the name given to setUrlHandler, so a rename has to change that string
    // as well; the compiler doesn't check it.
    void Open(const QUrl& url) { urls << url; }

public:
    QList<QUrl> urls;
};

} // namespace

TEST_F(ExportFiles, FolderOpensOnceAfterSuccessOnly)
{
    UrlRecorder recorder;
    // Takes over file URLs for the whole process, so no file manager starts during the test. The
    // recorder is a local object, and the handler is removed below before it goes out of scope.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "Open");
    ExportModel model;
    Fill(model);
    EXPECT_TRUE(RunExport(model, {}, Path("ok.csv"), ExportFormat::Csv, true));
    ASSERT_EQ(recorder.urls.size(), 1);
    EXPECT_EQ(QDir(recorder.urls[0].toLocalFile()).canonicalPath(), QDir(dir.path()).canonicalPath());
    EXPECT_TRUE(RunExport(model, {}, Path("quiet.csv"), ExportFormat::Csv, false));
    EXPECT_FALSE(RunExport(model, {}, QStringLiteral("/dev/full"), ExportFormat::Csv, true));
    EXPECT_FALSE(RunExport(model, {}, Path("missing/x.csv"), ExportFormat::Csv, true));
    ExportModel none;
    EXPECT_FALSE(RunExport(none, {}, Path("none.csv"), ExportFormat::Csv, true));
    // Still the one URL from ok.csv: the flag was false for quiet.csv, and the three exports after
    // it failed.
    EXPECT_EQ(recorder.urls.size(), 1);
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
}

#include "export_writers.moc"
