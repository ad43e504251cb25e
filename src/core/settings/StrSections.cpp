/*
 * Registers the program's text sections from one fixed table and gives out the same table as a
 * list of names, so both follow one order. A row either points straight at a section object or
 * holds null, and a null row is resolved by name when registration runs. Afterwards the registered
 * and constructed counts are compared to notice a section that has no row.
 */
#include "settings/StrSections.h"

#include "settings/StrBearings.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrGlobalSettings.h"
#include "settings/StrManager.h"
#include "settings/StrMenu.h"

namespace {

struct OrderRow
{
    // In a row with a pointer this name only feeds GetStrSectionOrder. In a null row it is the
    // lookup key, so it must equal the name the section passes to its base constructor, as
    // "TreeNotesDlg" does.
    const char16_t* name;
    CStrSection* section; // null: looked up by name, it lives in a higher library
};

// "strTreePage " keeps its trailing blank: language files carry it.
const OrderRow kOrder[] = {
    {u"Common", &g_strCommon},
    {u"CellDlg", &g_strCellDlg},
    {u"strBearings", &g_strBearings},
    {u"strOrdaTexts", &g_strOrdaTexts},
    {u"strNotes", &g_strNotes},
    {u"Cursors", &g_strCursors},
    {u"GridType", &g_strGridType},
    {u"DataType", &g_strDataType},
    {u"InstrumentType", &g_strInstrType},
    {u"BearingsDlg", &g_strBearingsDlg},
    {u"Database", nullptr},
    {u"Menu", &g_strMenu},
    {u"NewDbMsSqlDlg", nullptr},
    {u"NewDbSQLiteDlg", nullptr},
    {u"AttacheDbSQLiteDlg", nullptr},
    {u"OpenDbDlg", nullptr},
    {u"Ribbon", &g_strRibbon},
    {u"Route", nullptr},
    {u"SensorDlg", nullptr},
    {u"Tab", nullptr},
    {u"strTreePage ", nullptr},
    {u"TreeDlg", nullptr},
    {u"TreeNotesDlg", nullptr},
    {u"TreeMarksDlg", nullptr},
    {u"TreeGroupsDlg", nullptr},
    {u"TreeSensorsDlg", nullptr},
    {u"TreePopup", nullptr},
    {u"RouteName", nullptr},
    {u"TreeSpeedDlg", nullptr},
    {u"Instr", nullptr},
    {u"ChannelSensors", &g_strChannelSensors},
    {u"TreeCopy", nullptr},
    {u"ConfirmVal", &g_strConfirmVal},
    {u"ActReference", &g_strActReference},
    {u"History", &g_strHistory},
    {u"K8100", nullptr},
    {u"IconsDlg", &g_strIconsDld},
    {u"AlertsDlg", nullptr},
    {u"TreeFilterDlg", &g_strTreeFilterDlg},
    {u"AboutDlg", &g_strInfoDlg},
    {u"strTabImage", nullptr},
    {u"HTML_Protocol", nullptr},
    {u"PageItems", &g_strPageItems},
    {u"TimeSelectDlg", nullptr},
    {u"TreeAdditInfo", nullptr},
    {u"Bands", &g_strBands},
    {u"Units", &g_strUnits},
    {u"LimitsPack", &g_strLimitsPack},
    {u"GlobalSettings", &g_strGlobalSettings},
    {u"GraphViewType", &g_strGraphViewType},
    {u"Labels", &g_strLabel},
    {u"ImportDlg", &g_strImportDlg},
    {u"RouteParamsDlg", &g_strRouteParamsDlg},
    {u"ZR8Instr", nullptr},
    {u"K2316InstrDlg", nullptr},
    {u"PvxJxCom", nullptr},
};

} // namespace

QStringList GetStrSectionOrder()
{
    QStringList names;
    // Names of sections absent from the running program are listed too, since nothing is looked up
    // here.
    for (const OrderRow& row : kOrder)
        names.append(QString::fromUtf16(row.name));
    return names;
}

void RegisterStringSections(CStrManager& manager)
{
    for (const OrderRow& row : kOrder) {
        CStrSection* section = row.section ? row.section : CStrSection::FindLiving(QString::fromUtf16(row.name));
        if (section)
            manager.Register(section);
    }
    // A null row whose section was not built in changes neither count, so it raises no message. A
    // constructed section without a row does: with 40 constructed and 39 registered the message
    // appears, though it does not say which one is absent.
    if (manager.GetSectionCount() != CStrSection::GetConstructedCount())
        manager.ShowMessage(QStringLiteral("Spatny pocet zareg. textových sekci !!!!"), QStringLiteral("Chyba"));
}

void RegisterStringSections()
{
    RegisterStringSections(GetStrManager());
}
