/*
 * Keeps the rows of a bands grid as a plain list, without any widget. Load turns the item's own
 * and inherited bands into rows, the editing methods change only that list, and ApplyChanges
 * compares it with what the item stores and writes it back. The editable flag set in Load steers
 * the rest: editable rows can be renamed, deleted, validated and saved as bands, while the others
 * reach the item only as guids in its ignore list. Rows are addressed by index, so indexes and row
 * pointers held by a caller go stale after Load, Add or Delete.
 */
#include "tree/itemdlg/BandRowModel.h"

#include "common/TextHelpers.h"
#include "common/Units.h"
#include "model/BandXml.h"
#include "model/Branch.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {

// Strips trailing breaks in any mix, so "A\r\n\n" becomes "A"; breaks inside the text stay.
void ChopLineBreaks(QString& text)
{
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\r')))
        text.chop(1);
}

// Searches depth first and compares ids of branches only, because a cell may carry the same number
// as a branch.
I_DB_TreeItem* FindBranch(I_DB_TreeItem* item, int id)
{
    if (!item)
        return nullptr;
    if (item->GetItemClass() == kItemClassBranch && item->ID == id)
        return item;
    for (I_DB_TreeItem* child : item->GetChildren()) {
        if (child->GetItemClass() != kItemClassBranch)
            continue;
        if (I_DB_TreeItem* found = FindBranch(child, id))
            return found;
    }
    return nullptr;
}

} // namespace

BandRowModel::BandRowModel(I_DB_TreeItem* item, InUseFn inUse) : m_branch(item), m_inUse(std::move(inUse)) {}

// A negative id means "own" for both kinds of item, a positive one only for a branch. For a cell
// with ID 12, a band with branchId 12 belongs to branch 12, not to the cell.
bool BandRowModel::IsOwnId(int id) const
{
    return id < 0 || (m_branch && m_branch->GetItemClass() == kItemClassBranch && id == m_branch->ID);
}

bool BandRowModel::IsUsedByPack(int row) const
{
    if (row < 0 || row >= int(m_rows.size()) || !m_inUse)
        return false;
    QString report;
    return m_inUse(m_rows[size_t(row)].guid, report);
}

QStringList BandRowModel::DetectTexts() { return {g_strCommon.RMS, g_strCommon.MAX}; }

// The order must match the unit values 1 to 5, because the grid pairs texts and values by
// position.
QStringList BandRowModel::UnitTexts()
{
    return {GetUnitText(UnitDesc(UR_Hz, UP_None)), GetUnitText(UnitDesc(UR_RPM, UP_None)),
            GetUnitText(UnitDesc(25, UP_None)), GetUnitText(UnitDesc(24, UP_None)), g_strUnits.xOrd};
}

void BandRowModel::Load()
{
    m_rows.clear();
    if (!m_branch)
        return;
    BandList bands;
    const bool cell = m_branch->GetItemClass() != kItemClassBranch;
    // A cell's own ignore list is shown as the Used boxes, not applied.
    CollectEffectiveBands(m_branch, bands, 1, cell ? 1 : 0);
    // The stable sort keeps bands of equal name in the order in which they were collected.
    std::stable_sort(bands.begin(), bands.end(),
                     [](const std::unique_ptr<BandXml>& a, const std::unique_ptr<BandXml>& b) { return a->name < b->name; });
    const QString ignored = m_branch->GetIgnoredInheritedBands();
    I_DB_TreeItem* root = m_branch->GetRoot();
    for (const std::unique_ptr<BandXml>& band : bands) {
        BandRow row;
        row.guid = band->guid;
        // The ignore list is one string of guids, each closed by a semicolon as ApplyChanges
        // writes it, so a substring test finds a band.
        row.used = !band->ignore && !ignored.contains(band->guid);
        row.name = band->name;
        row.min = band->min;
        row.max = band->max;
        row.detect = band->detectTp;
        row.unit = band->unit;
        row.ownerId = band->branchId;
        // Own bands are handed out with branchId -1 or the branch's id.
        I_DB_TreeItem* owner = IsOwnId(row.ownerId) ? m_branch : FindBranch(root, row.ownerId);
        // A band whose owner is not found in the tree also becomes editable, and its ownerId is
        // then replaced like that of an own band.
        row.editable = !owner || owner == m_branch;
        if (owner && owner != m_branch)
            row.inheritedFrom = owner->GetPath(true);
        if (row.editable)
            row.ownerId = cell ? -1 : m_branch->ID;
        m_rows.push_back(row);
    }
}

// The pointer leads into m_rows and is null for an index out of range.
BandRow* BandRowModel::Row(int index)
{
    return index >= 0 && index < int(m_rows.size()) ? &m_rows[size_t(index)] : nullptr;
}

// With rows "Alpha" and "Gear", the name "beta" gets index 1: "alpha" is less, "gear" is not. An
// equal name goes in front of the existing one, and an empty list gives 0.
int BandRowModel::AddPosition(const QString& name) const
{
    const QString lower = name.toLower();
    for (size_t i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].name.toLower() >= lower)
            return int(i);
    }
    return int(m_rows.size());
}

int BandRowModel::Add(const QString& name, int detect, int unit, const QString& guid)
{
    BandRow row;
    row.guid = guid;
    row.name = name;
    // A detector the column does not offer would be stored as 0.
    row.detect = detect == kDetectMax ? kDetectMax : kDetectRms;
    // A unit outside 1 to 5 has no entry in the grid's list and becomes 1, Hz. The limits keep the
    // BandRow defaults, 100 and 200.
    row.unit = unit >= 1 && unit <= 5 ? unit : 1;
    row.ownerId = m_branch && m_branch->GetItemClass() == kItemClassBranch ? m_branch->ID : -1;
    const int at = AddPosition(name);
    m_rows.insert(m_rows.begin() + at, row);
    return at;
}

// The row keeps its place even if the new name sorts elsewhere, so the caller's indexes stay
// valid.
bool BandRowModel::Rename(int row, const QString& name)
{
    BandRow* r = Row(row);
    if (!r || !r->editable)
        return false;
    r->name = name;
    return true;
}

bool BandRowModel::CanSwitchOff(int row, QString& warning) const
{
    // Two cases share this exit: a bad index gives false, and a valid row without a usage callback
    // gives true.
    if (row < 0 || row >= int(m_rows.size()) || !m_inUse)
        return row >= 0 && row < int(m_rows.size());
    QString report;
    if (!m_inUse(m_rows[size_t(row)].guid, report))
        return true;
    ChopLineBreaks(report);
    warning = g_strBands.Msg_InfoBndUsedInLimPck + FormatPrintf(QStringLiteral(":\n%s"), {report});
    ChopLineBreaks(warning);
    return false;
}

bool BandRowModel::SetUsed(int row, bool used, QString& warning)
{
    BandRow* r = Row(row);
    if (!r)
        return false;
    // Packs are asked only when a ticked row is being cleared; ticking a row, or clearing one that
    // is already clear, goes through unasked.
    if (r->used && !used && !CanSwitchOff(row, warning))
        return false;
    r->used = used;
    return true;
}

// One editable row is enough here. Use by limit packs is not looked at; Delete sorts those rows
// out and explains them.
bool BandRowModel::CanDelete(const std::vector<int>& rows) const
{
    return std::any_of(rows.begin(), rows.end(), [this](int row) {
        return row >= 0 && row < int(m_rows.size()) && m_rows[size_t(row)].editable;
    });
}

// The returned indexes count the rows as they stood before the deletion: if rows 1 and 3 are given
// and only 1 goes, the result is 3.
std::vector<int> BandRowModel::Delete(std::vector<int> rows, QString& warning)
{
    std::erase_if(rows, [this](int row) { return row < 0 || row >= int(m_rows.size()) || !m_rows[size_t(row)].editable; });
    if (rows.empty())
        return {};
    QString message = g_strBands.Msg_CantDelBndIsUsed;
    bool anyUsed = false;
    std::vector<int> kept;
    std::vector<int> gone;
    if (m_packUsers) {
        // The cell page: a band is listed once per working pack that uses it.
        std::unordered_set<QString> keptGuids;
        for (int row : rows) {
            const int users = m_packUsers(m_rows[size_t(row)].guid);
            for (int n = 0; n < users; ++n)
                message += m_rows[size_t(row)].name + QLatin1Char('\n');
            if (users > 0)
                keptGuids.insert(m_rows[size_t(row)].guid);
        }
        // The split goes by guid, so it needs the complete set from the loop above.
        for (int row : rows)
            (keptGuids.count(m_rows[size_t(row)].guid) ? kept : gone).push_back(row);
        if (!keptGuids.empty()) {
            // The text ends in its two line breaks, written "<LF>" in the defaults.
            QString head = g_strBands.Msg_CantDelBndIsUsed;
            // Only the fixed text gets its breaks replaced; the band names are cut off behind the
            // raw text's length and appended unchanged.
            head.replace(QStringLiteral("<LF>"), QStringLiteral("\n"));
            warning = head + message.mid(g_strBands.Msg_CantDelBndIsUsed.size());
        }
        // Erasing from the highest index down keeps the lower ones valid, and a duplicate would
        // remove a neighbour: 2, 4, 2 becomes 4, 2.
        std::sort(gone.begin(), gone.end(), std::greater<int>());
        gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
        for (int row : gone)
            m_rows.erase(m_rows.begin() + row);
        return kept;
    }
    for (int row : rows) {
        QString report;
        if (m_inUse && m_inUse(m_rows[size_t(row)].guid, report)) {
            message += m_rows[size_t(row)].name + QStringLiteral(" -> ") + report + QLatin1Char('\n');
            anyUsed = true;
            kept.push_back(row);
        } else {
            gone.push_back(row);
        }
    }
    // Without a band in use the message holds just its heading, so warning is left untouched.
    if (anyUsed) {
        ChopLineBreaks(message);
        warning = message;
    }
    std::sort(gone.begin(), gone.end(), std::greater<int>());
    gone.erase(std::unique(gone.begin(), gone.end()), gone.end());
    for (int row : gone)
        m_rows.erase(m_rows.begin() + row);
    return kept;
}

// One row can add two lines: min and max both -5 are reported as equal and as below zero.
// Inherited rows are skipped because their limits are not written from here.
QString BandRowModel::Validate() const
{
    QString message;
    for (const BandRow& r : m_rows) {
        if (!r.editable)
            continue;
        if (r.min > r.max)
            message += r.name + QStringLiteral(" - ") + g_strBands.Msg_MinHighMax + QLatin1Char('\n');
        if (r.min == r.max)
            message += r.name + QStringLiteral(" - ") + g_strBands.Msg_MinEqlMax + QLatin1Char('\n');
        if (r.min < 0)
            message += r.name + QStringLiteral(" - ") + g_strBands.Msg_MinLesZero + QLatin1Char('\n');
    }
    return message;
}

bool BandRowModel::ApplyChanges(bool& changed, bool* reevaluate) const
{
    changed = false;
    if (reevaluate)
        *reevaluate = false;
    if (!m_branch)
        return false;
    QString ignore;
    std::vector<const BandRow*> own;
    for (const BandRow& r : m_rows) {
        if (r.editable)
            own.push_back(&r);
        else if (!r.used)
            ignore += r.guid + QLatin1Char(';');
    }
    // This is written before the bands are compared, so the ignore list is stored even when the
    // method returns false.
    m_branch->SetIgnoredInheritedBands(ignore);

    BandList current;
    m_branch->GetBands(current, true);
    // The loop below walks the stored bands, so a row that was merely added shows up only through
    // this count.
    bool equal = current.size() == own.size();
    std::unordered_map<QString, const BandRow*> byGuid;
    for (const BandRow* r : own)
        byGuid.emplace(r->guid, r);
    for (const std::unique_ptr<BandXml>& band : current) {
        const auto it = byGuid.find(band->guid);
        if (it == byGuid.end() || it->second->name != band->name || it->second->min != band->min ||
            it->second->max != band->max || it->second->unit != band->unit ||
            it->second->detect != band->detectTp || (it->second->used ? 0 : 1) != (band->ignore ? 1 : 0)) {
            // One difference settles equal; the loop goes on only to learn whether a changed or
            // deleted band is used by a working pack.
            equal = false;
            // Only a band that a working pack evaluates needs the stored data evaluated again.
            if (!reevaluate || !m_packUsers)
                break;
            if (m_packUsers(band->guid) > 0) {
                *reevaluate = true;
                break;
            }
        }
    }
    if (equal)
        return false;
    BandList bands;
    for (const BandRow* r : own) {
        auto band = std::make_unique<BandXml>();
        band->guid = r->guid;
        band->name = r->name;
        band->min = r->min;
        band->max = r->max;
        band->unit = r->unit;
        band->detectTp = r->detect;
        band->ignore = r->used ? 0 : 1;
        // The value -1 marks an own band, which is how IsOwnId recognises it on the next Load.
        band->branchId = -1;
        bands.push_back(std::move(band));
    }
    m_branch->SetBands(bands);
    changed = true;
    return true;
}
