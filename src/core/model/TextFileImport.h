#pragma once

#include "model/dbinterface/DynRecordHeader.h"
#include "model/dbinterface/PackedFloat.h"

#include <QByteArray>
#include <QString>

#include <vector>

class CDataCell;
class I_Db;

// Import of a spectrum or a time waveform kept in a ";"-separated text file
// into a dynamic cell, as one new record stamped with the present local time.
//
// The file is 8-bit text cut at line feeds; the first line is a heading and is
// skipped. Data lines:
//   spectrum       frequency (Hz); amplitude; phase (degrees)   exactly 3 fields
//   time waveform  time (s); sample value; ...                  at least 2 fields
// Numbers follow the user's decimal and thousands separators; a carriage
// return at the end of a line is ignored.
//
// Only lines that give an item are stored and counted: a data line without the
// fields of its kind (and a blank line) is skipped, and a last line without a
// line feed is read like the others. A required field that is not a number,
// a file without any line feed, or data lines none of which has the fields,
// fail the whole import and nothing is stored.

enum class TextImportKind { Spectrum, TimeWaveform };

// Kinds 7, 8 are spectra and 9, 10 time waveforms; false for every other kind.
bool GetTextImportKind(int cellKind, TextImportKind& kind);

struct TextImportData
{
    // DataLength = the item count. Min1/Max1: smallest and largest amplitude
    // or sample (0 and 0 without items). DataStep: Hz between spectrum lines or
    // ms between samples, from the first fields of items 3 and 4 when there are
    // more than 4 items and they rise, else 1.0. Type 1 for spectra, 0 for time.
    DynRecordHeader Header;
    std::vector<PairItem> Lines;    // spectra: amplitude, phase in [0, 360), status 0
    std::vector<ValueItem> Samples; // time waveforms: sample, status 0
    int SkippedLines = 0;           // non-blank data lines without the fields of the kind
};

// The file's bytes; false with error set (and data empty) for a bad file.
bool ParseTextImport(const QByteArray& text, TextImportKind kind, TextImportData& data, QString& error);
// Reads the whole file first; false with error set when it cannot be read or parsed.
bool ReadTextImportFile(const QString& path, TextImportKind kind, TextImportData& data, QString& error);

// A new record of the cell (recordId receives its id). The writer sets the
// header's bounds and type bits as it stores every record of its kind.
bool StoreTextImport(I_Db& db, CDataCell* cell, TextImportKind kind, const FILETIME& time, TextImportData& data,
                     int& recordId);

// The cells' ImportTextFile: true when the record was stored. False for a
// cell of another kind or without a database; a missing or bad file is
// reported to the database's error sink and stores nothing.
bool ImportCellTextFile(CDataCell* cell, const QString& path);
