#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the data-cell dialogs and of the records kept with readings. Each class is one language section with one member per key,
// named after the key; a member holds its English default until a language file
// is loaded over it. Texts with placeholders are formats for FormatPrintf.

// Section "CellDlg" (45 texts): the data-cell properties dialog, its route and online pages.
class strCellDlg : public CStrSection
{
public:
    strCellDlg();
    ~strCellDlg() override;

    QString CaptionFmt;
    QString CellName;
    QString CellNameEmpty;
    QString MeasCond;
    QString CellStates;
    QString Notes;
    QString SubtypeEnterName;
    QString SubtypeExists;
    QString SubtypeSaved;
    QString SubtypeSaveFailed;
    QString SubtypeDeleteFailed;
    QString SubtypeDeleteDeflt;
    QString SubtypeDeleteUsed;
    QString TransferToRoute;
    QString Interval;
    QString IntervalType;
    QString Interval_Day;
    QString Interval_Week;
    QString Interval_Month;
    QString RouteOn;
    QString RouteOff;
    QString LastMeasTime;
    QString NoMeas;
    QString ManualEntry;
    QString EnableInOnln;
    QString VariousVal;
    QString WarChangeSubTpMsg;
    QString InfDeleteSubtype;
    QString Loop_Txt;
    QString Loop_NotAssigned;
    QString Loop_Loop;
    QString Loop_Higher;
    QString Loop_Lower;
    QString Loop_OverLoad;
    QString Loop_ICP;
    QString Relay_Txt;
    QString Relay_Relay;
    QString Relay_NotAssigned;
    QString Relay_Value;
    QString Relay_Energized;
    QString Relay_Deenergized;
    QString Relay_LowerValue;
    QString Relay_ActDelay;
    QString Relay_DeActDelay;
    QString Relay_Latch;
};

// Section "strOrdaTexts" (6 texts): averaging choices of order analysis.
class strOrdaTexts : public CStrSection
{
public:
    strOrdaTexts();
    ~strOrdaTexts() override;

    QString OrderAverLin;
    QString OrderAverPH;
    QString OrderOr12110;
    QString OrderOr110;
    QString OrderOr1215;
    QString OrderOr15;
};

// Section "LimitsPack" (13 texts): limit-pack pages and limits editing.
class strLimitsPack : public CStrSection
{
public:
    strLimitsPack();
    ~strLimitsPack() override;

    QString LimitsPack;
    QString LimPckIsNotIdentic;
    QString AbsLimits;
    QString EditLimVal;
    QString AddLimitVal;
    QString IncludeToAll;
    QString UseLimitPack;
    QString SelectBand;
    QString Msg_LimMustBeSel;
    QString Msg_CpyLimPckHasBndLink;
    QString Msg_DeleteLimPck;
    QString Msg_NotFoundBands;
    QString Msg_NotSOrtLimits;
};

// Section "Bands" (21 texts): band pages and the band dialog; two defaults hold the "<LF>" escape, which loading turns into a line break.
class strBands : public CStrSection
{
public:
    strBands();
    ~strBands() override;

    QString Band;
    QString Bands;
    QString AddBand;
    QString EditBand;
    QString NewBand;
    QString NewBandName;
    QString ViewType_Basic;
    QString ViewType_WithLimits;
    QString Msg_BndUsedInLimPck;
    QString Msg_InfoBndUsedInLimPck;
    QString Msg_MinHighMax;
    QString Msg_MinEqlMax;
    QString Msg_MinLesZero;
    QString Msg_ChangeOrLocCpy;
    QString Msg_ChangeInherBand;
    QString Msg_MinMustBeEntered;
    QString Msg_MaxMustBeEntered;
    QString Msg_UnitMustbeSel;
    QString Msg_DetectMustBeSelect;
    QString Msg_NameMustBeEntered;
    QString Msg_CantDelBndIsUsed;
};

// Section "ConfirmVal" (5 texts): notes written when readings are confirmed or unconfirmed.
class strConfirmVal : public CStrSection
{
public:
    strConfirmVal();
    ~strConfirmVal() override;

    QString InfoCpt;
    QString NotesConfirmText;
    QString NotesUnconfirmText;
    QString DcNotesConfirmText;
    QString DcNotesUnconfirmText;
};

// Section "History" (7 texts): column titles of the data list.
class strHistory : public CStrSection
{
public:
    strHistory();
    ~strHistory() override;

    QString DateTime;
    QString Speed;
    QString Alert;
    QString Value;
    QString Unit;
    QString DeleteMsgCpt;
    QString DeleteMsgTxt;
};

// Section "RouteParamsDlg" (9 texts): options for sending a route.
class strRouteParamsDlg : public CStrSection
{
public:
    strRouteParamsDlg();
    ~strRouteParamsDlg() override;

    QString Title;
    QString ExpireBox;
    QString ExpireAll;
    QString ExpiredOnly;
    QString ReferBox;
    QString ReferNone;
    QString ReferLast;
    QString ReferVal;
    QString DontAskAgain;
};

// The program's sections, constructed during static initialisation.
extern strCellDlg g_strCellDlg;
extern strOrdaTexts g_strOrdaTexts;
extern strLimitsPack g_strLimitsPack;
extern strBands g_strBands;
extern strConfirmVal g_strConfirmVal;
extern strHistory g_strHistory;
extern strRouteParamsDlg g_strRouteParamsDlg;
