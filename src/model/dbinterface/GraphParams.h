#pragma once

#include "model/GraphView.h"
#include "common/SDStructure.h"

#include <QString>

#include <cstdint>

// The members of one graph's stored parameters that the record buffers read
// and write; the page layouts that store them add the rest.

// One data cell of a graph.
class SVPXCRec : public ISDStructure
{
public:
    SVPXCRec() : ISDStructure(QStringLiteral("SVPXCRec")) { DeclareMembers(); }

    int32_t DataCellId = 0; // database id of the cell
    double ActiveRecZ = 0.0; // z-value of the record the graph showed last
    QString DCName;

protected:
    void DeclareMembers() override
    {
        AddInt(QStringLiteral("DataCellId"), DataCellId);
        AddDouble(QStringLiteral("ActiveRecZ"), ActiveRecZ);
        AddText(QStringLiteral("DCName"), DCName);
    }
};

// The stored parameters of one graph of a page: its cells in display order,
// the current cell (written by the buffers whenever it changes) and the view.
class GraphParams : public ISDStructure
{
public:
    GraphParams() : ISDStructure(QStringLiteral("GraphParams")) { DeclareMembers(); }

    ISDItemVect<SVPXCRec> Cells;
    int32_t ActiveCell = 0;
    GraphView ViewParams;

protected:
    void DeclareMembers() override
    {
        AddList(QStringLiteral("Cells"), Cells);
        AddInt(QStringLiteral("ActiveCell"), ActiveCell);
        AddRecord(QStringLiteral("ViewParams"), ViewParams);
    }
};
