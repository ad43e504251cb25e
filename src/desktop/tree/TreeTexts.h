#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the plant tree's context menu and of the item-summary pages.
class strTreePopup : public CStrSection
{
public:
    strTreePopup();

    QString View;
    QString Delete;
    QString AddTreeItem;
    QString AddDataCell;
    QString Properties;
    QString EditData;
    QString GenerateTabs;
    QString Select;
    QString TabAcc;
    QString TabVel;
    QString TabDisp;
    QString MultiGraph;
    QString ForceEval;
    QString ChangeInstrument;
    QString CreatePointGroup;
    QString GroupAlreadyExFmt;
    QString PointGroup;
};

// The short markers of a tree row's additional-information suffix.
class strAdditionalInfo : public CStrSection
{
public:
    strAdditionalInfo();

    QString Filtered;
    QString SelectMasterItem;
    QString ShortMachine;
    QString ShortPoint1D;
    QString ShortPoint2D;
    QString ShortPoint3D;
    QString ShortGeneral;
    QString BearingsDefined;
    QString SpeedDefined;
    QString Confirmation;
    QString TransfToRoute;
    QString OnlineInstrDef;
    QString OnlineDisable;
};

// Texts of the copy and move of tree items.
class strTreeCopy : public CStrSection
{
public:
    strTreeCopy();

    QString CopyTree;
    QString Name;
    QString CopyWithData;
    QString LimGrpStateErrTxt;
    QString LimGrpStateErrCpt;
    QString LimGrpStateBranch;
    QString CopyMove_cpt;
    QString Paste_cpt;
    QString CopyMove_action;
    QString CopyMove_copy;
    QString CopyMove_move;
    QString CopyMove_paste;
    QString CopyMove_with_data;
    QString CopyMove_itemName;
    QString Msg_cmdUnaval;
    // How far an operation on several items got when the database refused
    // one: done, then of how many.
    QString Msg_copiedOfFmt;
    QString Msg_movedOfFmt;
    QString Msg_deletedOfFmt;
    QString Msg_savedOfFmt;
};

// The program's sections "TreePopup", "TreeAdditInfo" and "TreeCopy", constructed during
// static initialisation; the language manager finds them by name.
extern strTreePopup g_strTreePopup;
extern strAdditionalInfo g_strAdditionalInfo;
extern strTreeCopy g_strTreeCopy;
