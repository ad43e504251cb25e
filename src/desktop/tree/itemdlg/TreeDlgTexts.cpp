/*
 * Builds the four text sections of the tree item properties dialog. A table for each section ties
 * a text key to the QString member that carries it and to an English text, and the section's
 * constructor hands that table to AddTexts together with the object. The four global objects are
 * built once at program start, and dialog code such as TreeMarksModel then reads their members
 * directly. A new text needs both a member in the header and a row here.
 */
#include "tree/itemdlg/TreeDlgTexts.h"

namespace {

// The member pointer decides which QString a row belongs to, so the order of the rows is free, but
// a wrong pointer would still compile as all members have the same type. Placeholders are part of
// the contract with the callers: Added takes one number, while ExistBearings, MsgErrMachine,
// MsgErrMeasPt and MsgBearingsAlreadyExist take one string each.
const StrTextRow<strTreeDlg> kTreeDlgTexts[] = {
    {u"Title", &strTreeDlg::Title, u"Tree Item Properties"},
    {u"TreeName", &strTreeDlg::TreeName, u"Name"},
    {u"TreeNameEmpty", &strTreeDlg::TreeNameEmpty, u"Tree item must have a name!"},
    {u"TreeType", &strTreeDlg::TreeType, u"Type"},
    {u"Machine", &strTreeDlg::Machine, u"Machine"},
    {u"MeasPoint", &strTreeDlg::MeasPoint, u"Meas. Point"},
    {u"Running", &strTreeDlg::Running, u"Running"},
    {u"Speed", &strTreeDlg::Speed, u"Speed"},
    {u"Notes", &strTreeDlg::Notes, u"Notes"},
    {u"Bearings", &strTreeDlg::Bearings, u"Bearings"},
    {u"RemoveBearings", &strTreeDlg::RemoveBearings, u"Remove bearings?"},
    {u"ExistBearings", &strTreeDlg::ExistBearings, u"Bearing '%s' already exists"},
    {u"Bands", &strTreeDlg::Bands, u"Bands"},
    {u"Marks", &strTreeDlg::Marks, u"Labels"},
    {u"PointGroups", &strTreeDlg::PointGroups, u"Point Groups"},
    {u"Added", &strTreeDlg::Added, u"%d bearings was added."},
    {u"DefName", &strTreeDlg::DefName, u"---"},
    {u"MsgErrMachine", &strTreeDlg::MsgErrMachine,
     u"The Machine was already defined : %s\n\nOnly one machine label and one point label are enabled in one tree "
     u"branch."},
    {u"MsgErrMeasPt", &strTreeDlg::MsgErrMeasPt,
     u"The Point was already defined : %s\n\nOnly one machine label and one point label are enabled in one tree "
     u"branch."},
    {u"MsgBearingsAlreadyExist", &strTreeDlg::MsgBearingsAlreadyExist,
     u"Following bearings already exist in list: \n\n%s"},
    {u"MsgUsrBearingsIsEmpty", &strTreeDlg::MsgUsrBearingsIsEmpty,
     u"Bearings library is empty. Go to main menu Tools/Bearings and add some bearings."},
};

// InvalidValue_Fmt takes the refused text first and the property name second, and the labels page
// uses it too: typing abc as a mark's value gives "Not a valid value 'abc' in property 'Value'."
const StrTextRow<strTreeSpeedDlg> kSpeedTexts[] = {
    {u"Property", &strTreeSpeedDlg::Property, u"Property"},
    {u"Value", &strTreeSpeedDlg::Value, u"Value"},
    {u"Undefined", &strTreeSpeedDlg::Undefined, u"< None >"},
    {u"Speed_Value_Fmt", &strTreeSpeedDlg::Speed_Value_Fmt, u"Default Speed [%s]"},
    {u"Speed_Factor", &strTreeSpeedDlg::Speed_Factor, u"Gear Ratio"},
    {u"Tacho_Factor", &strTreeSpeedDlg::Tacho_Factor, u"Tacho Factor"},
    {u"InvalidValue_Fmt", &strTreeSpeedDlg::InvalidValue_Fmt, u"Not a valid value '%s' in property '%s'."},
    {u"SpeedInheritedFrom", &strTreeSpeedDlg::SpeedInheritedFrom, u"Speed Inherited From: "},
};

const StrTextRow<strTreeGroupsDlg> kGroupsTexts[] = {
    {u"Name", &strTreeGroupsDlg::Name, u"Name"},
    {u"Points", &strTreeGroupsDlg::Points, u"Points"},
    {u"DeleteConfirmFmt", &strTreeGroupsDlg::DeleteConfirmFmt, u"Do you really want to delete group '%s'?"},
};

// CPM, CPS, RPM, HZ and MultipleSpeed are more than captions: TreeMarksModel::UnitOfText finds the
// unit by comparing with them. The five must differ from each other in every language, or picking
// one unit would store another.
const StrTextRow<strTreeMarksDlg> kMarksTexts[] = {
    {u"Id", &strTreeMarksDlg::Id, u"Id"},
    {u"Name", &strTreeMarksDlg::Name, u"Name"},
    {u"Value", &strTreeMarksDlg::Value, u"Value"},
    {u"Unit", &strTreeMarksDlg::Unit, u"Unit"},
    {u"Group", &strTreeMarksDlg::Group, u"Labels Group:"},
    {u"Gear", &strTreeMarksDlg::Gear, u"Gear"},
    {u"General", &strTreeMarksDlg::General, u"General"},
    {u"Blades", &strTreeMarksDlg::Blades, u"Blades"},
    {u"New", &strTreeMarksDlg::New, u"New"},
    {u"Delete", &strTreeMarksDlg::Delete, u"Delete"},
    {u"CPM", &strTreeMarksDlg::CPM, u"CPM"},
    {u"CPS", &strTreeMarksDlg::CPS, u"CPS"},
    {u"RPM", &strTreeMarksDlg::RPM, u"RPM"},
    {u"HZ", &strTreeMarksDlg::HZ, u"Hz"},
    {u"MultipleSpeed", &strTreeMarksDlg::MultipleSpeed, u"Orders"},
    {u"RemoveMark", &strTreeMarksDlg::RemoveMark, u"Remove label?"},
    {u"RemoveMarks", &strTreeMarksDlg::RemoveMarks, u"Remove label?"},
    {u"MBWrongValue", &strTreeMarksDlg::MBWrongValue, u"Wrong value"},
    {u"MBError", &strTreeMarksDlg::MBError, u"Error"},
    {u"MBMaxLength", &strTreeMarksDlg::MBMaxLength, u"Max Length 128"},
    {u"AddLabel", &strTreeMarksDlg::AddLabel, u"Add Label"},
};

} // namespace

// These stand below the tables on purpose: objects of one source file are initialized from top to
// bottom, so the tables are ready when the constructors read them. Static objects of other source
// files have no such order and must not read these texts while they are being constructed.
strTreeDlg g_strTreeDlg;
strTreeSpeedDlg g_strTreeSpeedDlg;
strTreeGroupsDlg g_strTreeGroupsDlg;
strTreeMarksDlg g_strTreeMarksDlg;

strTreeDlg::strTreeDlg() : CStrSection(QStringLiteral("TreeDlg")) { AddTexts(this, kTreeDlgTexts); }
strTreeSpeedDlg::strTreeSpeedDlg() : CStrSection(QStringLiteral("TreeSpeedDlg")) { AddTexts(this, kSpeedTexts); }
strTreeGroupsDlg::strTreeGroupsDlg() : CStrSection(QStringLiteral("TreeGroupsDlg")) { AddTexts(this, kGroupsTexts); }
strTreeMarksDlg::strTreeMarksDlg() : CStrSection(QStringLiteral("TreeMarksDlg")) { AddTexts(this, kMarksTexts); }
