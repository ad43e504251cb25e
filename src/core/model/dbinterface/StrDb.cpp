/*
 * Supplies the "Database" language section with its keys and English default texts. One constant
 * table ties each key to a member of strDb, and the constructor hands the whole table to AddTexts.
 * The rest of the program reads the texts through the single object g_strDb. A new text needs both
 * a member in the class and a row in the table; a member without a row stays an empty string.
 */
#include "model/dbinterface/StrDb.h"

// Constructed before main, and its constructor reads kDbTexts, which is defined further down. That
// works because the table is constexpr and so is ready before any constructor of a global object
// runs.
strDb g_strDb;

namespace {

// Each row holds the key, the member that receives the text, and the English default. The keys are
// what a language file is matched by, so their spelling must stay as it is, even where it looks
// odd. A default with "%s" expects one text argument: with a database named Plant,
// Msg_ConvToNewVer begins "Database Plant is in version 1.x". A changed default must keep its
// placeholder, and callers must pass the matching argument.
constexpr StrTextRow<strDb> kDbTexts[] = {
    {u"DatabaseName", &strDb::DatabaseName, u"Database name"},
    {u"EnterDatabaseName", &strDb::EnterDatabaseName, u"Enter database name!!"},
    {u"CannotConnect", &strDb::CannotConnect, u"Cannot connect"},
    {u"FailToConnect", &strDb::FailToConnect, u"Connecting failed..."},
    {u"NotConnected", &strDb::NotConnected, u"Database not connected!"},
    {u"CannotCreate", &strDb::CannotCreate, u"Failed to create database"},
    {u"FailToInitilize", &strDb::FailToInitilize, u"Fail to initilize database"},
    {u"Attached", &strDb::Attached, u"Database succesfully attached"},
    {u"Created", &strDb::Created, u"Database succesfully created"},
    {u"Deleted", &strDb::Deleted, u"Database successfully deleted"},
    {u"CannotDrop", &strDb::CannotDrop, u"Delete database failure!"},
    {u"AlreadyExists", &strDb::AlreadyExists, u"Database with such name already exists!"},
    {u"DriverFail", &strDb::DriverFail, u"No supported driver found!"},
    {u"SelectDatabase", &strDb::SelectDatabase, u"Select database!"},
    {u"FileAlreadyExists", &strDb::FileAlreadyExists, u"File already exists!"},
    {u"FileDoesNotExists", &strDb::FileDoesNotExists, u"Database file does not exist!"},
    {u"DeleteFromListQuery", &strDb::DeleteFromListQuery, u"Delete database failed. Delete from list anyway?"},
    {u"ConvertBandToNewForm", &strDb::ConvertBandToNewForm, u"Convert Bands to new format"},
    {u"ConvUsrLblToNewForm", &strDb::ConvUsrLblToNewForm, u"Convert User Labels to new format"},
    {u"CantOpenHighVer", &strDb::CantOpenHighVer, u"Can't open database created in higher version PVX!"},
    {u"TryOpenInPVXVer", &strDb::TryOpenInPVXVer, u"Try open this file in PVX %s or higher."},
    {u"BackUpDbInfo", &strDb::BackUpDbInfo, u"Backs up original database (it may take a few minutes).."},
    {u"Tree", &strDb::Tree, u"Tree"},
    {u"TreeReading", &strDb::TreeReading, u"Opening"},
    {u"Conversion", &strDb::Conversion, u"Updating database"},
    {u"Shrinking", &strDb::Shrinking, u"Shrinking database file"},
    {u"ConvertVerDiff", &strDb::ConvertVerDiff, u"Converting data to new format"},
    {u"Subtype_Speed", &strDb::Subtype_Speed, u"Speed"},
    {u"Subtype_ISO_RMS", &strDb::Subtype_ISO_RMS, u"ISO RMS"},
    {u"Subtype_BEARING_RMS", &strDb::Subtype_BEARING_RMS, u"BEARING RMS"},
    {u"Subtype_LBEARING_RMS", &strDb::Subtype_LBEARING_RMS, u"LBEARING RMS"},
    {u"Subtype_OVERALL_RMS", &strDb::Subtype_OVERALL_RMS, u"OVERALL RMS"},
    {u"Subtype_ISO_0P", &strDb::Subtype_ISO_0P, u"ISO 0-P"},
    {u"Subtype_BEARING_0P", &strDb::Subtype_BEARING_0P, u"BEARING 0-P"},
    {u"Subtype_LBEARING_0P", &strDb::Subtype_LBEARING_0P, u"LBEARING 0-P"},
    {u"Subtype_OVERALL_0P", &strDb::Subtype_OVERALL_0P, u"OVERALL 0-P"},
    {u"Subtype_ISO_TIME", &strDb::Subtype_ISO_TIME, u"ISO TIME"},
    {u"Subtype_BEARING", &strDb::Subtype_BEARING, u"BEARING"},
    {u"Subtype_LBEARING", &strDb::Subtype_LBEARING, u"LBEARING"},
    {u"Subtype_BEARING_TIME", &strDb::Subtype_BEARING_TIME, u"BEARING TIME"},
    {u"Subtype_LBEARING_TIME", &strDb::Subtype_LBEARING_TIME, u"LBEARING TIME"},
    {u"Subtype_OVERALL_TIME", &strDb::Subtype_OVERALL_TIME, u"OVERALL TIME"},
    {u"Subtype_ISO_SPEC", &strDb::Subtype_ISO_SPEC, u"ISO SPEC"},
    {u"Subtype_OVERALL_SPEC", &strDb::Subtype_OVERALL_SPEC, u"OVERALL SPEC"},
    {u"Alert_def_Ok", &strDb::Alert_def_Ok, u"Ok"},
    {u"Alert_def_Warning", &strDb::Alert_def_Warning, u"Warning"},
    {u"Alert_def_Alert", &strDb::Alert_def_Alert, u"Alert"},
    {u"Alert_def_Danger", &strDb::Alert_def_Danger, u"Danger"},
    {u"Msg_ConvToNewVer", &strDb::Msg_ConvToNewVer, u"Database %s is in version 1.x, will be convert to version 2.0. Do you want convert database? This action can not be undone."},
    {u"Msg_OpnRunOnlnOldPVX", &strDb::Msg_OpnRunOnlnOldPVX, u"Data collection is running (database is locked), therefore you can open this database only in PVX 2014 v%s."},
};

} // namespace

strDb::strDb() : CStrSection(QStringLiteral("Database"))
{
    // Goes through the whole table, so the order of the rows need not follow the order of the
    // members in the class.
    AddTexts(this, kDbTexts);
}

strDb::~strDb() = default;
