/*
 * Registers the texts of three database dialogs, each as one section of keys with English
 * defaults. The constructors hand AddText the address of each member, and the global objects at
 * the end run them during static initialisation.
 */
#include "db/admin/DbAdminTexts.h"

// Each key repeats its member's name, and the section name is the class name without "str";
// renaming a member alone breaks that pairing.
strNewDbSQLiteDlg::strNewDbSQLiteDlg() : CStrSection(QStringLiteral("NewDbSQLiteDlg"))
{
    AddText(QStringLiteral("Title"), &Title, QStringLiteral("New SQLite Tree"));
    AddText(QStringLiteral("DatabaseName"), &DatabaseName, QStringLiteral("Name:"));
    AddText(QStringLiteral("DatabaseFile"), &DatabaseFile, QStringLiteral("Location:"));
    AddText(QStringLiteral("FileDefault"), &FileDefault, QStringLiteral("Default"));
    AddText(QStringLiteral("FileOther"), &FileOther, QStringLiteral("Other"));
    AddText(QStringLiteral("SelectLocation"), &SelectLocation, QStringLiteral("Select new location:"));
    AddText(QStringLiteral("DefDbName"), &DefDbName, QStringLiteral("New_Tree"));
}

strAttacheDbSQLiteDlg::strAttacheDbSQLiteDlg() : CStrSection(QStringLiteral("AttacheDbSQLiteDlg"))
{
    AddText(QStringLiteral("WndCpt"), &WndCpt, QStringLiteral("Add SQLite"));
    AddText(QStringLiteral("NameStat"), &NameStat, QStringLiteral("Name:"));
    AddText(QStringLiteral("LocationStat"), &LocationStat, QStringLiteral("Location:"));
}

strNewDbMsSqlDlg::strNewDbMsSqlDlg() : CStrSection(QStringLiteral("NewDbMsSqlDlg"))
{
    AddText(QStringLiteral("Title"), &Title, QStringLiteral("New SQL Database"));
    AddText(QStringLiteral("DatabaseName"), &DatabaseName, QStringLiteral("Database Name"));
    AddText(QStringLiteral("Server"), &Server, QStringLiteral("Server"));
    AddText(QStringLiteral("User"), &User, QStringLiteral("User"));
    AddText(QStringLiteral("Password"), &Password, QStringLiteral("Password"));
    AddText(QStringLiteral("TrustedConnection"), &TrustedConnection, QStringLiteral("Trusted Connection"));
    AddText(QStringLiteral("OnlineDB"), &OnlineDB, QStringLiteral("Online Database"));
}

// Built in this order before any later code of this file runs; the order against globals of other
// files is not fixed, so their constructors must not read these texts.
strNewDbSQLiteDlg g_strNewDbSQLiteDlg;
strAttacheDbSQLiteDlg g_strAttacheDbSQLiteDlg;
strNewDbMsSqlDlg g_strNewDbMsSqlDlg;
