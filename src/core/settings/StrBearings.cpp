/*
 * Gives the English default texts for seven language sections that cover bearings, the tree
 * filter, icons, notes, references and database import. Each section pairs a constexpr table with
 * a class: a row ties a key to a QString member and its default, and the constructor names the
 * section and hands its table to AddTexts. The section objects are globals, so this happens during
 * static initialisation, before main runs. To add a text, declare the member in the header and add
 * one row here; without the row the member stays an empty string.
 */
#include "settings/StrBearings.h"

// These objects are defined above the tables their constructors read. That works because the
// tables are constexpr: constant initialisation is finished before any constructor of a global
// runs. A table that needed run-time initialisation would still be zeroed at this point. Within
// this file the objects are built from top to bottom, but the order against globals of other files
// is not fixed, so the constructor of another global must not count on these texts.
strBearings g_strBearings;
strBearingsDlg g_strBearingsDlg;
strTreeFilterDlg g_strTreeFilterDlg;
strIconsDld g_strIconsDld;
strNotes g_strNotes;
strActReference g_strActReference;
strImportDlg g_strImportDlg;

namespace {

// The compiler checks the member pointer of a row but not its key string, so renaming a member
// leaves the old key in place without an error. FTF, BSF, BPFO and BPFI are formats with two %s
// each: "0.40" and "Hz" turn the first into "FTF  ( 0.40 Hz )", and a translation has to keep both
// placeholders. The degree sign in BrgsDlgCA needs the source read in its own encoding.
// DeleteBearings and Msg_DeleteBearings have equal defaults but are separate keys, so a new
// wording must be made in both.
constexpr StrTextRow<strBearings> kBearingsTexts[] = {
    {u"BrgsDlgCpt", &strBearings::BrgsDlgCpt, u"Bearings Setting"},
    {u"BrgsDlgSaveToDB", &strBearings::BrgsDlgSaveToDB, u"Insert bearings into the database?"},
    {u"BrgsDlgFillTable", &strBearings::BrgsDlgFillTable, u"Filling table ..."},
    {u"BrgsDlgImporting", &strBearings::BrgsDlgImporting, u"Importing ..."},
    {u"BrgsDlgDeleting", &strBearings::BrgsDlgDeleting, u"Deleting ..."},
    {u"BrgsDlgSearch", &strBearings::BrgsDlgSearch, u"Find"},
    {u"BrgsDlgSelIt", &strBearings::BrgsDlgSelIt, u"Selected item"},
    {u"BrgsDlgName", &strBearings::BrgsDlgName, u"Name:"},
    {u"BrgsDlgBearing", &strBearings::BrgsDlgBearing, u"Bearing :"},
    {u"BrgsDlgSize", &strBearings::BrgsDlgSize, u"Sizes"},
    {u"BrgsDlgNB", &strBearings::BrgsDlgNB, u"NB [-]:"},
    {u"BrgsDlgBD", &strBearings::BrgsDlgBD, u"BD [mm]:"},
    {u"BrgsDlgPD", &strBearings::BrgsDlgPD, u"PD [mm]:"},
    {u"BrgsDlgCA", &strBearings::BrgsDlgCA, u"CA [°]:"},
    {u"BrgsDlgFTF", &strBearings::BrgsDlgFTF, u"FTF :"},
    {u"BrgsDlgBSF", &strBearings::BrgsDlgBSF, u"BSF :"},
    {u"BrgsDlgBPFO", &strBearings::BrgsDlgBPFO, u"BPFO :"},
    {u"BrgsDlgBPFI", &strBearings::BrgsDlgBPFI, u"BPFI :"},
    {u"BrgsDlgCoef", &strBearings::BrgsDlgCoef, u"Coefficients for defect frequencies"},
    {u"Export", &strBearings::Export, u"Export"},
    {u"Import", &strBearings::Import, u"Import"},
    {u"FTF", &strBearings::FTF, u"FTF  ( %s %s )"},
    {u"BSF", &strBearings::BSF, u"BSF  ( %s %s )"},
    {u"BPFO", &strBearings::BPFO, u"BPFO  ( %s %s )"},
    {u"BPFI", &strBearings::BPFI, u"BPFI  ( %s %s )"},
    {u"Find", &strBearings::Find, u"Find"},
    {u"Add", &strBearings::Add, u"Add"},
    {u"Remove", &strBearings::Remove, u"Remove"},
    {u"Delete", &strBearings::Delete, u"Delete"},
    {u"Ok", &strBearings::Ok, u"Ok"},
    {u"Cancel", &strBearings::Cancel, u"Cancel"},
    {u"Close", &strBearings::Close, u"Close"},
    {u"DeleteBearings", &strBearings::DeleteBearings, u"Do you want to delete selected bearings?"},
    {u"BearingLib", &strBearings::BearingLib, u"Bearing Library"},
    {u"Msg_NoName", &strBearings::Msg_NoName, u"Please enter name"},
    {u"Msg_MissParams", &strBearings::Msg_MissParams, u"Please enter all parameters"},
    {u"WndCptAddBrngs", &strBearings::WndCptAddBrngs, u"Add Bearings"},
    {u"Msg_DeleteBearings", &strBearings::Msg_DeleteBearings, u"Do you want to delete selected bearings?"},
    {u"Msg_BearingsNotFound", &strBearings::Msg_BearingsNotFound, u"No bearing found!"},
    {u"Msg_shortText", &strBearings::Msg_shortText, u"Text must be longer than two characters"},
    {u"WndCptBSett", &strBearings::WndCptBSett, u"User Bearing Database"},
    {u"SelectBearing", &strBearings::SelectBearing, u"Select one bearing"},
    {u"ImportFromMDB", &strBearings::ImportFromMDB, u"Import from service MDB"},
    {u"ErrMsg_FileNotFound", &strBearings::ErrMsg_FileNotFound, u"File not found"},
    {u"ErrMsg_FileCorrupted", &strBearings::ErrMsg_FileCorrupted, u"File corrupted"},
    {u"ErrMsg_FileCanNotWrite", &strBearings::ErrMsg_FileCanNotWrite, u"Cannot write"},
    {u"ErrMsg_FileCanNotRead", &strBearings::ErrMsg_FileCanNotRead, u"Cannot read"},
    {u"ErrMsg_ZipError", &strBearings::ErrMsg_ZipError, u"Zip Error"},
    {u"ErrMsg_VersionError", &strBearings::ErrMsg_VersionError, u"Version Error"},
    {u"ErrMsg_UndefinedError", &strBearings::ErrMsg_UndefinedError, u"Unknown Error"},
};

// FTF, BSF, BPFO and BPFI are also keys of the table above, but there they are formats and here
// plain names without placeholders. The two sets belong to different sections and classes, so take
// care which object a caller reads. Inner and PopUpInner, like Outer and PopUpOuter, share a
// default yet can be translated apart.
constexpr StrTextRow<strBearingsDlg> kBearingsDlgTexts[] = {
    {u"name", &strBearingsDlg::name, u"Name"},
    {u"NB", &strBearingsDlg::NB, u"NB"},
    {u"BD", &strBearingsDlg::BD, u"BD"},
    {u"PD", &strBearingsDlg::PD, u"PD"},
    {u"CA", &strBearingsDlg::CA, u"CA"},
    {u"FTF", &strBearingsDlg::FTF, u"FTF"},
    {u"BSF", &strBearingsDlg::BSF, u"BSF"},
    {u"BPFO", &strBearingsDlg::BPFO, u"BPFO"},
    {u"BPFI", &strBearingsDlg::BPFI, u"BPFI"},
    {u"Fixed", &strBearingsDlg::Fixed, u"Fixed ring"},
    {u"Inner", &strBearingsDlg::Inner, u"Inner"},
    {u"Outer", &strBearingsDlg::Outer, u"Outer"},
    {u"PopUpDiameter", &strBearingsDlg::PopUpDiameter, u"Select fixed ring"},
    {u"PopUpInner", &strBearingsDlg::PopUpInner, u"Inner"},
    {u"PopUpOuter", &strBearingsDlg::PopUpOuter, u"Outer"},
    {u"PopUpDelete", &strBearingsDlg::PopUpDelete, u"Delete Bearings"},
};

// Defaults can't be worked out from the keys: DCellType_wb_dmd reads "dmd_wb", with the parts the
// other way round, and the time and spec pairs do the same. OperatornOr and ParentSeparator hold
// the single characters "+" and "/" as ordinary texts, so a loaded language can replace them like
// any other row.
constexpr StrTextRow<strTreeFilterDlg> kTreeFilterDlgTexts[] = {
    {u"WndCaption", &strTreeFilterDlg::WndCaption, u"Tree Filter"},
    {u"SecText", &strTreeFilterDlg::SecText, u"Text"},
    {u"TItemTypeAll", &strTreeFilterDlg::TItemTypeAll, u"All"},
    {u"TItemTypeNode", &strTreeFilterDlg::TItemTypeNode, u"Tree Item"},
    {u"TItemTypeDCell", &strTreeFilterDlg::TItemTypeDCell, u"Data Cell"},
    {u"TNodeTypeAll", &strTreeFilterDlg::TNodeTypeAll, u"All"},
    {u"TNodeTypeMachine", &strTreeFilterDlg::TNodeTypeMachine, u"Machine"},
    {u"TNodeTypeMeasPoint", &strTreeFilterDlg::TNodeTypeMeasPoint, u"Point"},
    {u"FindTextCaption", &strTreeFilterDlg::FindTextCaption, u"Find text:"},
    {u"SecDCellType", &strTreeFilterDlg::SecDCellType, u"Data Cell"},
    {u"FindDCellTypeCaption", &strTreeFilterDlg::FindDCellTypeCaption, u"Find type:"},
    {u"DoFilterBtn", &strTreeFilterDlg::DoFilterBtn, u"Filter"},
    {u"CancelFilterBtn", &strTreeFilterDlg::CancelFilterBtn, u"Turn Off Filter"},
    {u"DoSelectBtn", &strTreeFilterDlg::DoSelectBtn, u"Select"},
    {u"EqOrGreatAlert", &strTreeFilterDlg::EqOrGreatAlert, u"Find equal or higher alert then:"},
    {u"NoneAler", &strTreeFilterDlg::NoneAler, u"< None >"},
    {u"DCellType_wb", &strTreeFilterDlg::DCellType_wb, u"wb"},
    {u"DCellType_wb_dmd", &strTreeFilterDlg::DCellType_wb_dmd, u"dmd_wb"},
    {u"DCellType_time", &strTreeFilterDlg::DCellType_time, u"time"},
    {u"DCellType_time_dmd", &strTreeFilterDlg::DCellType_time_dmd, u"dmd_time"},
    {u"DCellType_spec", &strTreeFilterDlg::DCellType_spec, u"spec"},
    {u"DCellType_spec_dmd", &strTreeFilterDlg::DCellType_spec_dmd, u"dmd_spec"},
    {u"DCellType_speed", &strTreeFilterDlg::DCellType_speed, u"speed"},
    {u"DCellType_dc", &strTreeFilterDlg::DCellType_dc, u"dc"},
    {u"DCellType_orbit", &strTreeFilterDlg::DCellType_orbit, u"orbit"},
    {u"DCellType_order", &strTreeFilterDlg::DCellType_order, u"order"},
    {u"DCellType_kryl", &strTreeFilterDlg::DCellType_kryl, u"kryl"},
    {u"DCellType_aps", &strTreeFilterDlg::DCellType_aps, u"aps"},
    {u"DCellType_smax", &strTreeFilterDlg::DCellType_smax, u"smax"},
    {u"DCellType_all", &strTreeFilterDlg::DCellType_all, u"all"},
    {u"DCellType_cl", &strTreeFilterDlg::DCellType_cl, u"cl"},
    {u"DCellType_ps", &strTreeFilterDlg::DCellType_ps, u"ps"},
    {u"OperatornOr", &strTreeFilterDlg::OperatornOr, u"+"},
    {u"ParentSeparator", &strTreeFilterDlg::ParentSeparator, u"/"},
    {u"MsgNotFound", &strTreeFilterDlg::MsgNotFound, u"Not found!"},
    {u"InfoFilterOn", &strTreeFilterDlg::InfoFilterOn, u"Filtered"},
};

// SetAs ends in a space that belongs to the text, so a word can be joined straight after it: "Set
// as " and "Machine" give "Set as Machine". WndCpt and WndCpt_item start out equal, while
// WndCpt_default has the plural "Icons"; they are three keys and change independently.
constexpr StrTextRow<strIconsDld> kIconsDldTexts[] = {
    {u"WndCpt", &strIconsDld::WndCpt, u"Icon Setting"},
    {u"WndCpt_item", &strIconsDld::WndCpt_item, u"Icon Setting"},
    {u"WndCpt_default", &strIconsDld::WndCpt_default, u"Icons Setting"},
    {u"Add", &strIconsDld::Add, u"Add"},
    {u"Delete", &strIconsDld::Delete, u"Delete"},
    {u"NoIco", &strIconsDld::NoIco, u"No icon"},
    {u"Name", &strIconsDld::Name, u"Name"},
    {u"Size", &strIconsDld::Size, u"Size"},
    {u"Type", &strIconsDld::Type, u"Default Type"},
    {u"Type_None", &strIconsDld::Type_None, u"None"},
    {u"Type_Machine", &strIconsDld::Type_Machine, u"Machine"},
    {u"Type_MP_1D", &strIconsDld::Type_MP_1D, u"1D"},
    {u"Type_MP_2D", &strIconsDld::Type_MP_2D, u"2D"},
    {u"Type_MP_3D", &strIconsDld::Type_MP_3D, u"3D"},
    {u"SetAs", &strIconsDld::SetAs, u"Set as "},
    {u"KeepRatio", &strIconsDld::KeepRatio, u"Keep Ratio"},
    {u"On", &strIconsDld::On, u"On"},
    {u"Off", &strIconsDld::Off, u"Off"},
    {u"SelectImage", &strIconsDld::SelectImage, u"Select Image"},
};

// NotesDelete is the full question, while PopUPDelete is the short menu word; the two are not
// interchangeable though both concern deleting.
constexpr StrTextRow<strNotes> kNotesTexts[] = {
    {u"NotesDelete", &strNotes::NotesDelete, u"Delete the note?"},
    {u"PopUPDelete", &strNotes::PopUPDelete, u"Delete"},
    {u"NotesColDate", &strNotes::NotesColDate, u"Date"},
    {u"NotesColBranch", &strNotes::NotesColBranch, u"Tree item"},
    {u"NotesColNote", &strNotes::NotesColNote, u"Note"},
    {u"PopUPEdit", &strNotes::PopUPEdit, u"Edit"},
    {u"PopUPPrint", &strNotes::PopUPPrint, u"Print notes"},
};

// The order of arguments matters in ItAHasRefToItB: the item that refers comes first, the item
// referred to second. "Pump" and "Motor" give "Pump has reference to Motor". The placeholders
// carry no numbers, so a translation that swaps the two items would reverse the meaning.
constexpr StrTextRow<strActReference> kActReferenceTexts[] = {
    {u"NoDeleteRef", &strActReference::NoDeleteRef, u"Following tree item(s) have reference to deleting item(s). Therefore cannot be deleted."},
    {u"ItAHasRefToItB", &strActReference::ItAHasRefToItB, u"%s has reference to %s"},
};

// The key prefix separates the two kinds of import, MDB for database files and SQL for a server
// connection, each with its own title. SQLUser and SQLPassword are captions of input fields, not
// login data.
constexpr StrTextRow<strImportDlg> kImportDlgTexts[] = {
    {u"MDBTitle", &strImportDlg::MDBTitle, u"Import PVX2011 MDB"},
    {u"MDBDatabaseFile", &strImportDlg::MDBDatabaseFile, u"Database File"},
    {u"MDBServiceDatabase", &strImportDlg::MDBServiceDatabase, u"Service Database File (pvx2010_srv_en)"},
    {u"SQLTitle", &strImportDlg::SQLTitle, u"Import PVX2011 SQL"},
    {u"SQLDriver", &strImportDlg::SQLDriver, u"Driver"},
    {u"SQLServer", &strImportDlg::SQLServer, u"Server"},
    {u"SQLUser", &strImportDlg::SQLUser, u"User"},
    {u"SQLPassword", &strImportDlg::SQLPassword, u"Password"},
    {u"SQLDBName", &strImportDlg::SQLDBName, u"Database"},
    {u"SQLErrConnect", &strImportDlg::SQLErrConnect, u"Err. Connecting Database"},
    {u"SQLErrReadDBs", &strImportDlg::SQLErrReadDBs, u"Err. Reading DB List"},
};

} // namespace

// The string passed to the base is the section's name in language files, and it is not derived
// from the class name: this section keeps the "str" prefix while "BearingsDlg" below drops it.
// Changing it cuts the section off from texts already stored under the old name.
strBearings::strBearings() : CStrSection(QStringLiteral("strBearings"))
{
    // Has to run in the constructor's body: by then the base and all QString members exist. The
    // base's own constructor could not do this, as the members are not yet built while it runs.
    AddTexts(this, kBearingsTexts);
}

// The destructor is the only virtual function the class declares, so defining it here rather than
// in the header gives the class's virtual table one home on compilers that place it with such a
// function. The QString members are destroyed before the base, whose destructor therefore must not
// touch the texts.
strBearings::~strBearings() = default;

strBearingsDlg::strBearingsDlg() : CStrSection(QStringLiteral("BearingsDlg"))
{
    AddTexts(this, kBearingsDlgTexts);
}

strBearingsDlg::~strBearingsDlg() = default;

strTreeFilterDlg::strTreeFilterDlg() : CStrSection(QStringLiteral("TreeFilterDlg"))
{
    AddTexts(this, kTreeFilterDlgTexts);
}

strTreeFilterDlg::~strTreeFilterDlg() = default;

// The section is called "IconsDlg" though the class ends in "Dld"; both spellings are in use and
// have to stay as they are.
strIconsDld::strIconsDld() : CStrSection(QStringLiteral("IconsDlg"))
{
    AddTexts(this, kIconsDldTexts);
}

strIconsDld::~strIconsDld() = default;

strNotes::strNotes() : CStrSection(QStringLiteral("strNotes"))
{
    AddTexts(this, kNotesTexts);
}

strNotes::~strNotes() = default;

strActReference::strActReference() : CStrSection(QStringLiteral("ActReference"))
{
    AddTexts(this, kActReferenceTexts);
}

strActReference::~strActReference() = default;

strImportDlg::strImportDlg() : CStrSection(QStringLiteral("ImportDlg"))
{
    // The table's row type names this class, which keeps a table of another section from being
    // passed here by mistake.
    AddTexts(this, kImportDlgTexts);
}

strImportDlg::~strImportDlg() = default;
