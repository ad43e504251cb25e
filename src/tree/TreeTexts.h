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

// The program's sections "TreePopup" and "TreeAdditInfo", constructed during
// static initialisation; the language manager finds them by name.
extern strTreePopup g_strTreePopup;
extern strAdditionalInfo g_strAdditionalInfo;
