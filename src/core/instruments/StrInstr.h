#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "Instr": the texts of the instrument windows. Members are named after
// their keys; the last nine are the toolbar buttons' texts.
class strInstr : public CStrSection
{
public:
    strInstr();
    ~strInstr() override;

    QString Name;
    QString Type;
    QString Status;
    QString Date;
    QString Route;
    QString OffRoute;
    QString Balancer;
    QString Runup;
    QString EnterRouteName;
    QString FailedToConnectFmt;
    QString SelectRoutesToStore;
    QString InstrumentMemoryDeleteWarning;
    QString DeleteConfirm;
    QString RouteStored;
    QString RoutesStored;
    QString RouteSent;
    QString RoutesSent;
    QString RoutesStoreFailed;
    QString RouteStoreFailed;
    QString RoutesExist;
    QString RouteNameExists;
    QString RouteOverwriteFmt;
    QString SendingRoute;
    QString ErrorSingleRouteOnly;
    QString Connect;
    QString Disconnect;
    QString Find;
    QString Receive;
    QString Send;
    QString Store;
    QString Delete;
    QString BDLImport;
    QString BDLExport;
};

extern strInstr g_strInstr;
