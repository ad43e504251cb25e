/*
 * Declares the stored form of a user label and of the list that holds a cell's or record's labels.
 */
#include "model/Labels.h"

Label::Label() : ISDStructure(QStringLiteral("Label"))
{
    DeclareMembers();
}

void Label::DeclareMembers()
{
    AddText("guid", guid);
    AddInt("graphType", graphType, 0);
    AddInt("isBranch", isBranch, 0);
    // Both IDs start at -1, so a new label refers to no tree item and no record until they are
    // filled in.
    AddInt("itemId", itemId, -1);
    AddInt("recordId", recordId, -1);
    AddInt("type", type, 0);
    AddInt("displayPart", displayPart, 0);
    AddText("text", text);
    AddDouble("text_posX", text_posX, 0.0);
    AddDouble("text_posY", text_posY, 0.0);
    AddDouble("link_posX", link_posX, 0.0);
    AddDouble("link_posY", link_posY, 0.0);
    AddInt("axeXUnit", axeXUnit, 0);
    // The leading underscore is part of the stored name.
    AddBlob("_unitX", _unitX, UnitDesc());
    AddBlob("unitY", unitY, UnitDesc());
    AddDouble("value", value, 0.0);
}

Labels::Labels() : ISDStructure(QStringLiteral("Labels"))
{
    DeclareMembers();
}

void Labels::DeclareMembers()
{
    AddList("vLabels", vLabels);
}
