/*
 * Supplies the English default texts for seven language sections around data cells: the cell
 * dialog, order settings, limits, bands, value confirmation, history and route parameters. The
 * rows of a constexpr table link key, member and default text; the matching constructor passes its
 * section name to CStrSection and its table to AddTexts. As the section objects are globals, their
 * defaults are in place before main starts. Formats with %s, line-break marks and trailing spaces
 * are part of the texts, so callers and translations depend on them as well as on the words.
 */
#include "settings/StrCellDlg.h"

// The constructors of these globals use tables that stand further down, which is sound only while
// the tables stay constexpr and so are ready before any global constructor runs. Other files'
// globals may be constructed earlier than these, so they must not read the texts in their own
// constructors.
strCellDlg g_strCellDlg;
strOrdaTexts g_strOrdaTexts;
strLimitsPack g_strLimitsPack;
strBands g_strBands;
strConfirmVal g_strConfirmVal;
strHistory g_strHistory;
strRouteParamsDlg g_strRouteParamsDlg;

namespace {

// CaptionFmt and InfDeleteSubtype each take one %s; "Speed" makes the caption "Speed Data Cell",
// and the second puts its argument in quotation marks that are already in the text.
// SubtypeDeleteUsed holds a real line break and ends in a colon, ready for a list of cells.
// Loop_Loop and Relay_Relay end in a space so that a name can follow directly. Loop_NotAssigned
// and Relay_NotAssigned have equal defaults but are translated separately.
constexpr StrTextRow<strCellDlg> kCellDlgTexts[] = {
    {u"CaptionFmt", &strCellDlg::CaptionFmt, u"%s Data Cell"},
    {u"CellName", &strCellDlg::CellName, u"Name"},
    {u"CellNameEmpty", &strCellDlg::CellNameEmpty, u"Cell must have a name!"},
    {u"MeasCond", &strCellDlg::MeasCond, u"Properties"},
    {u"CellStates", &strCellDlg::CellStates, u"States"},
    {u"Notes", &strCellDlg::Notes, u"Notes"},
    {u"SubtypeEnterName", &strCellDlg::SubtypeEnterName, u"Enter name of reading template"},
    {u"SubtypeExists", &strCellDlg::SubtypeExists, u"Reading template with such name exists! Enter new name."},
    {u"SubtypeSaved", &strCellDlg::SubtypeSaved, u"Reading template saved"},
    {u"SubtypeSaveFailed", &strCellDlg::SubtypeSaveFailed, u"Failed to save reading template"},
    {u"SubtypeDeleteFailed", &strCellDlg::SubtypeDeleteFailed, u"Failed to delete reading template"},
    {u"SubtypeDeleteDeflt", &strCellDlg::SubtypeDeleteDeflt, u"You can not delete the default reading template"},
    {u"SubtypeDeleteUsed", &strCellDlg::SubtypeDeleteUsed, u"You can delete only unused reading template. \nTemplate is used in following data cells:"},
    {u"TransferToRoute", &strCellDlg::TransferToRoute, u"Transfer to route"},
    {u"Interval", &strCellDlg::Interval, u"Interval"},
    {u"IntervalType", &strCellDlg::IntervalType, u"Interval Type"},
    {u"Interval_Day", &strCellDlg::Interval_Day, u"Day"},
    {u"Interval_Week", &strCellDlg::Interval_Week, u"Week"},
    {u"Interval_Month", &strCellDlg::Interval_Month, u"Month"},
    {u"RouteOn", &strCellDlg::RouteOn, u"On"},
    {u"RouteOff", &strCellDlg::RouteOff, u"Off"},
    {u"LastMeasTime", &strCellDlg::LastMeasTime, u"Last Reading Time"},
    {u"NoMeas", &strCellDlg::NoMeas, u"No reading"},
    {u"ManualEntry", &strCellDlg::ManualEntry, u"Manual Entry"},
    {u"EnableInOnln", &strCellDlg::EnableInOnln, u"Enable transfer to online"},
    {u"VariousVal", &strCellDlg::VariousVal, u"< Various >"},
    {u"WarChangeSubTpMsg", &strCellDlg::WarChangeSubTpMsg, u"Rewrite current settings?"},
    {u"InfDeleteSubtype", &strCellDlg::InfDeleteSubtype, u"Do you really want to delete \"%s\" reading template?"},
    {u"Loop_Txt", &strCellDlg::Loop_Txt, u"Curent Loop"},
    {u"Loop_NotAssigned", &strCellDlg::Loop_NotAssigned, u"Not Assigned"},
    {u"Loop_Loop", &strCellDlg::Loop_Loop, u"Loop : "},
    {u"Loop_Higher", &strCellDlg::Loop_Higher, u"Higher Value"},
    {u"Loop_Lower", &strCellDlg::Loop_Lower, u"Lower Value"},
    {u"Loop_OverLoad", &strCellDlg::Loop_OverLoad, u"Signal Overload"},
    {u"Loop_ICP", &strCellDlg::Loop_ICP, u"ICP Error"},
    {u"Relay_Txt", &strCellDlg::Relay_Txt, u"Relay"},
    {u"Relay_Relay", &strCellDlg::Relay_Relay, u"Relay : "},
    {u"Relay_NotAssigned", &strCellDlg::Relay_NotAssigned, u"Not Assigned"},
    {u"Relay_Value", &strCellDlg::Relay_Value, u"Activation Value"},
    {u"Relay_Energized", &strCellDlg::Relay_Energized, u"Energized"},
    {u"Relay_Deenergized", &strCellDlg::Relay_Deenergized, u"Deenergized"},
    {u"Relay_LowerValue", &strCellDlg::Relay_LowerValue, u"Lower than value"},
    {u"Relay_ActDelay", &strCellDlg::Relay_ActDelay, u"Activation delay"},
    {u"Relay_DeActDelay", &strCellDlg::Relay_DeActDelay, u"Deactivation delay"},
    {u"Relay_Latch", &strCellDlg::Relay_Latch, u"Latch"},
};

// The digits in the OrderOr keys are the text with its signs left out: OrderOr12110 is "1/2 1-10"
// and OrderOr110 is "1-10", so the leading "12" stands for the half and not for twelve. OrderAver
// keys name the averaging choices instead.
constexpr StrTextRow<strOrdaTexts> kOrdaTextsTexts[] = {
    {u"OrderAverLin", &strOrdaTexts::OrderAverLin, u"Linear"},
    {u"OrderAverPH", &strOrdaTexts::OrderAverPH, u"Peak hold"},
    {u"OrderOr12110", &strOrdaTexts::OrderOr12110, u"1/2 1-10"},
    {u"OrderOr110", &strOrdaTexts::OrderOr110, u"1-10"},
    {u"OrderOr1215", &strOrdaTexts::OrderOr1215, u"1/2 1-5"},
    {u"OrderOr15", &strOrdaTexts::OrderOr15, u"1-5"},
};

// The text of a key may differ from what its name suggests: IncludeToAll reads "New Limits".
// Msg_NotSOrtLimits words a strict order, so between neighbours 2 and 9 a value of 5 fits but 2 or
// 9 does not; a translation should not soften this to "at least" or "at most".
constexpr StrTextRow<strLimitsPack> kLimitsPackTexts[] = {
    {u"LimitsPack", &strLimitsPack::LimitsPack, u"Limits Pack"},
    {u"LimPckIsNotIdentic", &strLimitsPack::LimPckIsNotIdentic, u"Limits are not identical in all edited Data Cells. Enter new Limits."},
    {u"AbsLimits", &strLimitsPack::AbsLimits, u"Abs. Alert Limits"},
    {u"EditLimVal", &strLimitsPack::EditLimVal, u"Edit limit value"},
    {u"AddLimitVal", &strLimitsPack::AddLimitVal, u"Add limit value"},
    {u"IncludeToAll", &strLimitsPack::IncludeToAll, u"New Limits"},
    {u"UseLimitPack", &strLimitsPack::UseLimitPack, u"Use limits"},
    {u"SelectBand", &strLimitsPack::SelectBand, u"Select Band"},
    {u"Msg_LimMustBeSel", &strLimitsPack::Msg_LimMustBeSel, u"Some limit must be select"},
    {u"Msg_CpyLimPckHasBndLink", &strLimitsPack::Msg_CpyLimPckHasBndLink, u"Copied Limits Pack has a link to non copied band. You can create local copy. If no, Limits Pack can't be copied."},
    {u"Msg_DeleteLimPck", &strLimitsPack::Msg_DeleteLimPck, u"Do yout really want to delete Limits?"},
    {u"Msg_NotFoundBands", &strLimitsPack::Msg_NotFoundBands, u"For this Data Cell there are no defined bands. Befor create Limits, must create at least one band."},
    {u"Msg_NotSOrtLimits", &strLimitsPack::Msg_NotSOrtLimits, u"Limit value must be greater than previous and less than following value."},
};

// "<LF>" is four ordinary characters here, not the newline escape used in the cell dialog's table,
// so the text has to have the marks replaced before they show as line breaks. The two at the end
// of Msg_CantDelBndIsUsed leave an empty line before a list of bands. Msg_ChangeOrLocCpy takes the
// origin as its %s and names the buttons: Yes changes the original band, No makes a local copy,
// and the question must be asked with that meaning. A range of 10 to 5 is a case for
// Msg_MinHighMax, 5 to 5 for Msg_MinEqlMax.
constexpr StrTextRow<strBands> kBandsTexts[] = {
    {u"Band", &strBands::Band, u"Band"},
    {u"Bands", &strBands::Bands, u"Bands"},
    {u"AddBand", &strBands::AddBand, u"Add Band"},
    {u"EditBand", &strBands::EditBand, u"Edit Band"},
    {u"NewBand", &strBands::NewBand, u"New Band"},
    {u"NewBandName", &strBands::NewBandName, u"Name of New Band"},
    {u"ViewType_Basic", &strBands::ViewType_Basic, u"Basic"},
    {u"ViewType_WithLimits", &strBands::ViewType_WithLimits, u"With Limits"},
    {u"Msg_BndUsedInLimPck", &strBands::Msg_BndUsedInLimPck, u"This band is used in Limits Pack. Do you uncheck this band?"},
    {u"Msg_InfoBndUsedInLimPck", &strBands::Msg_InfoBndUsedInLimPck, u"Can't uncheck this band because is used in following Limits Packs"},
    {u"Msg_MinHighMax", &strBands::Msg_MinHighMax, u"minimum is higher than maximum"},
    {u"Msg_MinEqlMax", &strBands::Msg_MinEqlMax, u"minimum is equal to the maximum"},
    {u"Msg_MinLesZero", &strBands::Msg_MinLesZero, u"minimum is less than zero"},
    {u"Msg_ChangeOrLocCpy", &strBands::Msg_ChangeOrLocCpy, u"This band is inherited from %s.<LF> You can change Band in original location(push Yes) or make copy to actual Data Cell(push No)."},
    {u"Msg_ChangeInherBand", &strBands::Msg_ChangeInherBand, u"Change inherited Band?"},
    {u"Msg_MinMustBeEntered", &strBands::Msg_MinMustBeEntered, u"Minimum must be entered!"},
    {u"Msg_MaxMustBeEntered", &strBands::Msg_MaxMustBeEntered, u"Maximum must be entered!"},
    {u"Msg_UnitMustbeSel", &strBands::Msg_UnitMustbeSel, u"Unit must be selected!"},
    {u"Msg_DetectMustBeSelect", &strBands::Msg_DetectMustBeSelect, u"Detect Type must be selected!"},
    {u"Msg_NameMustBeEntered", &strBands::Msg_NameMustBeEntered, u"Name must be entered!"},
    {u"Msg_CantDelBndIsUsed", &strBands::Msg_CantDelBndIsUsed, u"Following bands can't be deleted. Some Limits Pack(s) use them: <LF><LF>"},
};

// The number of arguments differs from row to row. NotesConfirmText takes the value,
// DcNotesConfirmText the value and then the cell, DcNotesUnconfirmText the cell alone, and
// NotesUnconfirmText nothing. With "4.2" and "Pump" the second gives "Confirmed value 4.2 in Data
// Cell Pump"; swapped arguments would still format, but read wrongly.
constexpr StrTextRow<strConfirmVal> kConfirmValTexts[] = {
    {u"InfoCpt", &strConfirmVal::InfoCpt, u"Info"},
    {u"NotesConfirmText", &strConfirmVal::NotesConfirmText, u"Confirmed value %s"},
    {u"NotesUnconfirmText", &strConfirmVal::NotesUnconfirmText, u"Confirmation was removed"},
    {u"DcNotesConfirmText", &strConfirmVal::DcNotesConfirmText, u"Confirmed value %s in Data Cell %s"},
    {u"DcNotesUnconfirmText", &strConfirmVal::DcNotesUnconfirmText, u"Confirmation was removed from Data Cell %s"},
};

// The key Alert has the default "Alarm", so search for the key and not the visible word when
// tracing this heading.
constexpr StrTextRow<strHistory> kHistoryTexts[] = {
    {u"DateTime", &strHistory::DateTime, u"Date/Time"},
    {u"Speed", &strHistory::Speed, u"Speed"},
    {u"Alert", &strHistory::Alert, u"Alarm"},
    {u"Value", &strHistory::Value, u"Value"},
    {u"Unit", &strHistory::Unit, u"Unit"},
    {u"DeleteMsgCpt", &strHistory::DeleteMsgCpt, u"Delete item(s)"},
    {u"DeleteMsgTxt", &strHistory::DeleteMsgTxt, u"Do you really want to delete item(s)?"},
};

// The rows form two groups, each led by its heading: ExpireBox with the choices all or expired
// only, and ReferBox with none, last or the reference value. ExpireAll means that cells are sent
// whether expired or not.
constexpr StrTextRow<strRouteParamsDlg> kRouteParamsDlgTexts[] = {
    {u"Title", &strRouteParamsDlg::Title, u"Route Parameters"},
    {u"ExpireBox", &strRouteParamsDlg::ExpireBox, u"Send Data Cells"},
    {u"ExpireAll", &strRouteParamsDlg::ExpireAll, u"All"},
    {u"ExpiredOnly", &strRouteParamsDlg::ExpiredOnly, u"Expired Only"},
    {u"ReferBox", &strRouteParamsDlg::ReferBox, u"Send Reference"},
    {u"ReferNone", &strRouteParamsDlg::ReferNone, u"None"},
    {u"ReferLast", &strRouteParamsDlg::ReferLast, u"Last"},
    {u"ReferVal", &strRouteParamsDlg::ReferVal, u"Reference Value"},
    {u"DontAskAgain", &strRouteParamsDlg::DontAskAgain, u"Don't show dialog again"},
};

} // namespace

// The name given to the base identifies the section in language files and is chosen apart from the
// class name, so renaming the class must not change it.
strCellDlg::strCellDlg() : CStrSection(QStringLiteral("CellDlg"))
{
    // Called from the body because the text members are constructed only after the base and before
    // this point; AddTexts needs them to exist.
    AddTexts(this, kCellDlgTexts);
}

strCellDlg::~strCellDlg() = default;

// The one section in this file whose name keeps the "str" prefix. Dropping it to match the others
// would part the section from texts stored under the present name.
strOrdaTexts::strOrdaTexts() : CStrSection(QStringLiteral("strOrdaTexts"))
{
    AddTexts(this, kOrdaTextsTexts);
}

strOrdaTexts::~strOrdaTexts() = default;

strLimitsPack::strLimitsPack() : CStrSection(QStringLiteral("LimitsPack"))
{
    AddTexts(this, kLimitsPackTexts);
}

strLimitsPack::~strLimitsPack() = default;

strBands::strBands() : CStrSection(QStringLiteral("Bands"))
{
    AddTexts(this, kBandsTexts);
}

strBands::~strBands() = default;

strConfirmVal::strConfirmVal() : CStrSection(QStringLiteral("ConfirmVal"))
{
    AddTexts(this, kConfirmValTexts);
}

strConfirmVal::~strConfirmVal() = default;

strHistory::strHistory() : CStrSection(QStringLiteral("History"))
{
    AddTexts(this, kHistoryTexts);
}

strHistory::~strHistory() = default;

strRouteParamsDlg::strRouteParamsDlg() : CStrSection(QStringLiteral("RouteParamsDlg"))
{
    AddTexts(this, kRouteParamsDlgTexts);
}

// Globals are destroyed after main returns, in the reverse order of construction, so this section
// is the first of the file's seven to go. Code that runs that late must not read these texts.
strRouteParamsDlg::~strRouteParamsDlg() = default;
