/*
 * Registers the members of a graph's parameter record for storage and fills the record from a data
 * cell. FillFromCell appends the cell through AddCell, copies its saved view if it has one, then
 * overwrites the measurement parameters, asking the cell whether it has a parameter before
 * fetching it.
 */
#include "model/dbinterface/GraphParams.h"

#include "model/DataCell.h"

#include <cfloat>
#include <cstring>

void GraphParams::DeclareMembers()
{
    AddInt(QStringLiteral("ActiveCell"), ActiveCell);
    AddList(QStringLiteral("Cells"), Cells);
    AddInt(QStringLiteral("dataType"), dataType, kNoKind);
    AddInt(QStringLiteral("dataLen"), dataLen);
    // DBL_MAX is the declared default of these four limits, so a 0 written by FillFromCell differs
    // from it.
    AddDouble(QStringLiteral("hipass"), hipass, DBL_MAX);
    AddDouble(QStringLiteral("lopass"), lopass, DBL_MAX);
    AddDouble(QStringLiteral("EnvFmax"), EnvFmax, DBL_MAX);
    AddDouble(QStringLiteral("EnvFmin"), EnvFmin, DBL_MAX);
    AddInt(QStringLiteral("lines"), lines);
    AddInt(QStringLiteral("detect"), detect);
    AddDouble(QStringLiteral("range"), range);
    AddBlob(QStringLiteral("unit"), unit, UnitDesc());
    AddRecord(QStringLiteral("ViewParams"), ViewParams);
}

void GraphParams::AddCell(const CDataCell* cell)
{
    if (!cell)
        return;
    SVPXCRec* entry = Cells.AddNew();
    entry->DataCellId = cell->ID;
    entry->DCName = cell->GetName();
    entry->ActiveRecZ = 0.0;
}

float GraphParams::GetDataLength() const
{
    float value = 0.0f;
    // Copies the bits instead of converting the number: 1.0f is held in dataLen as 1065353216
    // (0x3F800000), where a cast would give 1 and lose fractions.
    std::memcpy(&value, &dataLen, sizeof value);
    return value;
}

void GraphParams::SetDataLength(float seconds) { std::memcpy(&dataLen, &seconds, sizeof dataLen); }

// Cells grows by one entry per call while the parameters are overwritten, so a second call on the
// same object leaves two entries. ActiveCell is not touched.
void GraphParams::FillFromCell(const CDataCell* cell)
{
    if (!cell)
        return;
    AddCell(cell);
    if (const GraphView* view = cell->GetGraphView())
        view->CopyTo(&ViewParams);
    dataType = cell->GetKind();
    // Parameters the kind lacks are stored as 0, not as the record defaults.
    SetDataLength(cell->HasLength() ? cell->GetLength() : 0.0f);
    // The lower frequency limit is the high-pass corner and the upper one the low-pass corner.
    hipass = cell->HasFmin() ? double(cell->GetFmin()) : 0.0;
    lopass = cell->HasFmax() ? double(cell->GetFmax()) : 0.0;
    range = cell->HasBandFmax() ? double(cell->GetBandFmax()) : 0.0;
    EnvFmax = cell->HasDemodFmax() ? double(cell->GetDemodFmax()) : 0.0;
    EnvFmin = cell->HasDemodFmin() ? double(cell->GetDemodFmin()) : 0.0;
    lines = cell->HasLines() ? cell->GetLines() : 0;
    detect = cell->HasDetectType() ? cell->GetDetectType() : 0;
    UnitDesc cellUnit;
    unit = cell->HasUnit() ? cell->GetUnit(cellUnit) : UnitDesc();
}
