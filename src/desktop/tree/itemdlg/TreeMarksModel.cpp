/*
 * Keeps a branch's marks of all groups in one vector and shows those of the current group as rows.
 * Methods that take a row translate it through IndexOfRow first, so a row number holds only until
 * the group changes or a mark is deleted. Edits touch only the vector, and deleted stored marks
 * leave their IDs in m_deletedIds until ApplyChanges writes to the database.
 */
#include "tree/itemdlg/TreeMarksModel.h"

#include "tree/itemdlg/TreeDlgTexts.h"
#include "tree/itemdlg/TreeSpeedModel.h"

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"

#include <algorithm>

namespace {

constexpr int kRowCPM = 24;
constexpr int kRowCPS = 25;

} // namespace

TreeMarksModel::TreeMarksModel(I_Db* db, CBranch* branch) : m_db(db), m_branch(branch)
{
    // A branch without a positive ID starts with no marks, and the database isn't asked.
    if (m_db && m_branch && m_branch->ID > 0)
        m_db->ReadTreeMarks(m_branch, m_marks);
}

int TreeMarksModel::IndexOfRow(int row) const
{
    int seen = 0;
    for (size_t i = 0; i < m_marks.size(); ++i) {
        if (m_marks[i].IdGroup != m_group)
            continue;
        // With marks of groups 0, 1, 0 and group 0 shown, row 1 is index 2. A negative or too
        // large row never matches and gives -1.
        if (seen++ == row)
            return int(i);
    }
    return -1;
}

int TreeMarksModel::RowCount() const
{
    return int(std::count_if(m_marks.begin(), m_marks.end(),
                             [this](const TreeMarkRec& m) { return m.IdGroup == m_group; }));
}

const TreeMarkRec* TreeMarksModel::Row(int row) const
{
    const int i = IndexOfRow(row);
    // Points into m_marks, so Add and Delete can invalidate it.
    return i < 0 ? nullptr : &m_marks[size_t(i)];
}

QStringList TreeMarksModel::UnitTexts()
{
    return {g_strTreeMarksDlg.CPM, g_strTreeMarksDlg.RPM, g_strTreeMarksDlg.HZ, g_strTreeMarksDlg.CPS,
            g_strTreeMarksDlg.MultipleSpeed};
}

QString TreeMarksModel::UnitText(const UnitDesc& unit)
{
    switch (unit.row) {
    case kRowCPM: return g_strTreeMarksDlg.CPM;
    case UR_RPM: return g_strTreeMarksDlg.RPM;
    case UR_Hz: return g_strTreeMarksDlg.HZ;
    case kRowCPS: return g_strTreeMarksDlg.CPS;
    // Any unit not listed above reads as Orders, and choosing that text stores UR_None.
    default: return g_strTreeMarksDlg.MultipleSpeed;
    }
}

UnitDesc TreeMarksModel::UnitOfText(const QString& text)
{
    if (text == g_strTreeMarksDlg.CPS)
        return UnitDesc(kRowCPS, UP_None);
    if (text == g_strTreeMarksDlg.RPM)
        return UnitDesc(UR_RPM, UP_None);
    if (text == g_strTreeMarksDlg.HZ)
        return UnitDesc(UR_Hz, UP_None);
    if (text == g_strTreeMarksDlg.MultipleSpeed)
        return UnitDesc(UR_None, UP_None);
    // CPM is also the fallback for a text that matches none of the units.
    return UnitDesc(kRowCPM, UP_None);
}

QString TreeMarksModel::ValueText(const TreeMarkRec& mark) { return FormatNumber(mark.Value, 10); }

void TreeMarksModel::Add(const QString& name)
{
    TreeMarkRec mark;
    mark.ID = 0;
    mark.Name = name;
    mark.Value = 0.0;
    GetDefaultFrequencyUnit(mark.Unit);
    // Keeps only the row of the default unit and sets the rest to UP_None, the form UnitOfText
    // produces too.
    mark.Unit = UnitDesc(mark.Unit.row, UP_None);
    mark.IdGroup = m_group;
    m_marks.push_back(mark);
}

bool TreeMarksModel::Rename(int row, const QString& name)
{
    const int i = IndexOfRow(row);
    if (i < 0)
        return false;
    m_marks[size_t(i)].Name = name;
    return true;
}

bool TreeMarksModel::SetValueText(int row, const QString& text, QString& error)
{
    const int i = IndexOfRow(row);
    // A missing row returns false and leaves error untouched, unlike a refused value.
    if (i < 0)
        return false;
    double value = 0.0;
    if (!TryParseFieldDouble(text, value)) {
        error = FormatPrintf(g_strTreeSpeedDlg.InvalidValue_Fmt, {text, g_strTreeMarksDlg.Value});
        return false;
    }
    if (value < 0.0) {
        error = g_strTreeMarksDlg.MBWrongValue;
        return false;
    }
    m_marks[size_t(i)].Value = value;
    return true;
}

bool TreeMarksModel::SetUnitText(int row, const QString& text)
{
    const int i = IndexOfRow(row);
    if (i < 0)
        return false;
    m_marks[size_t(i)].Unit = UnitOfText(text);
    return true;
}

void TreeMarksModel::Delete(std::vector<int> rows)
{
    // All rows are translated before the first erase, as each erase shifts the rows behind it.
    std::vector<int> indexes;
    for (int row : rows) {
        const int i = IndexOfRow(row);
        if (i >= 0)
            indexes.push_back(i);
    }
    // Highest first, so the lower indexes stay valid.
    std::sort(indexes.begin(), indexes.end(), std::greater<int>());
    // A row given twice would otherwise erase the mark that moved into its place.
    indexes.erase(std::unique(indexes.begin(), indexes.end()), indexes.end());
    for (int i : indexes) {
        // Marks added here have ID 0 and nothing stored to delete.
        if (m_marks[size_t(i)].ID > 0)
            m_deletedIds.push_back(m_marks[size_t(i)].ID);
        m_marks.erase(m_marks.begin() + i);
    }
}

bool TreeMarksModel::ApplyChanges()
{
    if (!m_db || !m_branch)
        return false;
    bool ok = true;
    std::vector<int> failed;
    for (int id : m_deletedIds) {
        if (!m_db->DeleteTreeMarks(m_branch, &id)) {
            ok = false;
            failed.push_back(id);
        }
    }
    // IDs whose deletion failed stay queued for the next call.
    m_deletedIds = failed;
    // The save stands before "&& ok", so an earlier failure doesn't skip the remaining marks.
    for (const TreeMarkRec& mark : m_marks)
        ok = m_db->SaveTreeMark(m_branch, mark) && ok;
    return ok;
}
