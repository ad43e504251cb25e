/*
 * Fills the section "PvxJxCom" with the English texts for the steps, results and errors of
 * starting and stopping data collection. The constructor of g_strPvxJxCom passes the whole table
 * to AddTexts, so the texts are there once that global is built. This happens during static
 * initialisation, in no fixed order against the globals of other source files.
 */
#include "online/StrPvxJxCom.h"

namespace {

// A row is key, member, default text. The five service errors with %X show a number in
// hexadecimal, for example 1053 as 41D; JxMessage and ErrJxPvxCom take a text through %s. The
// lock, unlock and time-out errors have no placeholder. A changed text has to keep the placeholder
// of its row so that it still fits the argument.
constexpr StrTextRow<strPvxJxCom> kTexts[] = {
    {u"StartOnline", &strPvxJxCom::StartOnline, u"Starting data collection"},
    {u"StopOnline", &strPvxJxCom::StopOnline, u"Stopping data collection"},
    {u"PleaseWait", &strPvxJxCom::PleaseWait, u"Please wait"},
    {u"CheckDb", &strPvxJxCom::CheckDb, u"Checking DB"},
    {u"CheckUsrRights", &strPvxJxCom::CheckUsrRights, u"Checking user rights"},
    {u"CheckJxExeFile", &strPvxJxCom::CheckJxExeFile, u"Checking if exist QOX.exe"},
    {u"CheckServiceRights", &strPvxJxCom::CheckServiceRights, u"Checking service rights"},
    {u"LockDB", &strPvxJxCom::LockDB, u"Lock DB"},
    {u"UnlockDB", &strPvxJxCom::UnlockDB, u"Unlock DB"},
    {u"CreateService", &strPvxJxCom::CreateService, u"Create service"},
    {u"DeleteService", &strPvxJxCom::DeleteService, u"Delete service"},
    {u"StartService", &strPvxJxCom::StartService, u"Start service"},
    {u"StopService", &strPvxJxCom::StopService, u"Stop service"},
    {u"ErrSrvcAccesDnd", &strPvxJxCom::ErrSrvcAccesDnd,
     u"Windows account allowed to create or run service. Run PVX as Administrator or contact your network "
     u"administrator."},
    {u"ErrSrvcRight", &strPvxJxCom::ErrSrvcRight, u"Check service reghts error %X"},
    {u"ErrLockDb", &strPvxJxCom::ErrLockDb, u"Lock DB error"},
    {u"ErrCreatSrvc", &strPvxJxCom::ErrCreatSrvc, u"Create service error %X"},
    {u"ErrDeletSrvc", &strPvxJxCom::ErrDeletSrvc, u"Delete service error %X"},
    {u"ErrStartSrvc", &strPvxJxCom::ErrStartSrvc, u"Start service error %X"},
    {u"ErrStopSrvc", &strPvxJxCom::ErrStopSrvc, u"Stop service error %X"},
    {u"ErrStartSrvcTimeout", &strPvxJxCom::ErrStartSrvcTimeout, u"Timeout JX service start"},
    {u"ErrUnlockDB", &strPvxJxCom::ErrUnlockDB, u"Unlock DB error"},
    {u"BeginVpxJxCom", &strPvxJxCom::BeginVpxJxCom, u"Communication PVX <-> JX began"},
    {u"EndVpxJxCom", &strPvxJxCom::EndVpxJxCom, u"Communications PVX <-> JX has been finished"},
    {u"TryConctJx", &strPvxJxCom::TryConctJx, u"Trying connect to JX"},
    {u"JxMessage", &strPvxJxCom::JxMessage, u"JX: %s"},
    {u"ErrJxPvxCom", &strPvxJxCom::ErrJxPvxCom, u"Communication PVX <-> JX error: %s"},
    {u"OnlineStartDone", &strPvxJxCom::OnlineStartDone, u"Data collection has been start"},
    {u"OnlineStopDone", &strPvxJxCom::OnlineStopDone, u"Data collection has been stop"},
    {u"UnlockK23", &strPvxJxCom::UnlockK23, u"Unlock K2316 unit(s)"},
    {u"ErrUnlockK23", &strPvxJxCom::ErrUnlockK23, u"Unlock K2316 error"},
};

} // namespace

strPvxJxCom g_strPvxJxCom;

// The rows hold pointers to members, not addresses, so AddTexts needs this to reach the strings of
// the object being built.
strPvxJxCom::strPvxJxCom() : CStrSection(QStringLiteral("PvxJxCom")) { AddTexts(this, kTexts); }

strPvxJxCom::~strPvxJxCom() = default;
