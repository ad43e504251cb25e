#pragma once

#include "settings/StrManager.h"

#include <QString>

// Language section "Database": texts of the database layer and the database
// dialogs. Members are named after their keys; each holds its English default until
// a language file replaces it. "TryOpenInPVXVer", "Msg_ConvToNewVer" and
// "Msg_OpnRunOnlnOldPVX" take one text value ("%s"); fill them with FormatPrintf.
class strDb : public CStrSection
{
public:
    strDb();
    ~strDb() override;

    QString DatabaseName;
    QString EnterDatabaseName;
    QString CannotConnect;
    QString FailToConnect;
    QString NotConnected;
    QString CannotCreate;
    QString FailToInitilize;
    QString Attached;
    QString Created;
    QString Deleted;
    QString CannotDrop;
    QString AlreadyExists;
    QString DriverFail;
    QString SelectDatabase;
    QString FileAlreadyExists;
    QString FileDoesNotExists;
    QString DeleteFromListQuery;
    QString ConvertBandToNewForm;
    QString ConvUsrLblToNewForm;
    QString CantOpenHighVer;
    QString TryOpenInPVXVer;
    QString BackUpDbInfo;
    QString Tree;
    QString TreeReading;
    QString Conversion;
    QString Shrinking;
    QString ConvertVerDiff;
    QString Subtype_Speed;
    QString Subtype_ISO_RMS;
    QString Subtype_BEARING_RMS;
    QString Subtype_LBEARING_RMS;
    QString Subtype_OVERALL_RMS;
    QString Subtype_ISO_0P;
    QString Subtype_BEARING_0P;
    QString Subtype_LBEARING_0P;
    QString Subtype_OVERALL_0P;
    QString Subtype_ISO_TIME;
    QString Subtype_BEARING;
    QString Subtype_LBEARING;
    QString Subtype_BEARING_TIME;
    QString Subtype_LBEARING_TIME;
    QString Subtype_OVERALL_TIME;
    QString Subtype_ISO_SPEC;
    QString Subtype_OVERALL_SPEC;
    QString Alert_def_Ok;
    QString Alert_def_Warning;
    QString Alert_def_Alert;
    QString Alert_def_Danger;
    QString Msg_ConvToNewVer;
    QString Msg_OpnRunOnlnOldPVX;
};

// The program's one "Database" section, constructed during static initialisation.
extern strDb g_strDb;
