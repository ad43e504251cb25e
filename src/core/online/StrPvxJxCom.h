#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "PvxJxCom": the steps and errors of starting and stopping data
// collection. Members hold the English default until a language file replaces them.
class strPvxJxCom : public CStrSection
{
public:
    strPvxJxCom();
    ~strPvxJxCom() override;

    QString StartOnline, StopOnline, PleaseWait, CheckDb, CheckUsrRights, CheckJxExeFile, CheckServiceRights;
    QString LockDB, UnlockDB, CreateService, DeleteService, StartService, StopService;
    QString ErrSrvcAccesDnd, ErrSrvcRight, ErrLockDb, ErrCreatSrvc, ErrDeletSrvc, ErrStartSrvc, ErrStopSrvc;
    QString ErrStartSrvcTimeout, ErrUnlockDB, BeginVpxJxCom, EndVpxJxCom, TryConctJx, JxMessage, ErrJxPvxCom;
    QString OnlineStartDone, OnlineStopDone, UnlockK23, ErrUnlockK23;
};

extern strPvxJxCom g_strPvxJxCom;
