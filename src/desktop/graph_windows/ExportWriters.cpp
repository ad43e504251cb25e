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
    std::vector<int> kinds{ECK_DateTime, ECK_Amplitude};
    for (int kind : {ECK_Phase, ECK_Speed, ECK_Alarm, ECK_Instrument}) {
        if (model.HasColumn(kind))
            kinds.push_back(kind);
    }
    return kinds;
}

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
        if (info.exists() && !info.isFile()) {
            if (info.isDir())
                return false;
            m_device = std::make_unique<QFile>(path);
        } else {
            auto save = std::make_unique<QSaveFile>(path);
            m_save = save.get();
            m_device = std::move(save);
        }
        return m_device->open(QIODevice::WriteOnly | QIODevice::Truncate);
    }
    void Write(const QByteArray& bytes)
    {
        if (m_ok && !bytes.isEmpty() && m_device->write(bytes) != bytes.size())
            m_ok = false;
    }
    bool Finish()
    {
        if (m_save) {
            if (!m_ok) {
                m_save->cancelWriting();
                m_save->commit();
                return false;
            }
            return m_save->commit();
        }
        const bool flushed = m_ok && static_cast<QFile*>(m_device.get())->flush();
        m_device->close();
        return flushed && static_cast<QFile*>(m_device.get())->error() == QFileDevice::NoError;
    }

private:
    std::unique_ptr<QFileDevice> m_device;
    QSaveFile* m_save = nullptr;
    bool m_ok = true;
};

const QByteArray kCrLf("\r\n");

// An HTML piece: "\n" in the text is written as CR LF.
QByteArray HtmlPiece(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace("\n", kCrLf);
    return bytes;
}

} // namespace

QString EscapeHtmlText(const QString& text)
{
    // Most texts (numbers, dates) need nothing: shared, not copied.
    const auto special = [](QChar c) {
        return c == QLatin1Char('&') || c == QLatin1Char('<') || c == QLatin1Char('>') || c == QLatin1Char('"') ||
               c == QLatin1Char('\'');
    };
    if (std::none_of(text.begin(), text.end(), special))
        return text;
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '"':
            out += QStringLiteral("&quot;");
            break;
        case '\'':
            out += QStringLiteral("&#39;");
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

QString CsvField(const QString& text, bool isNumber)
{
    QString field = text;
    if (!isNumber && !field.isEmpty() &&
        (field.front() == QLatin1Char('=') || field.front() == QLatin1Char('+') || field.front() == QLatin1Char('@')))
        field.prepend(QLatin1Char('\''));
    const bool quote = field.contains(QLatin1Char(';')) || field.contains(QLatin1Char('"')) ||
                       field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!quote)
        return field;
    field.replace(QStringLiteral("\""), QStringLiteral("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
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
    const auto flush = [&] {
        file.Write(platform::WideToMultiByte(batch, platform::CP_ACP));
        batch.clear();
    };
    const auto addLine = [&](const QStringList& fields) {
        batch += fields.join(QStringLiteral("; "));
        batch += QStringLiteral("\r\n");
        if (batch.size() >= 32768)
            flush();
    };
    QStringList fields;
    for (int kind : kinds)
        fields << CsvField(HeaderText(model, kind), false);
    addLine(fields);
    for (int index : model.ExportedRows(selected)) {
        const ExportRow& row = model.Rows()[size_t(index)];
        fields.clear();
        for (int kind : kinds)
            fields << CsvField(model.KindText(row, kind, false), IsNumberKind(kind));
        addLine(fields);
    }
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
    file.Write(HtmlPiece(QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"UTF-8\">\n"
                                        "<title>Export</title>\n</head>\n\n<body>\n")));
    file.Write(HtmlPiece(QStringLiteral("<table border=\"1\" width=\"100%\" style=\"border-collapse: collapse; "
                                        "font-family: Trebuchet MS, Helvetica, sans-serif;\">\n<tr>\n")));
    const std::vector<int> kinds = FileColumns(model);
    for (int kind : kinds)
        file.Write(HtmlPiece(QStringLiteral("<th>") + EscapeHtmlText(HeaderText(model, kind)) +
                             QStringLiteral("</th>\n")));
    file.Write(HtmlPiece(QStringLiteral("</tr>\n")));
    // Rows are converted in batches, as the CSV lines are: the same bytes, one
    // conversion for many rows.
    QString piece;
    for (int index : model.ExportedRows(selected)) {
        const ExportRow& row = model.Rows()[size_t(index)];
        piece += QLatin1String("<tr>\n");
        for (int kind : kinds) {
            const QString text = EscapeHtmlText(model.KindText(row, kind, false));
            if (kind != ECK_Alarm) {
                piece += QLatin1String("<td>");
                piece += text;
                piece += QLatin1String("</td>\n");
                continue;
            }
            piece += QStringLiteral("<td>\n") + text + QStringLiteral("&nbsp;\n");
            QString colour;
            if (model.GetAlarmColorText(row.alarmState, colour)) {
                piece += QStringLiteral("<svg width=\"15\" height=\"15\" style=\"vertical-align: middle;\">\n"
                                        "<circle cx=\"7\" cy=\"7\" r=\"6\" stroke=\"black\" stroke-width=\"1\" "
                                        "fill=\"") +
                         EscapeHtmlText(colour) + QStringLiteral("\" />\n</svg>\n");
            }
            piece += QStringLiteral("</td>\n");
        }
        piece += QLatin1String("</tr>\n");
        if (piece.size() >= 32768) {
            file.Write(HtmlPiece(piece));
            piece.truncate(0); // keeps its buffer for the next batch
        }
    }
    file.Write(HtmlPiece(piece));
    file.Write(HtmlPiece(QStringLiteral("</table>\n</body>\n</html>\n")));
    return file.Finish();
}

ExportFormat ExportFormatOfPath(const QString& path, ExportFormat chosenFilter)
{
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
    return selectedFilter.contains(QLatin1String("*.html")) ? ExportFormat::Html : ExportFormat::Csv;
}

bool RunExport(const ExportModel& model, const std::vector<int>& selected, const QString& path,
               ExportFormat chosenFilter, bool openFolder)
{
    if (path.isEmpty())
        return false;
    const QFileInfo info(path);
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir())
        return false;
    const bool written = ExportFormatOfPath(path, chosenFilter) == ExportFormat::Csv
                             ? WriteExportCsv(model, selected, path)
                             : WriteExportHtml(model, selected, path);
    if (written && openFolder)
        platform::Launch(QStringLiteral("explore"), folder);
    return written;
}
