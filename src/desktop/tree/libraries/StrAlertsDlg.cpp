/*
 * Ties the texts of the language section "AlertsDlg" to the members of one global object that the
 * alarm dialogs and their rules read. Its constructor hands the table of key, member and English
 * text to AddTexts.
 */
#include "tree/libraries/StrAlertsDlg.h"

strAlertsDlg g_strAlertsDlg;

namespace {

// Being constexpr, the table is ready before the constructor of the global above runs.
// CTreeAlertsList::Delete appends the list of users straight to "Msg_NoDelAlrmIsUsed", hence the
// line feeds at its end.
constexpr StrTextRow<strAlertsDlg> kAlertsTexts[] = {
    {u"Alerts", &strAlertsDlg::Alerts, u"Alarm list"},
    {u"Name", &strAlertsDlg::Name, u"Name"},
    {u"Color", &strAlertsDlg::Color, u"Color"},
    {u"Add", &strAlertsDlg::Add, u"Add"},
    {u"Edit", &strAlertsDlg::Edit, u"Edit"},
    {u"Delete", &strAlertsDlg::Delete, u"Delete"},
    {u"AddAlert", &strAlertsDlg::AddAlert, u"Alarm settings"},
    {u"Up", &strAlertsDlg::Up, u"Up"},
    {u"Down", &strAlertsDlg::Down, u"Down"},
    {u"Severity", &strAlertsDlg::Severity, u"Severity:"},
    {u"nameErrText", &strAlertsDlg::nameErrText, u"You must specify the name of alarm!"},
    {u"nameMaxLenErrText", &strAlertsDlg::nameMaxLenErrText, u"Maximum length is %d characters"},
    {u"usedAlertErrText", &strAlertsDlg::usedAlertErrText,
     u"Alarm(s) can't be removed, because they are used in folowing limit groups:"},
    {u"Msg_NoDelAlrmIsUsed", &strAlertsDlg::Msg_NoDelAlrmIsUsed,
     u"Alarm \"%s\" can't be deleted, because is used in following Limits Packs:\n\n"},
    // Shown when the transaction of OK was rolled back.
    {u"Msg_SaveFailed", &strAlertsDlg::Msg_SaveFailed, u"The alarm list could not be saved; nothing was changed."},
};

} // namespace

strAlertsDlg::strAlertsDlg() : CStrSection(QStringLiteral("AlertsDlg"))
{
    AddTexts(this, kAlertsTexts);
}

strAlertsDlg::~strAlertsDlg() = default;
