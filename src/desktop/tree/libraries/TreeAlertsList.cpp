/*
 * Keeps the ordered working copy of the severity levels and decides which changes to it are
 * allowed. Adding, moving and deleting end in Renumber, so a level's rank always follows from its
 * position. Ids of deleted stored levels are collected for TreeAlertsStore::Store, which deletes
 * them in the database.
 */
#include "tree/libraries/TreeAlertsList.h"

#include "tree/libraries/AlarmLevelUsers.h"
#include "tree/libraries/StrAlertsDlg.h"

#include "settings/StrManager.h"

#include <algorithm>
#include <utility>

namespace {

constexpr int kMessageLines = 25;

} // namespace

// With four levels, row 0 allows only Edit, row 1 adds Delete and Down, row 2 has everything and
// row 3 lacks Down. Row 1 never gets Up, even as the last row, as it would pass the first level.
std::optional<CTreeAlertsList::Buttons> CTreeAlertsList::ButtonsFor(int firstSelected, int count)
{
    if (firstSelected < 0 || firstSelected >= count)
        return std::nullopt;
    Buttons b;
    b.edit = true;
    if (firstSelected == 0)
        return b;
    b.remove = true;
    b.up = firstSelected >= 2 || firstSelected == count - 1;
    if (firstSelected == 1)
        b.up = false;
    b.down = firstSelected != count - 1;
    return b;
}

CTreeAlertsList::NameCheck CTreeAlertsList::CheckName(QString& name)
{
    if (name.isEmpty())
        return NameCheck::Empty;
    if (name.size() > kMaxNameLength) {
        name.truncate(kMaxNameLength);
        return NameCheck::Cut;
    }
    return NameCheck::Ok;
}

CTreeAlertsList::CTreeAlertsList(std::vector<SeverityRec> levels) : m_levels(std::move(levels))
{
    // The stable sort keeps levels of equal rank in the order read; ranks 2, 5, 5 become 1, 2, 3.
    std::stable_sort(m_levels.begin(), m_levels.end(),
                     [](const SeverityRec& a, const SeverityRec& b) { return a.Severity < b.Severity; });
    Renumber();
}

int CTreeAlertsList::AddTarget(const std::vector<int>& selected) const
{
    // An empty list gives -1, which Add turns into row 0.
    if (selected.empty())
        return Count() - 1;
    return *std::max_element(selected.begin(), selected.end());
}

int CTreeAlertsList::Add(int afterRow, const QString& name, int color)
{
    SeverityRec level;
    // An id below 1 marks a level not stored yet; Delete does not record such ids.
    level.ID = -1;
    level.Name = name;
    level.Color = color;
    const int at = std::clamp(afterRow + 1, 0, Count());
    m_levels.insert(m_levels.begin() + at, level);
    Renumber();
    return at;
}

void CTreeAlertsList::Edit(int row, const QString& name, int color)
{
    if (row < 0 || row >= Count())
        return;
    m_levels[size_t(row)].Name = name;
    m_levels[size_t(row)].Color = color;
}

int CTreeAlertsList::Up(int row)
{
    // Nothing moves in front of the first level.
    if (row < 2 || row >= Count())
        return row;
    std::swap(m_levels[size_t(row - 1)], m_levels[size_t(row)]);
    Renumber();
    return row - 1;
}

int CTreeAlertsList::Down(int row)
{
    if (row < 1 || row + 1 >= Count())
        return row;
    std::swap(m_levels[size_t(row)], m_levels[size_t(row + 1)]);
    Renumber();
    return row + 1;
}

// Works in two passes: the first drops levels in use from the selection and collects the message,
// the second erases the rest.
CTreeAlertsList::DeleteResult CTreeAlertsList::Delete(std::vector<int> selected, I_DB_TreeItem* root)
{
    DeleteResult result;
    std::sort(selected.begin(), selected.end());
    selected.erase(std::unique(selected.begin(), selected.end()), selected.end());
    std::erase_if(selected, [this](int row) { return row < 1 || row >= Count(); });
    QString message;
    for (auto it = selected.rbegin(); it != selected.rend();) {
        const SeverityRec& level = m_levels[size_t(*it)];
        QString users;
        if (FindAlarmLevelUsers(root, &level, &users)) {
            // The users' text goes in as it stands: a name may hold '%'.
            message += FormatPrintf(g_strAlertsDlg.Msg_NoDelAlrmIsUsed, {level.Name}) + users + QStringLiteral("\n\n");
            result.anyInUse = true;
            // next(it).base() is the plain iterator of the current element. With {1, 2, 3} and 2
            // erased, erase returns the position of 3, and the reverse iterator made from it reads
            // 1 next.
            it = decltype(it)(selected.erase(std::next(it).base()));
        } else {
            ++it;
        }
    }
    if (result.anyInUse)
        result.message = CutMessage(message);
    int highest = -1;
    // Going from the highest row down keeps the remaining row numbers valid.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it) {
        const SeverityRec& level = m_levels[size_t(*it)];
        if (level.ID >= 1)
            m_deleted.push_back(level.ID);
        m_levels.erase(m_levels.begin() + *it);
        highest = std::max(highest, *it);
    }
    Renumber();
    // Deleting rows 2 and 4 of six leaves four, so min(4, 3) selects row 3.
    result.selectRow = highest < 0 ? 0 : std::min(highest, Count() - 1);
    return result;
}

void CTreeAlertsList::Renumber()
{
    for (size_t i = 0; i < m_levels.size(); ++i)
        m_levels[i].Severity = int(i) + 1;
}

QString CTreeAlertsList::CutMessage(QString message)
{
    while (message.endsWith(QLatin1Char('\n')))
        message.chop(1);
    int seen = 0;
    for (int i = 0; i < message.size(); ++i) {
        if (message[i] != QLatin1Char('\n'))
            continue;
        // A text of 25 lines has 24 inner line feeds and stays whole; the 26th line is the first
        // to be replaced.
        if (++seen == kMessageLines) {
            message.truncate(i + 1);
            message += QStringLiteral("....\n..\n");
            break;
        }
    }
    return message;
}
