/*
 * Defines the language sections of the database dialogs and their global objects. Each constructor
 * names its section to CStrSection and then registers every text with its key, the address of the
 * member that holds it and the English default. The dialogs' code reads the members directly, as
 * NewDbMsSqlDlgModel::Caption does with Title.
 */
#include "db_admin/DbAdminTexts.h"

strNewDbSQLiteDlg::strNewDbSQLiteDlg() : CStrSection(QStringLiteral("NewDbSQLiteDlg"))
{
    AddText(QStringLiteral("Title"), &Title, QStringLiteral("New SQLite Tree"));
    AddText(QStringLiteral("DatabaseName"), &DatabaseName, QStringLiteral("Name:"));
    AddText(QStringLiteral("DatabaseFile"), &DatabaseFile, QStringLiteral("Location:"));
    AddText(QStringLiteral("FileDefault"), &FileDefault, QStringLiteral("Default"));
    AddText(QStringLiteral("FileOther"), &FileOther, QStringLiteral("Other"));
    AddText(QStringLiteral("SelectLocation"), &SelectLocation, QStringLiteral("Select new location:"));
    // The proposed name becomes the file's name as well, so a translation must not contain / or \,
    // which the name check refuses on OK.
    AddText(QStringLiteral("DefDbName"), &DefDbName, QStringLiteral("New_Tree"));
    // Belongs to DbNameCheck::HasSeparator. The doubled backslash in the literal is a single one
    // in the text.
    AddText(QStringLiteral("NameSeparator"), &NameSeparator,
            QStringLiteral("The name is also the file's name: it cannot contain / or \\."));
}

strAttacheDbSQLiteDlg::strAttacheDbSQLiteDlg() : CStrSection(QStringLiteral("AttacheDbSQLiteDlg"))
{
    AddText(QStringLiteral("WndCpt"), &WndCpt, QStringLiteral("Add SQLite"));
    AddText(QStringLiteral("NameStat"), &NameStat, QStringLiteral("Name:"));
    AddText(QStringLiteral("LocationStat"), &LocationStat, QStringLiteral("Location:"));
}

strNewDbMsSqlDlg::strNewDbMsSqlDlg() : CStrSection(QStringLiteral("NewDbMsSqlDlg"))
{
    // Caption adds " - " and the driver's display name, so this text needs no separator at its
    // end.
    AddText(QStringLiteral("Title"), &Title, QStringLiteral("New SQL Database"));
    // The same key stands in NewDbSQLiteDlg with another default; the section name keeps the two
    // apart.
    AddText(QStringLiteral("DatabaseName"), &DatabaseName, QStringLiteral("Database Name"));
    AddText(QStringLiteral("Server"), &Server, QStringLiteral("Server"));
    AddText(QStringLiteral("User"), &User, QStringLiteral("User"));
    AddText(QStringLiteral("Password"), &Password, QStringLiteral("Password"));
    AddText(QStringLiteral("TrustedConnection"), &TrustedConnection, QStringLiteral("Trusted Connection"));
    AddText(QStringLiteral("OnlineDB"), &OnlineDB, QStringLiteral("Online Database"));
}

strOpenDbDlg::strOpenDbDlg() : CStrSection(QStringLiteral("OpenDbDlg"))
{
    AddText(QStringLiteral("Title"), &Title, QStringLiteral("Open Tree"));
    AddText(QStringLiteral("Open"), &Open, QStringLiteral("Open"));
    AddText(QStringLiteral("Add"), &Add, QStringLiteral("Add to List"));
    AddText(QStringLiteral("Remove"), &Remove, QStringLiteral("Remove from List"));
    AddText(QStringLiteral("Delete"), &Delete, QStringLiteral("Delete DB File"));
    AddText(QStringLiteral("Close"), &Close, QStringLiteral("Close"));
    AddText(QStringLiteral("SetAsDefault"), &SetAsDefault, QStringLiteral("Set as default"));
    AddText(QStringLiteral("Shrink"), &Shrink, QStringLiteral("Compress"));
    AddText(QStringLiteral("DbName"), &DbName, QStringLiteral("Name"));
    AddText(QStringLiteral("DbDriver"), &DbDriver, QStringLiteral("Driver"));
    AddText(QStringLiteral("DbSize"), &DbSize, QStringLiteral("Size [MB]"));
    // Removing takes trees off the list, while deleting also concerns the database file, so each
    // has its own question.
    AddText(QStringLiteral("RemoveConfirm"), &RemoveConfirm,
            QStringLiteral("Do you really want to remove following tree(s)?"));
    AddText(QStringLiteral("DeleteConfirm"), &DeleteConfirm,
            QStringLiteral("Do you really want to delete following tree(s)?"));
    AddText(QStringLiteral("ShrinkConfirm"), &ShrinkConfirm,
            QStringLiteral("Database shrink may take some time(several minutes depending on database size).\n"
                           " Do you really want to continue?"));
    // Takes two floating-point values, the old size first. A translation must keep both
    // placeholders in this order: 12.5 and 8 give "from 12.50 MB to 8.00 MB".
    AddText(QStringLiteral("ShrinkInfoFmt"), &ShrinkInfoFmt, QStringLiteral("Database shrinked from %2.2f MB to %2.2f MB"));
    AddText(QStringLiteral("ShrinkNoFreeSpace"), &ShrinkNoFreeSpace,
            QStringLiteral("No compress is needed.; Datab\u00e1zi SQLite ji\u017e nelze zkomprimovat."));
    AddText(QStringLiteral("DeleteFailed"), &DeleteFailed, QStringLiteral("Failed to delete tree(s):"));
    AddText(QStringLiteral("TreesDeleted"), &TreesDeleted, QStringLiteral("Tree(s) deleted:"));
    AddText(QStringLiteral("OpenFolder"), &OpenFolder, QStringLiteral("Open folder with database"));
    AddText(QStringLiteral("Import_MDB"), &Import_MDB, QStringLiteral("Import PVX2011 MDB"));
    AddText(QStringLiteral("Import_SQL"), &Import_SQL, QStringLiteral("Import PVX2011 SQL"));
    AddText(QStringLiteral("ImportTargetDeleted"), &ImportTargetDeleted,
            QStringLiteral("The new database was deleted and removed from the list."));
    // The adjacent literals join into one text that breaks only at \n. The blank after "1D/2D/3D"
    // is therefore needed, or the text would read "3Dmeas.".
    AddText(QStringLiteral("ImportWarning"), &ImportWarning,
            QStringLiteral("PVX2014 and PVX2011 are not fully compatible.\n"
                           "Programs differs in data types(fresp, image...), instrument types, limit values, 1D/2D/3D "
                           "meas. points...\n"
                           "After import please check all tree items and data cells!!!"));
}

// These objects are built before main, in the order written here. The order relative to globals of
// other source files is not fixed, so the constructor of such a global must not read these texts.
strOpenDbDlg g_strOpenDbDlg;
strNewDbSQLiteDlg g_strNewDbSQLiteDlg;
strAttacheDbSQLiteDlg g_strAttacheDbSQLiteDlg;
strNewDbMsSqlDlg g_strNewDbMsSqlDlg;
