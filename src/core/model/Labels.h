#pragma once

#include "common/SDStructure.h"
#include "common/Units.h"

#include <QString>

#include <cstdint>

// User labels on the graphs of a data cell (Tbl_Cell.Labels) or of one stored
// dynamic record (the Labels column of its record table). Member names, order
// and defaults are the stored form and must not change.

// One user label. x values are in the frequency axis mode axeXUnit (or in
// _unitX on graphs whose x axis is not a frequency axis), y values in unitY.
class Label final : public ISDStructure
{
public:
    Label();

    // True when the label is shown on graphs of kind graphKind: a graphType
    // of 0 or less puts it on every graph of the cell.
    bool BelongsToGraph(int32_t graphKind) const { return graphType <= 0 || graphType == graphKind; }

    QString guid;
    int32_t graphType;   // graph kind; 0 or less: every graph of the cell
    int32_t isBranch;    // 1: belongs to a branch rather than a data cell
    int32_t itemId;      // database ID of the tree item
    int32_t recordId;    // stored record; -1: none
    int32_t type;
    int32_t displayPart; // which parts of the label are shown
    QString text;
    double text_posX;
    double text_posY;
    double link_posX;    // the graph point the label points to
    double link_posY;
    int32_t axeXUnit;    // 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders
    UnitDesc _unitX;
    UnitDesc unitY;
    double value;        // value shown by the label

protected:
    void DeclareMembers() override;
};

// The labels of one data cell or stored record.
class Labels final : public ISDStructure
{
public:
    Labels();

    ISDItemVect<Label> vLabels;

protected:
    void DeclareMembers() override;
};
