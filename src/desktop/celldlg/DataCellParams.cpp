/*
 * Shows the cells' parameters as a property grid and feeds each edit back into the row model
 * m_rows, which holds the values. The grid's properties carry only copies and are thrown away and
 * rebuilt after a change. An edit travels from the property's editor through the event queue to
 * OnRowEdited, which updates the model, reports messages, redraws and then informs the dialog. The
 * rows must be filled once by OnInitDialog; applying and collecting do that themselves if it has
 * not happened yet.
 */
#include "celldlg/DataCellParams.h"

#include "celldlg/CellDlgPrompts.h"
#include "celldlg/DataCellDlg.h"

#include "app/controls/PropertyGrid.h"
#include "model/CellMeasDef.h"
#include "settings/StrCommon.h"

#include <QPointer>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// One row of the page in the grid: shows the row's text and opens the row's editor.
class ParamProperty : public CEditorProperty
{
public:
    // The row is kept as a copy, so the property shows the text as it was at the last rebuild;
    // later changes in the model need ShowRows.
    ParamProperty(IPropertyGridCtrl* owner, CDataCellParams* page, int index, const ParamRow& row)
        : CEditorProperty(owner, row.title), m_page(page), m_index(index), m_row(row)
    {
        SetEnabled(row.editor == ParamEditor::ReadOnly ? 0 : 1);
    }
    bool StartEdit(const QRect& cell) override
    {
        if (m_row.editor == ParamEditor::ReadOnly || !m_owner)
            return false;
        // For the drop-down, indexOf gives -1 when the current text is not among the choices.
        if (m_row.editor == ParamEditor::Edit)
            m_owner->OpenEditBox(EditRect(cell), this, m_row.text, false);
        else
            m_owner->OpenDropDown(DropRect(cell), this, m_row.choices, int(m_row.choices.indexOf(m_row.text)),
                                  m_row.editor == ParamEditor::Typed, m_row.text);
        return true;
    }
    void OnEditorText(const QString& text) override
    {
        // The page rebuilds the grid, which deletes this property: not from inside its callback.
        QPointer<CDataCellParams> page(m_page);
        // Copied to a local so that the queued lambda does not capture this, which may be deleted
        // by the time it runs.
        const int index = m_index;
        QMetaObject::invokeMethod(
            m_page, [page, index, text] {
                if (page)
                    page->OnRowEdited(index, text);
            },
            Qt::QueuedConnection);
    }
    QString DisplayText() const override { return m_row.text; }
    bool UsesItemColour() const override { return true; }

private:
    CDataCellParams* m_page;
    int m_index;
    ParamRow m_row;
};

} // namespace

CDataCellParams::CDataCellParams(CDataCellDlg& dlg, QWidget* parent)
    : QWidget(parent), m_dlg(dlg), m_rows(dlg.GetSelection()), m_grid(new CPropertyGridCtrl(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_grid);
}

CDataCellParams::~CDataCellParams() = default;

void CDataCellParams::OnInitDialog()
{
    // A second call must not adapt the units again or refill the rows, which would run over edits
    // already made.
    if (m_initialised)
        return;
    m_initialised = true;
    m_rows.AdaptNewCellUnits();
    FillRows();
}

void CDataCellParams::FillRows()
{
    m_rows.FillRows();
    ShowRows();
}

void CDataCellParams::ShowRows()
{
    // The scroll position is put back after the rebuild, so an edit far down does not lose its
    // place; setValue clamps it if there are fewer rows now.
    const int top = m_grid->verticalScrollBar() ? m_grid->verticalScrollBar()->value() : 0;
    m_grid->RemoveAllProperties();
    const std::vector<ParamRow>& rows = m_rows.Rows();
    // The index ties a property to its model row: it comes back through OnRowEdited into SetText.
    for (size_t i = 0; i < rows.size(); ++i)
        m_grid->AddProperty(new ParamProperty(m_grid, this, int(i), rows[i]));
    if (m_grid->verticalScrollBar())
        m_grid->verticalScrollBar()->setValue(top);
}

bool CDataCellParams::CheckPage()
{
    QString message;
    if (m_rows.Validate(message))
        return true;
    GetCellDlgPrompts().Message(this, g_strCommon.Error, message, ICellDlgPrompts::Icon::Error);
    return false;
}

bool CDataCellParams::ApplyTemplate(const SubTypeRec* rec)
{
    if (!m_initialised)
        OnInitDialog();
    const bool applied = m_rows.ApplyTemplate(rec);
    ShowRows();
    return applied;
}

void CDataCellParams::CollectConditions(CellMeasDef& def)
{
    if (!m_initialised)
        OnInitDialog();
    QStringList messages;
    m_rows.CollectConditions(def, messages);
    for (const QString& message : messages)
        GetCellDlgPrompts().Message(this, g_strCommon.Error, message, ICellDlgPrompts::Icon::Error);
}

void CDataCellParams::ApplyChanges()
{
    // On OK the page may never have been initialised; the rows are then filled from the cells
    // before they are written back.
    if (!m_initialised)
        OnInitDialog();
    m_rows.ApplyChanges();
}

void CDataCellParams::OnRowEdited(int row, const QString& text)
{
    // Read before SetText, as the edit itself may change the unit and the comparison at the end
    // needs the old one.
    const UnitDesc unitBefore = m_rows.GetChosenUnit();
    const CellParamRows::EditResult result = m_rows.SetText(row, text);
    // Counts edits, not messages: one edit with two messages adds 1.
    if (!result.messages.isEmpty())
        ++m_refusedEdits;
    for (const QString& message : result.messages)
        GetCellDlgPrompts().Message(this, g_strCommon.Error, message, ICellDlgPrompts::Icon::Error);
    // Redrawn after a refused edit too, so the grid shows what the model holds and not what was
    // typed.
    ShowRows();
    if (result.detach)
        m_dlg.OnParamsEdited();
    if (!m_rows.GetChosenUnit().IsEqual(unitBefore))
        m_dlg.OnParamsUnitChanged();
}
