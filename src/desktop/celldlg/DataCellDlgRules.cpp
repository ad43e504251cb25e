/*
 * Derives what the data-cell dialog shows and allows from the cells, the database and a few flags
 * handed in. The functions keep no state between calls, so a changed name, template or selection
 * needs a new call. Page and button sets start with everything off and are switched on only where
 * a condition holds.
 */
#include "celldlg/DataCellDlgRules.h"

#include "celldlg/CellDlgOwner.h"

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/DataCellSelection.h"
#include "model/dbinterface/I_Db.h"
#include "settings/EnumTexts.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

namespace DataCellDlgRules {

QString CellNotStoredText()
{
    return QStringLiteral("The database did not take the change: nothing was stored. "
                          "The dialog keeps what you entered.");
}

namespace {

bool IsSpectrumKind(int kind)
{
    return kind == DCK_Spec || kind == DCK_EnvSpec;
}

bool IsAbsLimitStaticKind(int kind)
{
    // A kind not listed here gets no static limits page, so a new kind stays without one until it
    // is added.
    switch (kind) {
    case DCK_Wideband:
    case DCK_EnvWideband:
    case DCK_Manual:
    case DCK_DC:
    case DCK_SMAX:
    case DCK_Speed:
    case DCK_SpeedProc:
        return true;
    default:
        return false;
    }
}

bool AllKinds(const CDataCellSelection& cells, bool (*test)(int))
{
    // Without this an empty selection would pass every test, as the loop finds nothing to refuse.
    if (cells.IsEmpty())
        return false;
    for (const CDataCell* cell : cells)
        if (!test(cell->GetKind()))
            return false;
    return true;
}

bool IsNoUnit(const UnitDesc& unit)
{
    return unit.IsEqual(UnitDesc());
}

// Trailing commas, blanks and line breaks of a joined list.
QString TrimListEnd(QString text)
{
    // One character goes per pass: a text ending in comma, blank and line break loses the line
    // break first, then the blank, then the comma.
    while (!text.isEmpty()) {
        const QChar c = text.back();
        if (c != u',' && c != u' ' && c != u'\t' && c != u'\r' && c != u'\n')
            break;
        text.chop(1);
    }
    return text;
}

} // namespace

QString MakeCaption(const CDataCellSelection& cells)
{
    const int kind = cells.GetCommonKind();
    if (cells.IsEmpty() || kind < 0)
        return QString::fromLatin1(kVariousName);
    return FormatPrintf(g_strCellDlg.CaptionFmt, {GetDataTypeName(kind)});
}

QString MakeNameText(const CDataCellSelection& cells)
{
    QString name;
    if (!cells.GetCommonName(name))
        return QString::fromLatin1(kVariousName);
    return name;
}

bool MakeIdLabel(const std::vector<CDataCell*>& cells, QString& text)
{
    text.clear();
    // Null entries count towards the limit here, although they print nothing below.
    if (int(cells.size()) >= kMaxIdLabelCells)
        return false;
    text = QStringLiteral("[ID: ");
    for (const CDataCell* cell : cells)
        if (cell)
            text += FormatInteger(cell->ID) + QStringLiteral(", ");
    // For cells 12 and 13 the text is "[ID: 12, 13, " before trimming; when no cell was printed,
    // the result is "[ID:]".
    text = TrimListEnd(text) + QStringLiteral("]");
    return true;
}

PageSet GetPageSet(const CDataCellSelection& cells, bool onlineDb)
{
    PageSet set;
    const bool allImages = cells.AllImage();
    const bool one = cells.GetCount() == 1;
    const bool sameQuantity = !cells.IsEmpty() && cells.AllSameQuantity();
    set.images = allImages;
    set.params = set.route = !allImages;
    // The spectrum pages need exactly one cell, while the static limits below also take several if
    // their quantity is the same.
    const bool spectrum = AllKinds(cells, IsSpectrumKind) && sameQuantity && one;
    set.bands = spectrum;
    set.statLimits = AllKinds(cells, IsAbsLimitStaticKind) && sameQuantity;
    set.specLimits = spectrum;
    // Only the first cell's id is looked at, so a new cell with id -1 in front hides the page for
    // the whole selection.
    set.editData = !cells.IsEmpty() && cells.GetCells().front()->ID > 0 && !allImages;
    set.online = !cells.IsEmpty() && onlineDb && !allImages;
    return set;
}

TemplateList ListTemplates(const CDataCellSelection& cells, I_Db* db)
{
    TemplateList list;
    // Added before the early returns, so the list is never empty and selected = 0 always names an
    // entry.
    list.entries.push_back({g_strCommon.NoSubtype, 0});
    int subType = 0;
    if (!cells.GetCommonSubType(subType))
        return list;
    list.commonKind = true;
    if (!db)
        return list;
    const int kind = cells.GetCommonKind();
    const int firstSubType = cells.GetCells().front()->SubType;
    // The kind is read from the definition packed in Data, so each record is unpacked before it
    // can be compared.
    for (const SubTypeRec& rec : db->SubTypes) {
        CellMeasDef def;
        def.ReadFrom(rec.Data.data());
        if (def.kind != kind)
            continue;
        // Taken before the push, the size is the index this entry is about to get: 1 for the first
        // match after entry 0. A template of another kind, or one missing from the cache, leaves
        // entry 0 selected.
        if (rec.ID == firstSubType && list.selected == 0)
            list.selected = int(list.entries.size());
        list.entries.push_back({rec.Name, rec.ID});
    }
    return list;
}

TemplateButtons GetTemplateButtons(bool commonKind, bool anyData, int selectedIndex, int selectedId)
{
    TemplateButtons buttons;
    if (!commonKind)
        return buttons;
    buttons.combo = !anyData;
    // Id 14 stays locked; 15 is the first that can be deleted, and only while no cell has data.
    buttons.deleteTemplate = !anyData && selectedId > kLastDefaultTemplateId;
    buttons.saveTemplate = selectedIndex == 0;
    return buttons;
}

bool MustAskBeforeTemplate(bool hasParamsPage, int pageTemplateId, bool settingsUntouched)
{
    // With touched settings, a page whose template id is 0 leads to the question, one with id 20
    // does not; a missing page counts like id 0.
    return !((hasParamsPage && pageTemplateId > 0) || settingsUntouched);
}

bool IsDeletableTemplate(int selectedIndex, int templateId)
{
    return selectedIndex > 0 && templateId > kLastDefaultTemplateId;
}

QString ListTemplateUsers(I_Db* db, int templateId, const std::vector<CDataCell*>& edited)
{
    if (!db || !db->TreeRoot)
        return QString();
    std::vector<CDataCell*> all;
    db->TreeRoot->CollectCells(all);
    QString text;
    int listed = 0;
    for (const CDataCell* cell : all) {
        if (cell->SubType != templateId)
            continue;
        bool isEdited = false;
        // Compared by id rather than by pointer, so another object for the same cell is left out
        // as well.
        for (const CDataCell* own : edited)
            if (own && own->ID == cell->ID)
                isEdited = true;
        if (isEdited)
            continue;
        text += cell->GetPath(true) + QStringLiteral(", \n");
        // Only listed cells count, so edited ones do not use up the limit.
        if (++listed >= kMaxListedTemplateUsers)
            break;
    }
    return TrimListEnd(text);
}

bool IsBlankName(const QString& name)
{
    return IsBlankText(name);
}

QString CleanName(const QString& name)
{
    if (name == QLatin1String(kVariousName))
        return name;
    QString clean = name;
    clean.replace(u'\'', u'~');
    clean.replace(u'"', u'~');
    return clean;
}

bool GetLimitsDisplayUnit(const std::vector<CDataCell*>& cells, const ICellDlgOwner* owner, UnitDesc& unit)
{
    unit = UnitDesc();
    const CDataCell* first = nullptr;
    UnitDesc common;
    bool seen = false;
    for (const CDataCell* cell : cells) {
        if (!cell)
            continue;
        const int kind = cell->GetKind();
        if (kind < 1 || kind > 20 || (first && kind != first->GetKind()))
            return false;
        if (!first)
            first = cell;
        UnitDesc shown;
        GetCellDisplayUnit(cell, shown);
        if (!seen) {
            if (IsNoUnit(shown))
                continue;
            common = shown;
            seen = true;
        } else if (!shown.IsEqual(common)) {
            return false;
        }
    }
    // Covers an empty list, a list of nulls and cells that all lack a display unit.
    if (!first || !seen)
        return false;
    // For a single cell the unit reported by the owner goes before the cell's own, unless the
    // owner has none to give or answers "no unit".
    if (cells.size() == 1 && owner) {
        UnitDesc windowUnit;
        if (owner->GetShownCellDisplayUnit(first, windowUnit) && !IsNoUnit(windowUnit)) {
            unit = windowUnit;
            return true;
        }
    }
    unit = first->GetDisplayUnit(true);
    return true;
}

} // namespace DataCellDlgRules
