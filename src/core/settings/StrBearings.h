#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the plant tree's dialogs and of the import of older databases. Each class is one language section with one member per key,
// named after the key; a member holds its English default until a language file
// is loaded over it. Texts with placeholders are formats for FormatPrintf.

// Section "strBearings" (50 texts): bearing library dialogs and bearing library file errors.
class strBearings : public CStrSection
{
public:
    strBearings();
    ~strBearings() override;

    QString BrgsDlgCpt;
    QString BrgsDlgSaveToDB;
    QString BrgsDlgFillTable;
    QString BrgsDlgImporting;
    QString BrgsDlgDeleting;
    QString BrgsDlgSearch;
    QString BrgsDlgSelIt;
    QString BrgsDlgName;
    QString BrgsDlgBearing;
    QString BrgsDlgSize;
    QString BrgsDlgNB;
    QString BrgsDlgBD;
    QString BrgsDlgPD;
    QString BrgsDlgCA;
    QString BrgsDlgFTF;
    QString BrgsDlgBSF;
    QString BrgsDlgBPFO;
    QString BrgsDlgBPFI;
    QString BrgsDlgCoef;
    QString Export;
    QString Import;
    QString FTF;
    QString BSF;
    QString BPFO;
    QString BPFI;
    QString Find;
    QString Add;
    QString Remove;
    QString Delete;
    QString Ok;
    QString Cancel;
    QString Close;
    QString DeleteBearings;
    QString BearingLib;
    QString Msg_NoName;
    QString Msg_MissParams;
    QString WndCptAddBrngs;
    QString Msg_DeleteBearings;
    QString Msg_BearingsNotFound;
    QString Msg_shortText;
    QString WndCptBSett;
    QString SelectBearing;
    QString ImportFromMDB;
    QString ErrMsg_FileNotFound;
    QString ErrMsg_FileCorrupted;
    QString ErrMsg_FileCanNotWrite;
    QString ErrMsg_FileCanNotRead;
    QString ErrMsg_ZipError;
    QString ErrMsg_VersionError;
    QString ErrMsg_UndefinedError;
};

// Section "BearingsDlg" (16 texts): bearing table columns, the fixed-ring menu and defect-frequency names.
class strBearingsDlg : public CStrSection
{
public:
    strBearingsDlg();
    ~strBearingsDlg() override;

    QString name;
    QString NB;
    QString BD;
    QString PD;
    QString CA;
    QString FTF;
    QString BSF;
    QString BPFO;
    QString BPFI;
    QString Fixed;
    QString Inner;
    QString Outer;
    QString PopUpDiameter;
    QString PopUpInner;
    QString PopUpOuter;
    QString PopUpDelete;
};

// Section "TreeFilterDlg" (36 texts): the tree filter dialog.
class strTreeFilterDlg : public CStrSection
{
public:
    strTreeFilterDlg();
    ~strTreeFilterDlg() override;

    QString WndCaption;
    QString SecText;
    QString TItemTypeAll;
    QString TItemTypeNode;
    QString TItemTypeDCell;
    QString TNodeTypeAll;
    QString TNodeTypeMachine;
    QString TNodeTypeMeasPoint;
    QString FindTextCaption;
    QString SecDCellType;
    QString FindDCellTypeCaption;
    QString DoFilterBtn;
    QString CancelFilterBtn;
    QString DoSelectBtn;
    QString EqOrGreatAlert;
    QString NoneAler;
    QString DCellType_wb;
    QString DCellType_wb_dmd;
    QString DCellType_time;
    QString DCellType_time_dmd;
    QString DCellType_spec;
    QString DCellType_spec_dmd;
    QString DCellType_speed;
    QString DCellType_dc;
    QString DCellType_orbit;
    QString DCellType_order;
    QString DCellType_kryl;
    QString DCellType_aps;
    QString DCellType_smax;
    QString DCellType_all;
    QString DCellType_cl;
    QString DCellType_ps;
    QString OperatornOr;
    QString ParentSeparator;
    QString MsgNotFound;
    QString InfoFilterOn;
};

// Section "IconsDlg" (19 texts): icons and images dialogs, the image item of graph pages; "Type_" keys name the branch types 1 to 5.
class strIconsDld : public CStrSection
{
public:
    strIconsDld();
    ~strIconsDld() override;

    QString WndCpt;
    QString WndCpt_item;
    QString WndCpt_default;
    QString Add;
    QString Delete;
    QString NoIco;
    QString Name;
    QString Size;
    QString Type;
    QString Type_None;
    QString Type_Machine;
    QString Type_MP_1D;
    QString Type_MP_2D;
    QString Type_MP_3D;
    QString SetAs;
    QString KeepRatio;
    QString On;
    QString Off;
    QString SelectImage;
};

// Section "strNotes" (7 texts): the notes list and the notes dialog of tree items.
class strNotes : public CStrSection
{
public:
    strNotes();
    ~strNotes() override;

    QString NotesDelete;
    QString PopUPDelete;
    QString NotesColDate;
    QString NotesColBranch;
    QString NotesColNote;
    QString PopUPEdit;
    QString PopUPPrint;
};

// Section "ActReference" (2 texts): deleting tree items that others refer to.
class strActReference : public CStrSection
{
public:
    strActReference();
    ~strActReference() override;

    QString NoDeleteRef;
    QString ItAHasRefToItB;
};

// Section "ImportDlg" (11 texts): importing databases of the previous product generation.
class strImportDlg : public CStrSection
{
public:
    strImportDlg();
    ~strImportDlg() override;

    QString MDBTitle;
    QString MDBDatabaseFile;
    QString MDBServiceDatabase;
    QString SQLTitle;
    QString SQLDriver;
    QString SQLServer;
    QString SQLUser;
    QString SQLPassword;
    QString SQLDBName;
    QString SQLErrConnect;
    QString SQLErrReadDBs;
};

// The program's sections, constructed during static initialisation.
extern strBearings g_strBearings;
extern strBearingsDlg g_strBearingsDlg;
extern strTreeFilterDlg g_strTreeFilterDlg;
extern strIconsDld g_strIconsDld;
extern strNotes g_strNotes;
extern strActReference g_strActReference;
extern strImportDlg g_strImportDlg;
