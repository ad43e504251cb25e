/*
 * Declares the texts of the tree item properties dialog as one class for each section, with a
 * public QString for each text and one global object for each class. The constructors connect the
 * members to their keys, so the dialog code only reads them.
 */
#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "TreeDlg": the tree item properties dialog.
class strTreeDlg : public CStrSection
{
public:
    strTreeDlg();
    QString Title, TreeName, TreeNameEmpty, TreeType, Machine, MeasPoint, Running, Speed, Notes, Bearings,
        RemoveBearings, ExistBearings, Bands, Marks, PointGroups, Added, DefName, MsgErrMachine, MsgErrMeasPt,
        MsgBearingsAlreadyExist, MsgUsrBearingsIsEmpty;
};

// Section "TreeSpeedDlg": the speed page.
class strTreeSpeedDlg : public CStrSection
{
public:
    strTreeSpeedDlg();
    // InvalidValue_Fmt also serves the labels page, so its placeholders can't change for the speed
    // page alone.
    QString Property, Value, Undefined, Speed_Value_Fmt, Speed_Factor, Tacho_Factor, InvalidValue_Fmt,
        SpeedInheritedFrom;
};

// Section "TreeGroupsDlg": the point groups page.
class strTreeGroupsDlg : public CStrSection
{
public:
    strTreeGroupsDlg();
    QString Name, Points, DeleteConfirmFmt;
};

// Section "TreeMarksDlg": the labels page.
class strTreeMarksDlg : public CStrSection
{
public:
    strTreeMarksDlg();
    // The unit texts are compared as well as shown, see TreeMarksModel::UnitOfText.
    QString Id, Name, Value, Unit, Group, Gear, General, Blades, New, Delete, CPM, CPS, RPM, HZ, MultipleSpeed,
        RemoveMark, RemoveMarks, MBWrongValue, MBError, MBMaxLength, AddLabel;
};

extern strTreeDlg g_strTreeDlg;
extern strTreeSpeedDlg g_strTreeSpeedDlg;
extern strTreeGroupsDlg g_strTreeGroupsDlg;
extern strTreeMarksDlg g_strTreeMarksDlg;
