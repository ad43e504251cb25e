/*
 * Holds the wording of the reports and of the time selection dialog in two global objects. Each
 * table row ties a key to a member and its English text, and the constructors hand the rows to
 * AddTexts under their section's name.
 */
#include "pages/reports/ReportTexts.h"

namespace {

// A new text needs a member in the struct and a row here; a member without a row is not passed to
// AddTexts.
const StrTextRow<strHTML_Protocol> kReportTexts[] = {
    {u"TreeName", &strHTML_Protocol::TreeName, u"Tree:"},
    {u"Report_Structure", &strHTML_Protocol::Report_Structure, u"Structure Report"},
    {u"Report_Alarm", &strHTML_Protocol::Report_Alarm, u"Alarm Report"},
    {u"Alarm_NoPoint", &strHTML_Protocol::Alarm_NoPoint, u"Without point"},
    {u"Alarm_DataCellName", &strHTML_Protocol::Alarm_DataCellName, u"Name"},
    {u"Alarm_DataCellType", &strHTML_Protocol::Alarm_DataCellType, u"Type"},
    {u"Alarm_Unit", &strHTML_Protocol::Alarm_Unit, u"Unit"},
    {u"Alarm_LastValTime", &strHTML_Protocol::Alarm_LastValTime, u"Date"},
    {u"Alarm_LastValue", &strHTML_Protocol::Alarm_LastValue, u"Last"},
    {u"Alarm_PrevValue", &strHTML_Protocol::Alarm_PrevValue, u"Prev"},
    {u"Alarm_RefValue", &strHTML_Protocol::Alarm_RefValue, u"Ref"},
    {u"Alarm_PctLastRef", &strHTML_Protocol::Alarm_PctLastRef, u"% Last/Ref"},
    {u"Alarm_PctLastPrev", &strHTML_Protocol::Alarm_PctLastPrev, u"% Last/Prev"},
    {u"Report_Basic", &strHTML_Protocol::Report_Basic, u"Basic Report"},
    {u"Basic_Date", &strHTML_Protocol::Basic_Date, u"Date"},
    {u"Basic_Value", &strHTML_Protocol::Basic_Value, u"Value"},
    {u"Basic_Alarm", &strHTML_Protocol::Basic_Alarm, u"Alarm"},
    {u"InfoMsg_NoAlarmFound", &strHTML_Protocol::InfoMsg_NoAlarmFound, u"No Alarm found"},
    {u"InfoMsg_NoRecordFound", &strHTML_Protocol::InfoMsg_NoRecordFound, u"No Reading found"},
};

// The three %d of the interval message stand for the lower limit, the upper limit and the value
// set, in this order: 1, 31 and 31 give "<1 - 31>, set to :31".
const StrTextRow<strTimeSelectDlg> kTimeSelectTexts[] = {
    {u"Title", &strTimeSelectDlg::Title, u"Time Selection"},
    {u"FromTo", &strTimeSelectDlg::FromTo, u"From-To"},
    {u"From", &strTimeSelectDlg::From, u"From"},
    {u"To", &strTimeSelectDlg::To, u"To"},
    {u"LastRecord", &strTimeSelectDlg::LastRecord, u"Last Record"},
    {u"LastDays", &strTimeSelectDlg::LastDays, u"Last Days"},
    {u"LastDaysIntervalFmt", &strTimeSelectDlg::LastDaysIntervalFmt,
     u"Valid interval of Last Days is <%d - %d>, set to :%d"},
};

} // namespace

// Defined below the tables, since objects of one source file are initialised from top to bottom
// and the constructors read the rows. Static objects elsewhere cannot count on these being ready.
strHTML_Protocol g_strHTML_Protocol;
strTimeSelectDlg g_strTimeSelectDlg;

// The base class gets the section name before the body adds the rows; passing this lets the member
// pointers reach this object's fields.
strHTML_Protocol::strHTML_Protocol() : CStrSection(QStringLiteral("HTML_Protocol")) { AddTexts(this, kReportTexts); }

strTimeSelectDlg::strTimeSelectDlg() : CStrSection(QStringLiteral("TimeSelectDlg")) { AddTexts(this, kTimeSelectTexts); }
