#pragma once

#include "model/GraphView.h"
#include "common/SDStructure.h"
#include "common/Units.h"

#include <QString>

#include <cstdint>

class CDataCell;

// The stored parameters of one graph of a page. They are the text of a graph
// item in a stored page, read by other installations: element names, order
// and defaults must stay as they are.

// One data cell of a graph.
class SVPXCRec : public ISDStructure
{
public:
    SVPXCRec() : ISDStructure(QStringLiteral("SVPXCRec")) { DeclareMembers(); }

    int32_t DataCellId = 0; // database id of the cell; 0 when a template entry matched none
    double ActiveRecZ = 0.0; // z-value of the record the graph showed last
    QString DCName;          // the cell's name when the graph was made

protected:
    void DeclareMembers() override
    {
        AddInt(QStringLiteral("DataCellId"), DataCellId);
        AddDouble(QStringLiteral("ActiveRecZ"), ActiveRecZ);
        AddText(QStringLiteral("DCName"), DCName);
    }
};

// Parameters of one graph window: its cells in display order, the current
// cell (written by the buffers whenever it changes), the measurement
// parameters of the first cell and the view. A graph of several cells keeps
// the defaults of everything but Cells and ViewParams.ViewType.
class GraphParams : public ISDStructure
{
public:
    static constexpr int32_t kNoKind = 300;

    GraphParams() : ISDStructure(QStringLiteral("GraphParams")) { DeclareMembers(); }

    // Appends an entry for cell (its id and name); nothing for null.
    void AddCell(const CDataCell* cell);
    // Fills every member from one cell: kind, parameters (0 where the kind has
    // none), unit and a copy of the cell's saved view.
    void FillFromCell(const CDataCell* cell);
    // The data-length float kept as its bit pattern.
    float GetDataLength() const;
    void SetDataLength(float seconds);

    int32_t ActiveCell = 0;
    ISDItemVect<SVPXCRec> Cells;
    int32_t dataType = kNoKind; // kind id 1..20; 300 is no kind
    int32_t dataLen = 0;        // bit pattern of the data-length float (s)
    double hipass = 0.0;        // Hz; the no-value marker by default
    double lopass = 0.0;
    double EnvFmax = 0.0;
    double EnvFmin = 0.0;
    int32_t lines = 0;
    int32_t detect = 0;
    double range = 0.0;
    UnitDesc unit;
    GraphView ViewParams;

protected:
    void DeclareMembers() override;
};
