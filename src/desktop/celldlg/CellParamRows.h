#pragma once

#include "celldlg/CellParamText.h"

#include "common/Units.h"
#include "model/DataCellSelection.h"

#include <QString>
#include <QStringList>

#include <map>
#include <vector>

class CDataCell;
class CellMeasDef;
struct SubTypeRec;

// The rows of the measurement-parameters page of the data-cell dialog, without a
// window: one row per parameter every edited cell supports, showing the cells'
// common value or the blank marker when they differ. Frequencies are shown in the
// user's frequency unit and kept in the cells in Hz (the phase-shift frequency
// always in Hz). OK writes a row only when its text differs from the text it was
// first shown with, or a template set it: opening and confirming changes nothing.
class CellParamRows
{
public:
    explicit CellParamRows(const CDataCellSelection& cells);

    // New cells of one metric or imperial unit take the first imperial unit of the
    // same quantity while the user works in imperial units (shown as a change, so
    // OK writes it; Cancel leaves the cells as they were).
    void AdaptNewCellUnits();
    // Rebuilds the rows; a row shown before keeps its text.
    void FillRows();
    const std::vector<ParamRow>& Rows() const { return m_rows; }
    // Index of the row, or -1.
    int FindRow(ParamRowKind kind, int input = 0, bool ac = false) const;
    QString RowText(ParamRowKind kind, int input = 0, bool ac = false) const;

    // The template the cells follow: their common SubType, -1 when theirs differ,
    // 0 once a parameter was edited.
    int GetTemplateId() const { return m_templateId; }
    void SetTemplateId(int id) { m_templateId = id; }
    UnitDesc GetChosenUnit() const { return m_chosenUnit; }

    // The result of an edit: detach (the dialog selects "< No template >") and the
    // messages to show, in order.
    struct EditResult
    {
        bool detach = false;
        QStringList messages;
    };
    // The user's text for row index; applies the row's checks and clamps, which may
    // change other rows too. Rows are rebuilt afterwards. A text a frequency or
    // Avg row cannot read is refused: the message names it, every row keeps its
    // text and the template stays.
    EditResult SetText(int row, const QString& text);
    // The page check: false with "Not a valid value '%s' in property '%s'."
    // naming the first numeric row that will be written and that its cells'
    // field cannot take (CellParamText::IsStorable).
    bool Validate(QString& message) const;

    // Loads the template's values into the rows and takes its id; null only sets
    // the id to 0 and gives false.
    bool ApplyTemplate(const SubTypeRec* rec);
    // Fills an empty definition of the common kind from the rows; a row whose
    // text cannot be stored is named in messages and stored as the fallback.
    void CollectConditions(CellMeasDef& def, QStringList& messages) const;
    // Writes the changed rows into every cell (in memory) and the template id as
    // their SubType (a cell keeps its own while the id is -1).
    void ApplyChanges();

    // The estimated capture time in seconds: lines / range, repeated for the
    // averages with the overlap (percent). range <= 0 counts as 1.
    static double CaptureTime(int lines, double rangeHz, int averages, double overlapPercent);

private:
    struct RowState
    {
        QString text;
        QString firstText;
        bool fromTemplate = false;
    };
    static int Key(ParamRowKind kind, int input, bool ac) { return int(kind) * 16 + input * 2 + (ac ? 1 : 0); }
    void AddRow(ParamRowKind kind, int input = 0, bool ac = false);
    RowState* State(ParamRowKind kind, int input = 0, bool ac = false);
    const RowState* State(ParamRowKind kind, int input = 0, bool ac = false) const;
    void SetRowText(ParamRowKind kind, const QString& text);
    static EditResult Refuse(EditResult& result, const QString& typed, const QString& title);
    QString CaptureTimeText() const;

    CellParamText m_text;
    CDataCellSelection m_cells;
    bool m_anyData = false;
    int m_kind = 0; // common kind; -1 when kinds differ
    int m_templateId = 0;
    UnitDesc m_chosenUnit;
    bool m_unitChosen = false;
    std::map<int, RowState> m_states;
    std::vector<ParamRow> m_rows;
};
