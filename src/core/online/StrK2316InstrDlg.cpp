/*
 * Supplies the English texts of the section "K2316InstrDlg" and the one global object that holds
 * them. Constructing g_strK2316InstrDlg hands the table of keys, members and default texts to
 * AddTexts together with the object. The table is constexpr and so ready before any constructor
 * runs. The object itself is built during static initialisation, so the constructor of a global in
 * another source file can't count on its texts.
 */
#include "online/StrK2316InstrDlg.h"

namespace {

using S = strK2316InstrDlg;

// Each key is spelled like its member, and a member without a row gets no default here. The %s
// places belong to the text: Msg_ErrDwnldFile has two, first the file and then the instrument, so
// a changed text has to keep their number and order. Msg_InstrumentUsedInTree ends with a line
// break, so whatever is appended starts on a new line.
constexpr StrTextRow<S> kTexts[] = {
    {u"RestartUnit", &S::RestartUnit, u"Unit Restart"},
    {u"ShutdownUnit", &S::ShutdownUnit, u"Unit Shutdown"},
    {u"DwldGlobCfg", &S::DwldGlobCfg, u"Download glob. cfg."},
    {u"UpldGlobCfg", &S::UpldGlobCfg, u"Upload glob. cfg."},
    {u"DwldCellCfg", &S::DwldCellCfg, u"Download cell cfg."},
    {u"UpldCellCfg", &S::UpldCellCfg, u"Upload cell cfg."},
    {u"DispBinReg", &S::DispBinReg, u"Display bin. status"},
    {u"ResetBinReg", &S::ResetBinReg, u"Reset bin. status"},
    {u"Msg_NoSelOnlnInstr", &S::Msg_NoSelOnlnInstr, u"No online instrument is selected!"},
    {u"Msg_SelOnlyOneInstr", &S::Msg_SelOnlyOneInstr, u"Please, select only one instrument."},
    {u"Msg_NoPingInstr", &S::Msg_NoPingInstr, u"Connection with %s unit failed!"},
    {u"Msg_ErrDwnldFile", &S::Msg_ErrDwnldFile,
     u"File %s failed to download from instrument %s. Please check if instrument is connected and file really "
     u"exists."},
    {u"Msg_UploadOk", &S::Msg_UploadOk, u"File upload was successful."},
    {u"Msg_RestartQst", &S::Msg_RestartQst, u"Realy restart unit?"},
    {u"Msg_ShutdownQst", &S::Msg_ShutdownQst, u"Realy shutdown unit?"},
    {u"Msg_DispBinStatQst", &S::Msg_DispBinStatQst,
     u"This action may take a long time (depending on the count of data cells). Do you want to continue anyway?"},
    {u"Msg_ResetRegulQst", &S::Msg_ResetRegulQst, u"Realy reset regulators?"},
    {u"Msg_InstrumentUsedInTree", &S::Msg_InstrumentUsedInTree,
     u"Following instruments are used in tree(can't be deleted).\n"},
    {u"Msg_InstrumentMustBeUpdatedFmt", &S::Msg_InstrumentMustBeUpdatedFmt,
     u"Can't send configuration to K2316(%s). Firmware is too old must be updated!"},
    {u"Msg_PVXMustBeUpdatedFmt", &S::Msg_PVXMustBeUpdatedFmt, u"On K2316(%s) is newer version. Please update PVX."},
    {u"Msg_RestartFailedOnUnits", &S::Msg_RestartFailedOnUnits, u"Restart failed on folowing units :"},
    {u"Msg_ShutdownFailedOnUnits", &S::Msg_ShutdownFailedOnUnits, u"Shutdown failed on folowing units :"},
    {u"Msg_LockedAlreadyByOtherUser", &S::Msg_LockedAlreadyByOtherUser, u"Unit is locked already by other user!"},
    {u"Msg_LockFailed", &S::Msg_LockFailed, u"Lock Failed!"},
    {u"Msg_UnlockFailed", &S::Msg_UnlockFailed, u"Unlock Failed!"},
    {u"Msg_CantRemoveLockOtherUser", &S::Msg_CantRemoveLockOtherUser, u"Can't remove other user's lock!"},
    {u"Msg_StartMeasEngineFailed", &S::Msg_StartMeasEngineFailed, u"Start MeasEngine Failed"},
    {u"Msg_StopMeasEngineFailed", &S::Msg_StopMeasEngineFailed, u"Stop MeasEngine Failed"},
    {u"Msg_EnterNetID", &S::Msg_EnterNetID, u"Please enter Net ID"},
    {u"Msg_EnterUnitName", &S::Msg_EnterUnitName, u"Please enter Name"},
    {u"Msg_UnitNameExistsAlready", &S::Msg_UnitNameExistsAlready, u"Unit with same name exists already"},
    {u"Msg_UnitNetIDExistsAlready", &S::Msg_UnitNetIDExistsAlready, u"Unit with same NetID exists already"},
};

} // namespace

strK2316InstrDlg g_strK2316InstrDlg;

// The call stands in the body because the QString members are constructed after the base class and
// before the body, and the rows point at them.
strK2316InstrDlg::strK2316InstrDlg() : CStrSection(QStringLiteral("K2316InstrDlg")) { AddTexts(this, kTexts); }

strK2316InstrDlg::~strK2316InstrDlg() = default;
