#pragma once

#include "settings/StrManager.h"

#include <QString>

// Language sections of the new and add database dialogs. Members are named after
// their keys and hold the English default until a language file replaces them.

// Section "NewDbSQLiteDlg".
class strNewDbSQLiteDlg : public CStrSection
{
public:
    strNewDbSQLiteDlg();
    QString Title;
    QString DatabaseName;
    QString DatabaseFile;
    QString FileDefault;
    QString FileOther;
    QString SelectLocation; // registered; the dialog does not show it
    QString DefDbName;      // the proposed name
    QString NameSeparator;  // a name with a folder separator refused
};

// Section "AttacheDbSQLiteDlg".
class strAttacheDbSQLiteDlg : public CStrSection
{
public:
    strAttacheDbSQLiteDlg();
    QString WndCpt;
    QString NameStat;
    QString LocationStat;
};

// Section "NewDbMsSqlDlg".
class strNewDbMsSqlDlg : public CStrSection
{
public:
    strNewDbMsSqlDlg();
    QString Title;
    QString DatabaseName;
    QString Server;
    QString User;
    QString Password;
    QString TrustedConnection;
    QString OnlineDB;
};

// Section "OpenDbDlg".
class strOpenDbDlg : public CStrSection
{
public:
    strOpenDbDlg();
    QString Title;
    QString Open;
    QString Add;
    QString Remove;
    QString Delete;
    QString Close; // registered; the Close button shows the common text
    QString SetAsDefault;
    QString Shrink;
    QString DbName;
    QString DbDriver;
    QString DbSize;
    QString RemoveConfirm;
    QString DeleteConfirm;
    QString ShrinkConfirm;
    QString ShrinkInfoFmt; // old and new size in MiB
    QString ShrinkNoFreeSpace;
    QString DeleteFailed;
    QString TreesDeleted;
    QString OpenFolder;
    QString Import_MDB;
    QString Import_SQL;
    QString ImportWarning;
    QString ImportTargetDeleted;
};

extern strOpenDbDlg g_strOpenDbDlg;
extern strNewDbSQLiteDlg g_strNewDbSQLiteDlg;
extern strAttacheDbSQLiteDlg g_strAttacheDbSQLiteDlg;
extern strNewDbMsSqlDlg g_strNewDbMsSqlDlg;
