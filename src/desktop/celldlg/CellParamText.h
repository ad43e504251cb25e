#pragma once

#include "common/Units.h"

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <vector>

class CDataCell;

// What a parameter row stands for. The coupling rows carry their input and AC/DC.
enum class ParamRowKind {
    Quantity,
    Input,
    InputA,
    InputB,
    Channel,
    Length,
    Fmin,
    Fmax,
    Range,
    Lines,
    WindowType,
    DemodFmin,
    DemodFmax,
    KRYLFs,
    FS,
    DetectType,
    AveragingType,
    Averages,
    Overlap,
    Orders,
    Frequency,
    Resolution,
    Coupling,
    CaptureTime,
};

// Typed: a drop-down that also takes typed text; List: only its entries; Edit: a
// text field; ReadOnly: cannot be opened.
enum class ParamEditor { Typed, List, Edit, ReadOnly };

struct ParamRow
{
    ParamRowKind kind = ParamRowKind::Quantity;
    int input = 0;    // coupling rows: input 0..3
    bool ac = false;  // coupling rows: the AC flag (else DC)
    QString title;
    ParamEditor editor = ParamEditor::Edit;
    QStringList choices;
    QString text;
};

// How each parameter of a data cell reads as the text of its row and is written
// back from it. Frequencies are shown in the user's frequency unit (the unit's
// factor taken when this is made) and kept in Hz; the phase-shift frequency is
// always in Hz. Texts are language texts where the row table names one.
class CellParamText
{
public:
    // Numbers of rows and templates are written with this many significant digits.
    static constexpr int kDigits = 10;
    static constexpr int kMaxAverages = 255;

    CellParamText();

    // The blank marker of differing values.
    QString Marker() const;
    double FreqFactor() const { return m_freqFactor; } // shown = Hz * factor
    QString FreqText(double hz, int digits) const;
    // False for an empty text or one that is not a number.
    bool ReadFreq(const QString& text, double& hz) const;
    // A row title format ("Fmin[%s]") filled with the frequency unit.
    QString FreqTitle(const QString& format) const;
    // "Velocity [mm/s]" with the user's unit of the quantity; a user unit its own text.
    QString QuantityText(const UnitDesc& unit) const;
    // The Quantity row's entries for a kind and the unit each stands for.
    void QuantityChoices(int kind, QStringList& texts, std::vector<UnitDesc>& units) const;

    // The cell has the row's parameter.
    static bool Supports(const CDataCell& cell, ParamRowKind kind);
    QString CellText(const CDataCell& cell, ParamRowKind kind, int input, bool ac) const;
    // Writes text into cell (the Quantity row writes chosenUnit unless it is "no
    // unit"); false when the row's number could not be read.
    bool WriteRow(CDataCell& cell, ParamRowKind kind, int input, bool ac, const QString& text,
                  const UnitDesc& chosenUnit) const;
    // Rows whose text must be a number (or their one word, such as "Off").
    static bool IsNumericRow(ParamRowKind kind);
    // Whether WriteRow stores the text of a numeric row: a number that the
    // cell's field holds and that means something there (a length, a
    // frequency, lines, a sample rate and a channel above 0, Fmin 0 or more,
    // averages 1 or more, an overlap of 0 to 99 %), or the row's word
    // ("< None >", "Off", "Speed"). Other rows: always.
    bool IsStorable(ParamRowKind kind, const QString& text) const;
    // "Not a valid value '%s' in property '%s'." with the text and the row's title.
    static QString InvalidValue(const QString& text, const QString& title);

    static bool IsKindIn(int kind, std::initializer_list<int> kinds);
    // A number as a row shows it: the user's decimal mark and no grouping, so
    // that the text reads back as typed ("200000", not "200,000").
    static QString RowNumber(double value, int digits);
    // One finite number alone in the user's format (TryParseFieldDouble).
    static bool ReadNumber(const QString& text, double& value);
    static bool ReadInteger(const QString& text, int& value);
    // "50%" reads as 50.
    static bool ReadPercent(QString text, int& value);
    static QString OrderText(int code);
    static int OrderCode(const QString& text);
    static QString ResolutionText(int code);

private:
    double m_freqFactor = 1.0;
    QString m_freqSymbol;
};
