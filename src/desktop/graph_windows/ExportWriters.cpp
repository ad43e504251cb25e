/*
 * Turns an export model into a CSV or HTML file on disk. RunExport checks the target folder, picks
 * the format and calls one of the two writers. A writer opens an ExportFile, takes one column list
 * from FileColumns for header and rows alike, appends escaped fields to a string buffer and hands
 * that buffer over in encoded batches. Write errors are not reported where they happen: ExportFile
 * remembers them, and Finish, which has to be the last call, gives the result for the whole file.
 */
#include "graph_windows/ExportWriters.h"

#include "graph_windows/ExportModel.h"
#include "graph_windows/GraphWnd.h"
#include "platform/CodePage.h"
#include "platform/Launch.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <memory>

namespace {

// The columns the files hold, in file order: every kind of the list but the number.
std::vector<int> FileColumns(const ExportModel& model)
{
    // Date and amplitude are included without asking the model; the other kinds need a matching
    // list column. A model with phase and instrument but no speed or alarm gives 2, 3, 4, 7.
    std::vector<int> kinds{ECK_DateTime, ECK_Amplitude};
    for (int kind : {ECK_Phase, ECK_Speed, ECK_Alarm, ECK_Instrument}) {
        if (model.HasColumn(kind))
            kinds.push_back(kind);
    }
    return kinds;
}

// The amplitude and speed titles come from the model, so the header names the units its rows are
// currently converted to. The kinds from FileColumns all have a case, so none of them gets the
// empty default.
QString HeaderText(const ExportModel& model, int kind)
{
    switch (kind) {
    case ECK_DateTime:
        return GraphWndText("Common", "DateTime", "Date/Time");
    case ECK_Amplitude:
        return model.AmplitudeTitle();
    case ECK_Phase:
        return ExportModel::PhaseTitle();
    case ECK_Speed:
        return model.SpeedTitle();
    case ECK_Alarm:
        return GraphWndText("Common", "Alarm", "Alarm");
    case ECK_Instrument:
        return GraphWndText("Common", "Instrument", "Instrument");
    default:
        return QString();
    }
}

// These kinds are exempt from the apostrophe prefix in CSV. Dates, severity names and instruments
// count as text, so a name such as +High is written as '+High.
bool IsNumberKind(int kind) { return kind == ECK_Amplitude || kind == ECK_Phase || kind == ECK_Speed; }

// The file being written: a regular file through QSaveFile (replaced only
// when complete); an existing device or pipe directly, since it cannot be
// replaced by renaming.
class ExportFile
{
public:
    bool Open(const QString& path)
    {
        if (path.isEmpty())
            return false;
        const QFileInfo info(path);
        // A name that does not exist yet fails this test and takes the QSaveFile branch together
        // with existing regular files. A folder is refused.
        if (info.exists() && !info.isFile()) {
            if (info.isDir())
                return false;
            m_device = std::make_unique<QFile>(path);
        } else {
            auto save = std::make_unique<QSaveFile>(path);
            // A second, non-owning pointer to the object that m_device owns, taken before the move
            // empties save. Being non-null, it also tells Finish to commit rather than flush and
            // close.
            m_save = save.get();
            m_device = std::move(save);
        }
        return m_device->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void Write(const QByteArray& bytes)
    {
        // A short write counts as a failure. Once m_ok is false later batches are dropped, so
        // nothing is appended after a gap.
        if (m_ok && !bytes.isEmpty() && m_device->write(bytes) != bytes.size())
            m_ok = false;
    }
    bool Finish()
    {
        if (m_save) {
            if (!m_ok) {
                // With the writing cancelled, commit discards the temporary file and leaves an
                // existing target untouched. This branch has to return before the close below,
                // because Qt does not allow close on a QSaveFile.
                m_save->cancelWriting();
                m_save->commit();
                return false;
            }
            return m_save->commit();
        }
        // The cast holds because Open creates a plain QFile whenever m_save stays null. The flush
        // brings out errors of data still buffered, and the error state is read once more after
        // closing.
        const bool flushed = m_ok && static_cast<QFile*>(m_device.get())->flush();
        m_device->close();
        return flushed && static_cast<QFile*>(m_device.get())->error() == QFileDevice::NoError;
    }

private:
    std::unique_ptr<QFileDevice> m_device;
    QSaveFile* m_save = nullptr;
    bool m_ok = true;
};

// Batches of about this many characters are converted and written at once.
constexpr qsizetype kBatch = 32768;

bool NeedsCsvQuotes(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u';' || u == u'"' || u == u'\r' || u == u'\n')
            return true;
    }
    return false;
}

bool StartsLikeFormula(const QString& text)
{
    return !text.isEmpty() && (text.front() == QLatin1Char('=') || text.front() == QLatin1Char('+') ||
                               text.front() == QLatin1Char('@'));
}

// The field as CsvField gives it, appended to the line being built.
void AppendCsvField(QString& out, const QString& text, bool isNumber)
{
    // Number columns skip the prefix because an apostrophe would turn their values into text for a
    // spreadsheet.
    const bool formula = !isNumber && StartsLikeFormula(text);
    if (!NeedsCsvQuotes(text)) {
        if (formula)
            out += QLatin1Char('\'');
        out += text;
        return;
    }
    // The apostrophe goes inside the quotes, where it is the first character of the field's
    // content. The text =A"1 becomes "'=A""1".
    out += QLatin1Char('"');
    if (formula)
        out += QLatin1Char('\'');
    for (const QChar c : text) {
        if (c == QLatin1Char('"'))
            out += QLatin1Char('"');
        out += c;
    }
    out += QLatin1Char('"');
}

bool IsHtmlSpecial(char16_t u)
{
    return u == u'&' || u == u'<' || u == u'>' || u == u'"' || u == u'\'';
}

// The text HTML-escaped; with lineEnds also each "\n" written as CR LF, as
// every line of the page ends. Most texts (numbers, dates) need nothing and
// are appended whole.
void AppendHtmlEscaped(QString& out, const QString& text, bool lineEnds)
{
    const auto special = [lineEnds](QChar c) {
        return IsHtmlSpecial(c.unicode()) || (lineEnds && c.unicode() == u'\n');
    };
    if (std::none_of(text.begin(), text.end(), special)) {
        out += text;
        return;
    }
    // One pass over the source characters, so the ampersand of an inserted entity is not escaped
    // again: a<b gives a&lt;b.
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\'':
            out += QLatin1String("&#39;");
            break;
        case '\n':
            // Without lineEnds this case is still reached when another character forced the slow
            // path; the line feed then stays as it is.
            out += lineEnds ? QLatin1String("\r\n") : QLatin1String("\n");
            break;
        default:
            out += c;
            break;
        }
    }
}

} // namespace

QString EscapeHtmlText(const QString& text)
{
    // Most texts (numbers, dates) need nothing: shared, not copied.
    if (std::none_of(text.begin(), text.end(), [](QChar c) { return IsHtmlSpecial(c.unicode()); }))
        return text;
    QString out;
    out.reserve(text.size());
    AppendHtmlEscaped(out, text, false);
    return out;
}

QString CsvField(const QString& text, bool isNumber)
{
    // This is exactly the condition under which AppendCsvField would add the text unchanged, so
    // the two must be kept in step.
    if (!NeedsCsvQuotes(text) && (isNumber || !StartsLikeFormula(text)))
        return text;
    QString field;
    AppendCsvField(field, text, isNumber);
    return field;
}

bool WriteExportCsv(const ExportModel& model, const std::vector<int>& selected, const QString& path)
{
    if (!model.HasData())
        return false;
    ExportFile file;
    if (!file.Open(path))
        return false;
    const std::vector<int> kinds = FileColumns(model);
    // Lines are converted in batches: the code page maps character by
    // character, so a batch gives the bytes of its lines one after another.
    QString batch;
    batch.reserve(kBatch + 1024);
    const auto flush = [&] {
        file.Write(platform::WideToMultiByte(batch, platform::CP_ACP));
        batch.truncate(0); // keeps its buffer for the next batch
    };
    const auto endLine = [&] {
        batch += QLatin1String("\r\n");
        // Checked only at line ends, so a batch holds whole lines and can exceed kBatch by part of
        // one line.
        if (batch.size() >= kBatch)
            flush();
    };
    for (size_t k = 0; k < kinds.size(); ++k) {
        if (k > 0)
            batch += QLatin1String("; ");
        // Titles are text even above number columns, hence false here.
        AppendCsvField(batch, HeaderText(model, kinds[k]), false);
    }
    endLine();
    // ExportedRows returns valid indices only, so Rows() is indexed without a further check.
    for (int index : model.ExportedRows(selected)) {
        const ExportRow& row = model.Rows()[size_t(index)];
        for (size_t k = 0; k < kinds.size(); ++k) {
            if (k > 0)
                batch += QLatin1String("; ");
            AppendCsvField(batch, model.KindText(row, kinds[k], false), IsNumberKind(kinds[k]));
        }
        endLine();
    }
    // Writes the remainder below the batch size. If the last endLine has just flushed, the batch
    // is empty and Write ignores it.
    flush();
    return file.Finish();
}

bool WriteExportHtml(const ExportModel& model, const std::vector<int>& selected, const QString& path)
{
    if (!model.HasData())
        return false;
    ExportFile file;
    if (!file.Open(path))
        return false;
    // The page is built with CR LF line ends and converted in batches of whole
    // rows: the same bytes, one conversion for many rows.
    QString batch;
    batch.reserve(kBatch + 4096);
    // The charset declared here has to match the toUtf8 conversions below.
    batch += QLatin1String("<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"UTF-8\">\r\n"
                           "<title>Export</title>\r\n</head>\r\n\r\n<body>\r\n"
                           "<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; "
                           "font-family: Trebuchet MS, Helvetica, sans-serif;\">\r\n<tr>\r\n");
    const std::vector<int> kinds = FileColumns(model);
    for (int kind : kinds) {
        batch += QLatin1String("<th>");
        AppendHtmlEscaped(batch, HeaderText(model, kind), true);
        batch += QLatin1String("</th>\r\n");
    }
    batch += QLatin1String("</tr>\r\n");
    QString colour;
    for (int index : model.ExportedRows(selected)) {
        const ExportRow& row = model.Rows()[size_t(index)];
        batch += QLatin1String("<tr>\r\n");
        for (int kind : kinds) {
            if (kind != ECK_Alarm) {
                batch += QLatin1String("<td>");
                AppendHtmlEscaped(batch, model.KindText(row, kind, false), true);
                batch += QLatin1String("</td>\r\n");
                continue;
            }
            batch += QLatin1String("<td>\r\n");
            AppendHtmlEscaped(batch, model.KindText(row, kind, false), true);
            batch += QLatin1String("&nbsp;\r\n");
            // The circle is drawn only when the state has a colour; otherwise the cell holds just
            // the text. With centre 7, radius 6 and half the stroke it spans 0.5 to 13.5, inside
            // the 15-pixel box.
            if (model.GetAlarmColorText(row.alarmState, colour)) {
                batch += QLatin1String("<svg width=\"15\" height=\"15\" style=\"vertical-align: middle;\">\r\n"
                                       "<circle cx=\"7\" cy=\"7\" r=\"6\" stroke=\"black\" stroke-width=\"1\" "
                                       "fill=\"");
                AppendHtmlEscaped(batch, colour, true);
                batch += QLatin1String("\" />\r\n</svg>\r\n");
            }
            batch += QLatin1String("</td>\r\n");
        }
        batch += QLatin1String("</tr>\r\n");
        // Tested after a complete row, so memory use stays near one batch however many rows are
        // exported.
        if (batch.size() >= kBatch) {
            file.Write(batch.toUtf8());
            batch.truncate(0); // keeps its buffer for the next batch
        }
    }
    batch += QLatin1String("</table>\r\n</body>\r\n</html>\r\n");
    file.Write(batch.toUtf8());
    return file.Finish();
}

ExportFormat ExportFormatOfPath(const QString& path, ExportFormat chosenFilter)
{
    // Only the part after the last dot counts: report.HTM is HTML, while data.csv.txt has the
    // suffix txt and follows the chosen filter.
    const QString suffix = QFileInfo(path).suffix();
    if (suffix.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return ExportFormat::Csv;
    if (suffix.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0 ||
        suffix.compare(QLatin1String("htm"), Qt::CaseInsensitive) == 0)
        return ExportFormat::Html;
    return chosenFilter;
}

QString ExportFileFilter() { return QStringLiteral("CSV (*.csv);;HTML5 (*.html)"); }

ExportFormat ExportFormatOfFilter(const QString& selectedFilter)
{
    // Relies on the pattern text in ExportFileFilter, so both must change together. Any text
    // without that pattern, an empty one included, means CSV.
    return selectedFilter.contains(QLatin1String("*.html")) ? ExportFormat::Html : ExportFormat::Csv;
}

bool RunExport(const ExportModel& model, const std::vector<int>& selected, const QString& path,
               ExportFormat chosenFilter, bool openFolder)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    // A missing folder is not created; the export stops before a file is opened.
    if (!QFileInfo(folder).isDir())
        return false;
    const bool written = ExportFormatOfPath(path, chosenFilter) == ExportFormat::Csv
                             ? WriteExportCsv(model, selected, path)
                             : WriteExportHtml(model, selected, path);
    // The result of the launch is not looked at, so the return value speaks for the file alone.
    if (written && openFolder)
        platform::Launch(QStringLiteral("explore"), folder);
    return written;
}
