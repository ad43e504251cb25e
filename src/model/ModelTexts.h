#pragma once

#include "settings/StrManager.h"

#include <QString>

// Language sections of the plant model. Members are named after their keys and
// hold the English default until a language file replaces them. Texts with "%s"
// are filled with FormatPrintf.

// Section "ConfirmVal": notes written when alarms are confirmed.
class strConfirmVal : public CStrSection
{
public:
    strConfirmVal();

    QString NotesConfirmText;     // %s: date of the confirmed time
    QString NotesUnconfirmText;
    QString DcNotesConfirmText;   // %s: date, %s: cell name
    QString DcNotesUnconfirmText; // %s: cell name
};

// Section "Common": the texts of that section the plant model shows.
class strCommon : public CStrSection
{
public:
    strCommon();

    QString ConfirmUndo;
};

// Section "IconsDlg": shown names of the branch types 1 to 5.
class strIconsDld : public CStrSection
{
public:
    strIconsDld();

    QString Type_None;
    QString Type_Machine;
    QString Type_MP_1D;
    QString Type_MP_2D;
    QString Type_MP_3D;
};

// The program's sections, constructed during static initialisation.
extern strConfirmVal g_strConfirmVal;
extern strCommon g_strCommon;
extern strIconsDld g_strIconsDld;
