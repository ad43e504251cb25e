#pragma once

#include <QString>

#include <vector>

class ExportModel;

// The two export files, written from a model and the list's selection (the
// rows in list order; none selected: every row):
// - CSV: one line per row, fields separated by "; ", in the ANSI code page
//   (AnsiCodePage; a character it lacks becomes "?"), no byte-order mark,
//   CR LF line ends. A field holding ';', '"', CR or LF is quoted with inner
//   quotes doubled; a text field starting with '=', '+' or '@' gets a
//   leading apostrophe so that spreadsheets do not run it as a formula.
// - HTML5: one UTF-8 page with one table, no byte-order mark, CR LF line
//   ends; every written text is HTML-escaped.
// Both leave the number column out. False without data or when the file
// cannot be written whole; a regular file is replaced only once it is
// complete, so a failure leaves no partial file.
bool WriteExportCsv(const ExportModel& model, const std::vector<int>& selected, const QString& path);
bool WriteExportHtml(const ExportModel& model, const std::vector<int>& selected, const QString& path);

enum class ExportFormat
{
    Csv,
    Html,
};

// The format of a chosen name: ".csv" CSV, ".html" or ".htm" HTML, letter
// case ignored; any other name is written in the format of the chosen filter.
ExportFormat ExportFormatOfPath(const QString& path, ExportFormat chosenFilter);

// The save-dialog filter and its format (the two entries, CSV first).
QString ExportFileFilter();
ExportFormat ExportFormatOfFilter(const QString& selectedFilter);

// Writes path whole in its format and, when openFolder and the write
// succeeded, opens the file's folder on the desktop (platform::Launch).
// False when nothing or not all was written.
bool RunExport(const ExportModel& model, const std::vector<int>& selected, const QString& path,
               ExportFormat chosenFilter, bool openFolder);

// The text helpers, for the tests and the benchmarks.
QString EscapeHtmlText(const QString& text);
QString CsvField(const QString& text, bool isNumber);
