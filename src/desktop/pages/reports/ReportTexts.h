#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the reports.
class strHTML_Protocol : public CStrSection
{
public:
    strHTML_Protocol();

    QString TreeName;
    QString Report_Structure;
    QString Report_Alarm;
    QString Alarm_NoPoint;
    QString Alarm_DataCellName;
    QString Alarm_DataCellType;
    QString Alarm_Unit;
    QString Alarm_LastValTime;
    QString Alarm_LastValue;
    QString Alarm_PrevValue;
    QString Alarm_RefValue;
    QString Alarm_PctLastRef;
    QString Alarm_PctLastPrev;
    QString Report_Basic;
    QString Basic_Date;
    QString Basic_Value;
    QString Basic_Alarm;
    QString InfoMsg_NoAlarmFound;
    QString InfoMsg_NoRecordFound;
};

// Texts of the time-span dialog of the basic report.
class strTimeSelectDlg : public CStrSection
{
public:
    strTimeSelectDlg();

    QString Title;
    QString FromTo;
    QString From;
    QString To;
    QString LastRecord;
    QString LastDays;
    QString LastDaysIntervalFmt; // three %d: lowest, highest, the value set
};

extern strHTML_Protocol g_strHTML_Protocol;
extern strTimeSelectDlg g_strTimeSelectDlg;
