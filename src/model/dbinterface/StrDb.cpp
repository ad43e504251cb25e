/*
 * Supplies the database section of the user-visible strings: messages about connecting, creating
 * and deleting, captions for long steps, and names of measurement subtypes and alert levels. All
 * of the work happens in the constructor, which registers one text after another with the
 * CStrSection base. Other code reads the texts as members of the single global object.
 */
#include "model/dbinterface/StrDb.h"

// A namespace-scope object is built during static initialisation, and the language fixes no order
// between globals of different source files. Another global's constructor must therefore not rely
// on these texts being there.
strDb g_strDb;

strDb::strDb() : CStrSection(QStringLiteral("Database"))
{
    // Each call passes a key, the address of the member that belongs to it and an English wording.
    // Key and member name are equal in every pair below; keep it so for new entries, because a
    // mismatched address still compiles as long as it points to a QString.
    AddText(QStringLiteral("DatabaseName"), &DatabaseName, QStringLiteral("Database name"));
    AddText(QStringLiteral("EnterDatabaseName"), &EnterDatabaseName, QStringLiteral("Enter database name!!"));
    AddText(QStringLiteral("CannotConnect"), &CannotConnect, QStringLiteral("Cannot connect"));
    AddText(QStringLiteral("FailToConnect"), &FailToConnect, QStringLiteral("Connecting failed..."));
    AddText(QStringLiteral("NotConnected"), &NotConnected, QStringLiteral("Database not connected!"));
    AddText(QStringLiteral("CannotCreate"), &CannotCreate, QStringLiteral("Failed to create database"));
    AddText(QStringLiteral("FailToInitilize"), &FailToInitilize, QStringLiteral("Fail to initilize database"));
    AddText(QStringLiteral("Attached"), &Attached, QStringLiteral("Database succesfully attached"));
    AddText(QStringLiteral("Created"), &Created, QStringLiteral("Database succesfully created"));
    AddText(QStringLiteral("Deleted"), &Deleted, QStringLiteral("Database successfully deleted"));
    AddText(QStringLiteral("CannotDrop"), &CannotDrop, QStringLiteral("Delete database failure!"));
    AddText(QStringLiteral("AlreadyExists"), &AlreadyExists, QStringLiteral("Database with such name already exists!"));
    AddText(QStringLiteral("DriverFail"), &DriverFail, QStringLiteral("No supported driver found!"));
    AddText(QStringLiteral("SelectDatabase"), &SelectDatabase, QStringLiteral("Select database!"));
    AddText(QStringLiteral("FileAlreadyExists"), &FileAlreadyExists, QStringLiteral("File already exists!"));
    AddText(QStringLiteral("FileDoesNotExists"), &FileDoesNotExists, QStringLiteral("Database file does not exist!"));
    // Worded as a question, unlike the plain failure text of CannotDrop, so it needs a prompt that
    // offers a choice.
    AddText(QStringLiteral("DeleteFromListQuery"), &DeleteFromListQuery, QStringLiteral("Delete database failed. Delete from list anyway?"));
    AddText(QStringLiteral("ConvertBandToNewForm"), &ConvertBandToNewForm, QStringLiteral("Convert Bands to new format"));
    AddText(QStringLiteral("ConvUsrLblToNewForm"), &ConvUsrLblToNewForm, QStringLiteral("Convert User Labels to new format"));
    AddText(QStringLiteral("CantOpenHighVer"), &CantOpenHighVer, QStringLiteral("Can't open database created in higher version PVX!"));
    // The %s marks where the version goes and has to survive any rewording. QString::arg does not
    // fill it, since that looks for numbered markers such as %1.
    AddText(QStringLiteral("TryOpenInPVXVer"), &TryOpenInPVXVer, QStringLiteral("Try open this file in PVX %s or higher."));
    AddText(QStringLiteral("BackUpDbInfo"), &BackUpDbInfo, QStringLiteral("Backs up original database (it may take a few minutes).."));
    AddText(QStringLiteral("Tree"), &Tree, QStringLiteral("Tree"));
    // From here to ConvertVerDiff the texts name a step in progress and are not full messages.
    AddText(QStringLiteral("TreeReading"), &TreeReading, QStringLiteral("Opening"));
    AddText(QStringLiteral("Conversion"), &Conversion, QStringLiteral("Updating database"));
    AddText(QStringLiteral("Shrinking"), &Shrinking, QStringLiteral("Shrinking database file"));
    AddText(QStringLiteral("ConvertVerDiff"), &ConvertVerDiff, QStringLiteral("Converting data to new format"));
    // Apart from Speed, the subtype names pair ISO, BEARING, LBEARING or OVERALL with a kind of
    // value. The grid is not full: RMS, 0-P and TIME exist for all four, SPEC just for ISO and
    // OVERALL, while BEARING and LBEARING have a plain name instead. A key put together from two
    // parts may therefore not exist.
    AddText(QStringLiteral("Subtype_Speed"), &Subtype_Speed, QStringLiteral("Speed"));
    AddText(QStringLiteral("Subtype_ISO_RMS"), &Subtype_ISO_RMS, QStringLiteral("ISO RMS"));
    AddText(QStringLiteral("Subtype_BEARING_RMS"), &Subtype_BEARING_RMS, QStringLiteral("BEARING RMS"));
    AddText(QStringLiteral("Subtype_LBEARING_RMS"), &Subtype_LBEARING_RMS, QStringLiteral("LBEARING RMS"));
    AddText(QStringLiteral("Subtype_OVERALL_RMS"), &Subtype_OVERALL_RMS, QStringLiteral("OVERALL RMS"));
    // The key lacks the hyphen of the shown text because it equals the member's name, which must
    // be a C++ identifier.
    AddText(QStringLiteral("Subtype_ISO_0P"), &Subtype_ISO_0P, QStringLiteral("ISO 0-P"));
    AddText(QStringLiteral("Subtype_BEARING_0P"), &Subtype_BEARING_0P, QStringLiteral("BEARING 0-P"));
    AddText(QStringLiteral("Subtype_LBEARING_0P"), &Subtype_LBEARING_0P, QStringLiteral("LBEARING 0-P"));
    AddText(QStringLiteral("Subtype_OVERALL_0P"), &Subtype_OVERALL_0P, QStringLiteral("OVERALL 0-P"));
    AddText(QStringLiteral("Subtype_ISO_TIME"), &Subtype_ISO_TIME, QStringLiteral("ISO TIME"));
    AddText(QStringLiteral("Subtype_BEARING"), &Subtype_BEARING, QStringLiteral("BEARING"));
    AddText(QStringLiteral("Subtype_LBEARING"), &Subtype_LBEARING, QStringLiteral("LBEARING"));
    AddText(QStringLiteral("Subtype_BEARING_TIME"), &Subtype_BEARING_TIME, QStringLiteral("BEARING TIME"));
    AddText(QStringLiteral("Subtype_LBEARING_TIME"), &Subtype_LBEARING_TIME, QStringLiteral("LBEARING TIME"));
    AddText(QStringLiteral("Subtype_OVERALL_TIME"), &Subtype_OVERALL_TIME, QStringLiteral("OVERALL TIME"));
    AddText(QStringLiteral("Subtype_ISO_SPEC"), &Subtype_ISO_SPEC, QStringLiteral("ISO SPEC"));
    AddText(QStringLiteral("Subtype_OVERALL_SPEC"), &Subtype_OVERALL_SPEC, QStringLiteral("OVERALL SPEC"));
    // The four level names are listed from the mildest to the most serious.
    AddText(QStringLiteral("Alert_def_Ok"), &Alert_def_Ok, QStringLiteral("Ok"));
    AddText(QStringLiteral("Alert_def_Warning"), &Alert_def_Warning, QStringLiteral("Warning"));
    AddText(QStringLiteral("Alert_def_Alert"), &Alert_def_Alert, QStringLiteral("Alert"));
    AddText(QStringLiteral("Alert_def_Danger"), &Alert_def_Danger, QStringLiteral("Danger"));
    // The %s takes the database's name. The text both asks for consent and says that the step
    // cannot be undone, so a rewording should keep both.
    AddText(QStringLiteral("Msg_ConvToNewVer"), &Msg_ConvToNewVer, QStringLiteral("Database %s is in version 1.x, will be convert to version 2.0. Do you want convert database? This action can not be undone."));
    // The "v" is already in the text, so the value put in is the bare number: "3.1" reads as
    // "v3.1".
    AddText(QStringLiteral("Msg_OpnRunOnlnOldPVX"), &Msg_OpnRunOnlnOldPVX, QStringLiteral("Data collection is running (database is locked), therefore you can open this database only in PVX 2014 v%s."));
}

strDb::~strDb() = default;
