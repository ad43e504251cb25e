/*
 * Turns a semicolon-separated text file into one new record of a cell. ImportCellTextFile picks
 * the kind from the cell, reads the whole file, parses it in memory and only then stores, so a bad
 * line cannot leave part of a record behind. The parser fills the header along with the items and
 * hands back either a complete result or empty data with an error text. Length, extremes and step
 * come from the accepted lines.
 */
#include "model/TextFileImport.h"

#include "model/dbinterface/DbError.h"
#include "model/dbinterface/I_Db.h"
#include "model/CellMeasDef.h"
#include "model/DataCell.h"
#include "common/FileUtils.h"
#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TextHelpers.h"
#include "common/TimeValue.h"

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <utility>
#include <cmath>

namespace {

constexpr float kFloatMax = 3.4028235e38f;

// A field as the import reads it: its leading number in the user's number
// format, so a unit after it ("1.25 Hz") or blanks and tabs around it do not
// matter, and a field without a number reads as 0. False only for a value that
// cannot be stored (beyond the range of the item).
bool ReadNumber(const QString& field, double& value)
{
    value = ParseDouble(field);
    return std::isfinite(value);
}

// The range is tested on the double, because converting one beyond the float range is undefined. A
// field of 1e39 is finite as a double but is refused here.
bool ReadFloat(const QString& field, float& value)
{
    double d = 0.0;
    if (!ReadNumber(field, d) || std::fabs(d) > FLT_MAX)
        return false;
    value = static_cast<float>(d);
    return true;
}

QString FieldsText(TextImportKind kind)
{
    return kind == TextImportKind::Spectrum ? QStringLiteral("frequency; amplitude; phase")
                                            : QStringLiteral("time; sample value");
}

void ReportImportError(I_Db* db, const QString& text)
{
    // The finished text goes in as an argument and not as the format, so a percent sign in a path
    // is not taken for a placeholder.
    if (db && db->ErrorSink)
        db->ErrorSink->ReportError(QStringLiteral("%s"), {text});
}

} // namespace

bool GetTextImportKind(int cellKind, TextImportKind& kind)
{
    switch (cellKind) {
    case DCK_Spec:
    case DCK_EnvSpec:
        kind = TextImportKind::Spectrum;
        return true;
    case DCK_Time:
    case DCK_EnvTime:
        kind = TextImportKind::TimeWaveform;
        return true;
    default:
        return false;
    }
}

bool ParseTextImport(const QByteArray& text, TextImportKind kind, TextImportData& data, QString& error)
{
    data = TextImportData();
    error.clear();
    const bool spectrum = kind == TextImportKind::Spectrum;

    const qsizetype headingEnd = text.indexOf('\n');
    if (headingEnd < 0) {
        error = QStringLiteral("The file holds no line feed, so it has no heading line and no data lines.");
        return false;
    }

    // Filled apart from data, which stays empty on each failing return below.
    TextImportData parsed;
    DynRecordHeader& h = parsed.Header;
    h.Type = spectrum ? 1 : 0;
    h.DataStep = 1.0;
    h.Avg = 1;
    h.FFTWindow = 0;
    h.Speed_Hz = 25.0;
    h.Instrument = 2;
    // Start values at the ends of the float range, so the first item sets both.
    h.Min1 = kFloatMax;
    h.Max1 = -kFloatMax;

    const QString separator = QStringLiteral(";");
    double axis3 = 0.0;
    double axis4 = 0.0;
    int items = 0;
    int lineNumber = 1; // the heading
    QStringList fields;
    for (qsizetype pos = headingEnd + 1; pos < text.size();) {
        qsizetype end = text.indexOf('\n', pos);
        if (end < 0)
            end = text.size(); // a last line without a line feed
        const QString line = QString::fromLatin1(text.constData() + pos, end - pos);
        pos = end + 1;
        ++lineNumber;

        if (!SplitText(separator, line, fields))
            fields.clear();
        // A waveform may carry more columns, which are ignored; a spectrum line with a fourth
        // field is skipped as unusable.
        const bool usable = spectrum ? fields.size() == 3 : fields.size() >= 2;
        if (!usable) {
            if (!IsBlankText(line))
                ++parsed.SkippedLines;
            continue;
        }

        double axis = 0.0;
        float value = 0.0f;
        float phase = 0.0f;
        // Index of the first field that cannot be stored, or -1. The chain stops there, and the
        // message counts it from 1.
        int bad = -1;
        if (!ReadNumber(fields[0], axis))
            bad = 0;
        else if (!ReadFloat(fields[1], value))
            bad = 1;
        else if (spectrum && !ReadFloat(fields[2], phase))
            bad = 2;
        if (bad >= 0) {
            error = QStringLiteral("Line %1: field %2 (\"%3\") is beyond the range of a stored value.")
                        .arg(lineNumber)
                        .arg(bad + 1)
                        .arg(fields[bad].trimmed());
            return false;
        }
        // DataLength is an int, so the count is stopped before ++items could overflow.
        if (items == INT_MAX) {
            error = QStringLiteral("The file holds too many data lines.");
            return false;
        }

        if (spectrum) {
            PairItem item;
            item.Value1 = value;
            SetPhaseDeg(item.Value2, phase);
            item.Status = 0;
            parsed.Lines.push_back(item);
        } else {
            parsed.Samples.push_back(ValueItem{value, 0});
        }
        h.Min1 = std::min(h.Min1, value);
        h.Max1 = std::max(h.Max1, value);
        // items still holds the count before this line, so these are the fourth and fifth accepted
        // items; skipped lines do not shift them.
        if (items == 3)
            axis3 = axis;
        else if (items == 4)
            axis4 = axis;
        ++items;
    }

    // A heading followed by nothing or only by blank lines passes this test and gives a valid
    // result with no items.
    if (items == 0 && parsed.SkippedLines > 0) {
        error = QStringLiteral("None of the %1 data lines has the fields %2.")
                    .arg(parsed.SkippedLines)
                    .arg(FieldsText(kind));
        return false;
    }

    h.DataLength = items;
    if (items == 0)
        h.Min1 = h.Max1 = 0.0f;
    // Times 0.0015 and 0.002 give a step of 0.0005 s, stored as 0.5 ms; frequencies 1.5 and 2.0
    // give 0.5 Hz. Equal or falling values keep the default of 1.0.
    if (items > 4) {
        const double step = axis4 - axis3;
        // The time column is in seconds, the record's step in milliseconds.
        if (step > 0.0)
            h.DataStep = spectrum ? step : step * 1000.0;
    }
    data = std::move(parsed);
    return true;
}

bool ReadTextImportFile(const QString& path, TextImportKind kind, TextImportData& data, QString& error)
{
    data = TextImportData();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("The file cannot be opened (%1).").arg(file.errorString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll returns whatever it got and has no failure result of its own, so a read that broke
    // off shows only in error().
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("The file cannot be read (%1).").arg(file.errorString());
        return false;
    }
    return ParseTextImport(bytes, kind, data, error);
}

bool StoreTextImport(I_Db& db, CDataCell* cell, TextImportKind kind, const FILETIME& time, TextImportData& data,
                     int& recordId)
{
    recordId = -1;
    if (kind == TextImportKind::Spectrum) {
        // The length is taken again from the vector whose buffer is passed, here and for the
        // samples, so the two agree even if the items were changed after parsing.
        data.Header.DataLength = static_cast<int>(data.Lines.size());
        return db.SaveSpectrumRecordEx(cell, recordId, time, data.Header, data.Lines.data());
    }
    data.Header.DataLength = static_cast<int>(data.Samples.size());
    return db.SaveTimeRecord(cell, recordId, time, data.Header, data.Samples.data());
}

bool ImportCellTextFile(CDataCell* cell, const QString& path)
{
    TextImportKind kind;
    // This refusal and the one for a missing database give no message; the file errors after them
    // go to the error sink.
    if (!cell || !GetTextImportKind(cell->GetKind(), kind))
        return false;
    I_Db* db = cell->GetDb();
    if (!db)
        return false;
    if (!FileExists(path)) {
        ReportImportError(db, QStringLiteral("Import of \"%1\": the file does not exist.").arg(path));
        return false;
    }
    TextImportData data;
    QString error;
    if (!ReadTextImportFile(path, kind, data, error)) {
        ReportImportError(db, QStringLiteral("Import of \"%1\": %2 Nothing was stored.").arg(path, error));
        return false;
    }
    int recordId = -1;
    return StoreTextImport(*db, cell, kind, GetLocalFileTime(), data, recordId);
}
