/*
 * Offers the texts of the online units dialog as public strings of one shared object, filled when
 * it is constructed.
 */
#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "K2316InstrDlg": the online units dialog. Members hold the English
// default until a language file replaces them.
class strK2316InstrDlg : public CStrSection
{
public:
    strK2316InstrDlg();
    ~strK2316InstrDlg() override;

    // A new member also needs a row in the table of the .cpp, where its key and default come from.
    QString RestartUnit, ShutdownUnit, DwldGlobCfg, UpldGlobCfg, DwldCellCfg, UpldCellCfg, DispBinReg, ResetBinReg;
    // Msg_NoPingInstr has one %s and Msg_ErrDwnldFile two; the arguments must match.
    QString Msg_NoSelOnlnInstr, Msg_SelOnlyOneInstr, Msg_NoPingInstr, Msg_ErrDwnldFile, Msg_UploadOk;
    QString Msg_RestartQst, Msg_ShutdownQst, Msg_DispBinStatQst, Msg_ResetRegulQst, Msg_InstrumentUsedInTree;
    QString Msg_InstrumentMustBeUpdatedFmt, Msg_PVXMustBeUpdatedFmt, Msg_RestartFailedOnUnits;
    QString Msg_ShutdownFailedOnUnits, Msg_LockedAlreadyByOtherUser, Msg_LockFailed, Msg_UnlockFailed;
    QString Msg_CantRemoveLockOtherUser, Msg_StartMeasEngineFailed, Msg_StopMeasEngineFailed, Msg_EnterNetID;
    QString Msg_EnterUnitName, Msg_UnitNameExistsAlready, Msg_UnitNetIDExistsAlready;
};

extern strK2316InstrDlg g_strK2316InstrDlg;
