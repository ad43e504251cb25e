/*
 * Lists the bearings of one or several selected branches and edits them together. Two parallel
 * vectors carry the state: entry i of m_bearings holds the values, and entry i of m_rows holds the
 * pairs of bearing id and branch id where that bearing occurs. Load fills both once; adding,
 * expanding and changing the fixed ring stay in memory until ApplyChanges hands each branch its
 * list, whereas Remove deletes through the branches at once. Whatever inserts or erases a line
 * must do so in both vectors.
 */
#include "tree/itemdlg/TreeBearingsModel.h"

#include "model/BearingLibrary.h"
#include "model/Branch.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"

#include <algorithm>

TreeBearingsModel::TreeBearingsModel(std::vector<CBranch*> selection)
    : m_selection(std::move(selection))
{
}

void TreeBearingsModel::Load()
{
    // A repeated call returns here, so edits made since the first load are kept.
    if (m_loaded)
        return;
    m_loaded = true;
    m_bearings = CollectBearings(m_selection);
    BuildRows(m_selection, m_bearings, m_rows);
}

// A single branch also shows what it inherits; with several, just their own bearings are gathered,
// duplicates included, and BuildRows merges those.
std::vector<BearingRec> TreeBearingsModel::CollectBearings(const std::vector<CBranch*>& selection)
{
    std::vector<BearingRec> out;
    if (selection.size() == 1) {
        if (selection.front())
            selection.front()->GetInheritedBearings(out);
        return out;
    }
    for (CBranch* b : selection) {
        std::vector<BearingRec> own;
        if (b && b->GetBearings(own))
            out.insert(out.end(), own.begin(), own.end());
    }
    return out;
}

// ID and TreeId are left out because they differ from branch to branch. Numbers are compared
// exactly, so the slightest difference gives a separate row.
bool TreeBearingsModel::SameBearing(const BearingRec& a, const BearingRec& b)
{
    return a.Name == b.Name && a.NB == b.NB && a.BD == b.BD && a.PD == b.PD && a.CA == b.CA && a.FTF == b.FTF
        && a.BSF == b.BSF && a.BPFO == b.BPFO && a.BPFI == b.BPFI && a.Ver == b.Ver && a.Fixed == b.Fixed;
}

void TreeBearingsModel::BuildRows(const std::vector<CBranch*>& selection, std::vector<BearingRec>& bearings,
                                  std::vector<BearingRow>& rows)
{
    rows.clear();
    if (selection.size() == 1) {
        const int own = selection.front() ? selection.front()->ID : 0;
        for (const BearingRec& b : bearings) {
            BearingRow row;
            row.occurrences.push_back({b.ID, b.TreeId});
            // For a single branch inAll means "own": an inherited bearing carries another TreeId
            // and gets false.
            row.inAll = b.TreeId == own;
            rows.push_back(row);
        }
        return;
    }
    // Equal bearings are merged into one row. With branches 5 and 8 selected, records (1, 5) and
    // (9, 8) of the same bearing give one row with inAll set, while a bearing found only in 5 gets
    // its own row without it.
    std::vector<BearingRec> remaining = std::move(bearings);
    std::vector<BearingRec> references;
    while (!remaining.empty()) {
        const BearingRec reference = remaining.front();
        remaining.erase(remaining.begin());
        BearingRow row;
        row.occurrences.push_back({reference.ID, reference.TreeId});
        // Running backwards lets a match be erased without shifting the entries still to be
        // compared.
        for (std::size_t i = remaining.size(); i-- > 0;) {
            if (SameBearing(remaining[i], reference)) {
                row.occurrences.push_back({remaining[i].ID, remaining[i].TreeId});
                remaining.erase(remaining.begin() + std::ptrdiff_t(i));
            }
        }
        row.inAll = std::all_of(selection.begin(), selection.end(), [&](const CBranch* b) {
            return std::any_of(row.occurrences.begin(), row.occurrences.end(),
                               [&](const std::pair<int, int>& o) { return b && o.second == b->ID; });
        });
        references.push_back(reference);
        rows.push_back(row);
    }
    // References were collected in step with rows, which restores the match by index between the
    // two vectors.
    bearings = std::move(references);
}

QString TreeBearingsModel::CellText(const BearingRec& b, int column)
{
    switch (column) {
    case 0:
        return b.Name;
    case 9:
        return b.Fixed ? g_strBearingsDlg.Outer : g_strBearingsDlg.Inner;
    default:
        break;
    }
    if (column < 1 || column > 8)
        return QString();
    // With Ver set, columns 1 to 4 show the "none" text, while the values in 5 to 8 are still
    // printed.
    if (column <= 4 && b.Ver)
        return g_strCommon.None;
    const double values[] = {b.NB, b.BD, b.PD, b.CA, b.FTF, b.BSF, b.BPFO, b.BPFI};
    return FormatBearingValue(values[column - 1]);
}

// The name alone decides, so a bearing with a listed name is refused even if its values differ;
// for a single branch, inherited names count as well.
bool TreeBearingsModel::AddBearing(BearingRec bearing)
{
    for (const BearingRec& b : m_bearings) {
        if (b.Name == bearing.Name)
            return false;
    }
    if (bearing.Fixed != 0 && bearing.Fixed != 1)
        bearing.Fixed = 1;
    // Fixed is settled beforehand because the cage frequency depends on which ring stands still.
    CalcFTF(bearing);
    BearingRow row;
    row.inAll = true;
    for (CBranch* b : m_selection)
        row.occurrences.push_back({bearing.ID, b ? b->ID : 0});
    m_bearings.push_back(bearing);
    m_rows.push_back(row);
    return true;
}

QString TreeBearingsModel::AddBearings(const std::vector<BearingRec>& chosen)
{
    QString refused;
    for (BearingRec b : chosen) {
        // Each candidate uses up a temporary id, counted downwards, even if it is refused. Of two
        // chosen bearings with the same name the second is refused, as the first is already
        // listed.
        b.ID = m_nextTempId--;
        if (!AddBearing(b))
            refused += b.Name + QStringLiteral(", \n");
    }
    return refused;
}

// Null tells that the id belongs to a branch outside the selection, such as the owner of an
// inherited bearing.
CBranch* TreeBearingsModel::BranchOfId(int id) const
{
    for (CBranch* b : m_selection) {
        if (b && b->ID == id)
            return b;
    }
    return nullptr;
}

bool TreeBearingsModel::HeldByEdited(const BearingRow& row) const
{
    return std::any_of(row.occurrences.begin(), row.occurrences.end(),
                       [&](const std::pair<int, int>& o) { return BranchOfId(o.second) != nullptr; });
}

// One removable line is enough, since Remove skips the others; MenuAllowed is stricter and wants
// inAll on every line.
bool TreeBearingsModel::RemoveEnabled(const std::vector<int>& lines) const
{
    return std::any_of(lines.begin(), lines.end(), [&](int line) {
        return line >= 0 && line < int(m_rows.size()) && HeldByEdited(m_rows[std::size_t(line)]);
    });
}

bool TreeBearingsModel::MenuAllowed(const std::vector<int>& lines) const
{
    // Needed because all_of returns true for an empty range.
    if (lines.empty())
        return false;
    return std::all_of(lines.begin(), lines.end(),
                       [&](int line) { return line >= 0 && line < int(m_rows.size()) && m_rows[std::size_t(line)].inAll; });
}

void TreeBearingsModel::Remove(std::vector<int> lines)
{
    if (m_rows.size() != m_bearings.size())
        return;
    // Sorted, without duplicates and walked from the end, the remaining line numbers stay valid
    // while rows are erased.
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const int line = *it;
        if (line < 0 || line >= int(m_rows.size()) || !HeldByEdited(m_rows[std::size_t(line)]))
            continue;
        // A bearing the database keeps keeps its line, and the removal ends
        // there: the database said why once.
        bool removed = true;
        for (const std::pair<int, int>& o : m_rows[std::size_t(line)].occurrences) {
            CBranch* branch = BranchOfId(o.second);
            if (branch && !branch->DeleteBearing(o.first)) {
                removed = false;
                break;
            }
        }
        // Lines further down the list have already been removed and stay so; those above are not
        // tried.
        if (!removed)
            return;
        m_rows.erase(m_rows.begin() + line);
        m_bearings.erase(m_bearings.begin() + line);
    }
}

// Any nonzero outer counts as the outer ring. The calculated values follow at once, but the
// branches see them only after ApplyChanges.
void TreeBearingsModel::SetFixedRing(const std::vector<int>& lines, int outer)
{
    for (int line : lines) {
        if (line < 0 || line >= int(m_bearings.size()))
            continue;
        BearingRec& b = m_bearings[std::size_t(line)];
        b.Fixed = outer ? 1 : 0;
        CalcFTF(b);
    }
}

// Gives a bearing to the selected branches that lack it: with 5, 8 and 9 selected, a row held by 5
// gains entries for 8 and 9 under fresh temporary ids. An inherited bearing of a single branch
// becomes its own this way.
void TreeBearingsModel::Expand(const std::vector<int>& lines)
{
    if (m_rows.size() != m_bearings.size())
        return;
    for (int line : lines) {
        if (line < 0 || line >= int(m_rows.size()) || m_rows[std::size_t(line)].inAll)
            continue;
        BearingRow& row = m_rows[std::size_t(line)];
        for (CBranch* b : m_selection) {
            const bool has = std::any_of(row.occurrences.begin(), row.occurrences.end(),
                                         [&](const std::pair<int, int>& o) { return b && o.second == b->ID; });
            if (b && !has)
                row.occurrences.push_back({m_nextTempId--, b->ID});
        }
        row.inAll = true;
    }
}

int TreeBearingsModel::ApplyChanges()
{
    if (m_rows.size() != m_bearings.size())
        return 0;
    for (CBranch* branch : m_selection) {
        if (!branch)
            continue;
        std::vector<BearingRec> records;
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            for (const std::pair<int, int>& o : m_rows[i].occurrences) {
                // Occurrences in other branches are passed over, so an inherited bearing is not
                // copied into the edited branch.
                if (o.second != branch->ID)
                    continue;
                // The values are shared by the whole row; only the id and the branch are specific
                // to the occurrence.
                BearingRec copy = m_bearings[i];
                copy.ID = o.first;
                copy.TreeId = branch->ID;
                records.push_back(copy);
            }
        }
        // A branch whose bearings do not save keeps its previous list.
        branch->SetBearings(records);
    }
    return 0;
}
