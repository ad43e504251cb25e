/*
 * Declares the application shell's language sections as classes whose public strings are read
 * directly by the code that shows them. Each object is a CStrSection, whose table ties a key and
 * an English default to the address of a member. Loading a language file through the base class
 * overwrites the registered members in place, so readers need no lookup by key. A caption already
 * copied elsewhere does not follow a later load and has to be fetched again.
 */
#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the application shell. Each class is one language section with one member per key,
// named after the key; a member holds its English default until a language file
// is loaded over it. Texts with placeholders are formats for FormatPrintf.

// Section "Menu" (133 texts): captions of the ribbon's tabs, panels and buttons and of a few context-menu entries.
class strMenu : public CStrSection
{
public:
    strMenu();
    // Ends in the base destructor, which takes the section out of the list that
    // CStrSection::FindLiving searches.
    ~strMenu() override;

    // A value assigned to a registered member lasts until the next load overwrites it, and
    // UpdateFile would write it to the language file as the current text.
    QString Tree;
    QString Tree_New;
    QString Tree_SqLite;
    QString Tree_MSSqlServer;
    QString Tree_Open;
    QString Tree_Close;
    QString Tree_OpenAll;
    QString Tree_CloseAll;
    QString Items;
    QString Items_TreeItem;
    QString Items_MeasPoint;
    QString Items_MP1;
    QString Items_MP2;
    QString Items_MP3;
    QString Items_DataCell;
    QString Items_Delete;
    QString Items_Properties;
    QString Items_EditData;
    QString Items_Filtration;
    QString Edit;
    QString Edit_Copy;
    QString Edit_Cut;
    QString Edit_Paste;
    QString TreeWindow;
    QString Setup;
    QString Sensors;
    QString Bearings;
    QString Alerts;
    QString Fastview;
    QString Notes;
    QString History;
    QString Templates;
    QString AdditInfo;
    QString MultiGraph;
    QString NextMachine;
    QString NextMeasPoint;
    QString AutoGenItmSum;
    QString ResetViewParam;
    QString Graph;
    QString ZoomDialog;
    QString CursorAlign;
    QString TimeAlign;
    QString ViewUnit;
    QString Graphs;
    QString Graphs_Cascade;
    QString Graphs_Deploy;
    QString Graphs_Tile;
    QString Graphs_Horizontal;
    QString Graphs_Vertical;
    QString Graph_Marks;
    QString Graph_ShowMarks;
    QString Graph_ChangeLayer;
    QString Graph_ScrollLine;
    QString Graph_AddCursorMarks;
    QString Setup_XUnit;
    QString Setup_XUnitCPM;
    QString Setup_XUnitRPM;
    QString Setup_XUnitCPS;
    QString Setup_XUnitHZ;
    QString Setup_XUnitMS;
    QString Quantity;
    QString Acc;
    QString Vel;
    QString Disp;
    QString Set1X;
    QString PeakJump;
    // The order of declaration has no effect on language files: sections write their keys in the
    // order in which they were registered.
    QString Toolbar_Page;
    QString Page_New;
    QString Page_Open;
    QString Page_Close;
    QString Page_Delete;
    QString Page_Print;
    QString Page_Save;
    QString Page_SaveAs;
    QString Page_SaveAsTemplate;
    QString Page_Expand;
    QString Page_Rename;
    QString Page_Add;
    QString Page_EditBox;
    QString Page_TimeBox;
    QString Page_Image;
    QString Page_Report;
    QString Page_Rep_Structure;
    QString Page_Rep_Alarm;
    QString Page_Rep_Basic;
    QString Page_Rep_Statistics;
    QString Page_Rep_MissedMeasurements;
    QString Instrument;
    QString Data;
    QString Data_Send;
    QString Data_Receive;
    QString Data_StoreToTree;
    QString Instrument_Select;
    QString Graph_AutoScale;
    QString Graph_CursorType;
    QString Graph_GraphType;
    QString Graphs_TrendLimits;
    QString BandView;
    QString DataSelection;
    QString MinMaxGraph;
    QString Route;
    QString Route_New;
    QString Route_Delete;
    QString Route_Rename;
    QString Route_DeleteItems;
    QString Tools;
    QString Fonts;
    QString Font_DataCell;
    QString Font_TreeItem;
    QString Settings;
    QString Info;
    QString Shortcut;
    QString Manage;
    QString Backup;
    QString Backup_Backup;
    QString Backup_Restore;
    QString Manage_Tree;
    QString Tree_Export;
    QString Tree_Delete;
    QString Tree_Synchronize;
    QString Tree_Copy;
    QString Icons;
    QString DisplayIcons;
    QString SettingIcons;
    QString TabCptHelp;
    QString SecCptHelp;
    QString BtnCptAbout;
    QString BtnCptHelp;
    QString BtnCptUpdate;
    QString Online;
    QString Auto;
    QString Manual;
    QString DataCollect;
};

// Section "Ribbon" (40 texts): the ribbon bar's own menu, its quick-access customisation and the keyboard-shortcut dialog.
class strRibbon : public CStrSection
{
public:
    strRibbon();
    ~strRibbon() override;

    // A new text needs a member here and its registration with AddText or AddTexts; without that
    // the member stays empty and no file can fill it. The key is a string given at registration,
    // so renaming a member alone does not rename the key in existing files.
    QString RIB_CUSTOMIZE;
    QString RIB_REMOVE;
    QString RIB_ADD;
    QString RIB_MORE_COMANDS;
    QString RIB_PLACE_BELLOW;
    QString RIB_PLACE_ABOVE;
    QString RIB_PLACE_QAT_BELLOW;
    QString RIB_PLACE_QAT_ABOVE;
    QString RIB_MINIMIZE;
    QString RIB_PRINT_PREVIEW;
    QString RIB_PRINT;
    QString RIB_ZOOM;
    QString RIB_ONEPAGE;
    QString RIB_TWOPAGE;
    QString RIB_PREVIEW;
    QString RIB_SHORTCUTS;
    QString CD_TITLE;
    QString CD_CHOOSE_COMMAND;
    QString CD_COMMANDS;
    QString CD_BTN_ADD;
    QString CD_BTN_REMOVE;
    QString CD_BTN_RESET;
    QString CD_BTN_SHOW_QAT;
    QString CD_BTN_KBSHORTCUTS;
    QString CD_BTN_CUSTOMIZE;
    QString CD_MSG_RESET;
    QString KB_TITLE;
    QString KB_CATEGORIES;
    QString KB_COMMANDS;
    QString KB_CURRKEYS;
    QString KB_PRESSNEWKEY;
    QString KB_SETACCELERATOR;
    QString KB_ASSIGNEDTO;
    QString KB_DESCRIPTION;
    QString KB_BTN_ASSIGN;
    QString KB_BTN_REMOVE;
    QString KB_BTN_RESETALL;
    QString KB_BTN_CLOSE;
    QString KB_MSG_RESETKEYB;
    QString KB_MSG_DEFAULTVIEW;
};

// Section "AboutDlg" (2 texts): the about window; "Version" is drawn as "%s %d.%d.%d".
class strInfoDlg : public CStrSection
{
public:
    strInfoDlg();
    ~strInfoDlg() override;

    QString Dlg_Title;
    // The form "%s %d.%d.%d" has the signature "tiii", one text and three integers. On loading, a
    // translation must match its default in this: against such a default "%s v%d.%d.%d" is
    // accepted, while "%s %d.%d" is replaced by the default.
    QString Version;
};

// The program's sections, constructed during static initialisation.
extern strMenu g_strMenu;
// The order of static initialisation between source files is not fixed, so constructors of static
// objects elsewhere must not rely on these texts being filled.
extern strRibbon g_strRibbon;
// The base constructor enters a section only in the list of living ones. CStrManager::LoadLanguage
// and UpdateLanguageFile reach just those sections that were passed to CStrManager::Register.
extern strInfoDlg g_strInfoDlg;
