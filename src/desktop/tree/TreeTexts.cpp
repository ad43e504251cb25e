/*
 * Holds the built-in texts of three text sections and the one global object of each. Every table
 * row joins a key, the member that carries the text and its default wording, and each constructor
 * names its section to CStrSection and then hands its table to AddTexts. The rest of the program
 * reads the members of the globals. A new text therefore needs a member in the class and a row
 * here.
 */
#include "tree/TreeTexts.h"

namespace {

// Each key is spelled like its member, here and in the tables below. The row type is tied to the
// section's class, so a member of another section does not compile. The three Tab texts carry
// their own leading blank and dash, so code that puts one behind a title needs no separator.
const StrTextRow<strTreePopup> kPopupTexts[] = {
    {u"View", &strTreePopup::View, u"View"},
    {u"Delete", &strTreePopup::Delete, u"Delete"},
    {u"AddTreeItem", &strTreePopup::AddTreeItem, u"Add Item"},
    {u"AddDataCell", &strTreePopup::AddDataCell, u"Add Data Cell"},
    {u"Properties", &strTreePopup::Properties, u"Properties"},
    {u"EditData", &strTreePopup::EditData, u"Edit Data"},
    {u"GenerateTabs", &strTreePopup::GenerateTabs, u"Item Summary"},
    {u"Select", &strTreePopup::Select, u"Select"},
    {u"TabAcc", &strTreePopup::TabAcc, u" - ACC"},
    {u"TabVel", &strTreePopup::TabVel, u" - VEL"},
    {u"TabDisp", &strTreePopup::TabDisp, u" - DISP"},
    {u"MultiGraph", &strTreePopup::MultiGraph, u"Create Multigraph"},
    {u"ForceEval", &strTreePopup::ForceEval, u"Force Evaluation"},
    {u"ChangeInstrument", &strTreePopup::ChangeInstrument, u"Change Instrument"},
    {u"CreatePointGroup", &strTreePopup::CreatePointGroup, u"Create Group of Points"},
    {u"GroupAlreadyExFmt", &strTreePopup::GroupAlreadyExFmt, u"Group of Points '%s' exists already!"},
    {u"PointGroup", &strTreePopup::PointGroup, u"Group of Points"},
};

// Apart from the first, these are marks of one or two characters. No two are alike, so a new one
// needs a sign that is still free, or rows showing it become ambiguous.
const StrTextRow<strAdditionalInfo> kAdditInfoTexts[] = {
    {u"Filtered", &strAdditionalInfo::Filtered, u"Filtered"},
    {u"SelectMasterItem", &strAdditionalInfo::SelectMasterItem, u"F"},
    {u"ShortMachine", &strAdditionalInfo::ShortMachine, u"M"},
    {u"ShortPoint1D", &strAdditionalInfo::ShortPoint1D, u"1D"},
    {u"ShortPoint2D", &strAdditionalInfo::ShortPoint2D, u"2D"},
    {u"ShortPoint3D", &strAdditionalInfo::ShortPoint3D, u"3D"},
    {u"ShortGeneral", &strAdditionalInfo::ShortGeneral, u"G"},
    {u"BearingsDefined", &strAdditionalInfo::BearingsDefined, u"B"},
    {u"SpeedDefined", &strAdditionalInfo::SpeedDefined, u"S"},
    {u"Confirmation", &strAdditionalInfo::Confirmation, u"C"},
    {u"TransfToRoute", &strAdditionalInfo::TransfToRoute, u"R"},
    {u"OnlineInstrDef", &strAdditionalInfo::OnlineInstrDef, u"O"},
    {u"OnlineDisable", &strAdditionalInfo::OnlineDisable, u"#"},
};

// Texts with %s or %d are format strings: their placeholders must agree in number, order and type
// with the arguments of the code that fills them. In the "of" messages the first %d is the number
// done and the second the total, so 3 and 5 give "3 of 5 items were copied".
const StrTextRow<strTreeCopy> kTreeCopyTexts[] = {
    {u"CopyTree", &strTreeCopy::CopyTree, u"Copy Tree"},
    {u"Name", &strTreeCopy::Name, u"Name"},
    {u"CopyWithData", &strTreeCopy::CopyWithData, u"Copy With Readings"},
    {u"LimGrpStateErrTxt", &strTreeCopy::LimGrpStateErrTxt,
     u"Limit group(s): \n%s \nincludes reference on satus(es), that is defined outside the copied part of tree. "
     u"Limit group(s) therefore not contain references to state(s)."},
    {u"LimGrpStateErrCpt", &strTreeCopy::LimGrpStateErrCpt, u"Warning"},
    {u"LimGrpStateBranch", &strTreeCopy::LimGrpStateBranch, u"Status"},
    {u"CopyMove_cpt", &strTreeCopy::CopyMove_cpt, u"Copy / Move Tree Item(s)"},
    {u"Paste_cpt", &strTreeCopy::Paste_cpt, u"Paste Tree Item(s)"},
    {u"CopyMove_action", &strTreeCopy::CopyMove_action, u"Action"},
    {u"CopyMove_copy", &strTreeCopy::CopyMove_copy, u"Copy"},
    {u"CopyMove_move", &strTreeCopy::CopyMove_move, u"Move"},
    {u"CopyMove_paste", &strTreeCopy::CopyMove_paste, u"Paste"},
    {u"CopyMove_with_data", &strTreeCopy::CopyMove_with_data, u"With Readings"},
    {u"CopyMove_itemName", &strTreeCopy::CopyMove_itemName, u"New Name"},
    {u"Msg_cmdUnaval", &strTreeCopy::Msg_cmdUnaval, u"Command unavailable"},
    {u"Msg_copiedOfFmt", &strTreeCopy::Msg_copiedOfFmt,
     u"%d of %d items were copied; the database did not store the others."},
    {u"Msg_movedOfFmt", &strTreeCopy::Msg_movedOfFmt,
     u"%d of %d items were moved; the others stay where they were."},
    {u"Msg_deletedOfFmt", &strTreeCopy::Msg_deletedOfFmt,
     u"%d of %d items were deleted; the database kept the others."},
    {u"Msg_savedOfFmt", &strTreeCopy::Msg_savedOfFmt,
     u"%d of %d items were saved; the database did not store the others."},
};

} // namespace

// Built during static initialization, after the tables because those stand above them in the same
// file. Static objects of other source files must not read these texts in their constructors,
// since the order between files is not fixed.
strTreePopup g_strTreePopup;
strTreeCopy g_strTreeCopy;
strAdditionalInfo g_strAdditionalInfo;

strTreePopup::strTreePopup() : CStrSection(QStringLiteral("TreePopup"))
{
    AddTexts(this, kPopupTexts);
}

// The section name is not the class name here; code that looks up the section has to use
// "TreeAdditInfo".
strAdditionalInfo::strAdditionalInfo() : CStrSection(QStringLiteral("TreeAdditInfo"))
{
    AddTexts(this, kAdditInfoTexts);
}

strTreeCopy::strTreeCopy() : CStrSection(QStringLiteral("TreeCopy"))
{
    AddTexts(this, kTreeCopyTexts);
}
