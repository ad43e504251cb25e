/*
 * Holds the limit values and the severity boxes between them while a pack is edited, without
 * drawing anything. Value i separates box i from box i + 1, so adding or removing a value also
 * adds or removes a box. Boxes store a row of m_severities, not an alarm id; BoxAlarmId translates
 * back. The pack is read in the constructor and changes only in WriteToPack.
 */
#include "celldlg/limits/LimitLevelsModel.h"

#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "model/LimitsPack.h"

#include <algorithm>

CLimitLevelsModel::CLimitLevelsModel(LimitsPack* pack, std::vector<SeverityRec> severities)
    : m_pack(pack), m_severities(std::move(severities))
{
    if (!pack)
        return;
    // Values beyond the number of alarm ids are not loaded: 4 values with 3 ids give 3 labels.
    const int n = pack->alarmId.GetCount();
    for (int i = 0; i < pack->limits.GetCount() && i < n; ++i) {
        Label label;
        label.value = pack->limits.GetAt(i)->dVal;
        // Only the text is rounded. A loaded value that nobody edits is written back with its full
        // precision.
        label.text = FormatNumber(label.value, kShownDigits);
        m_labels.push_back(label);
    }
    for (const SDS_INT* id : pack->alarmId)
        m_boxes.push_back(DefaultBoxIndex(id->iVal));
}

// An unknown id falls back to row 0, and -1 means there are no severities to choose from. For
// duplicate ids the last row wins.
int CLimitLevelsModel::DefaultBoxIndex(int alarmId) const
{
    if (m_severities.empty())
        return -1;
    int found = 0;
    for (size_t i = 0; i < m_severities.size(); ++i) {
        if (m_severities[i].ID == alarmId)
            found = int(i);
    }
    return found;
}

// Levels fill the lower half, and neighbours overlap by one unit to share a border. A client from
// 0 to 100 with 3 levels has width 33: 0 to 34, 33 to 67 and 66 to 100, where the last takes the
// rounding remainder. The index check also rules out n = 0 before the division.
bool CLimitLevelsModel::GetLevelRect(const Rect& client, int i, int n, Rect& out)
{
    if (i < 0 || i >= n)
        return false;
    out.top = client.top + (client.bottom - client.top) / 2;
    out.bottom = client.bottom;
    const int width = int(RoundHalfAway(double(client.right - client.left) / double(n)));
    out.left = client.left + i * width;
    out.right = i == n - 1 ? client.right : out.left + width + 1;
    return true;
}

// The point lies on the border shared with the next level: x is 33 for level 0 of that example.
bool CLimitLevelsModel::GetAnchor(const Rect& client, int i, int n, int& x, int& y)
{
    Rect level;
    if (!GetLevelRect(client, i, n, level))
        return false;
    x = level.right - 1;
    y = level.top;
    return true;
}

// Between one and three text heights: for text of 10, an upper half of 50 gives 30, 20 gives 20
// and 5 gives 10.
int CLimitLevelsModel::FitLabelHeight(int upperHalf, int textHeight)
{
    return std::max(textHeight, std::min(3 * textHeight, upperHalf));
}

// Going through the text makes the stored number equal to the displayed one.
double CLimitLevelsModel::ShownValue(double typed)
{
    return ParseDouble(FormatNumber(typed, kShownDigits));
}

bool CLimitLevelsModel::ParseTyped(const QString& text, double& value)
{
    return TryParseFieldDouble(text, value);
}

// Adding 15 to 10 and 20 gives k = 1 and splits box 1. That box keeps its severity below 15, and
// the new box goes in at index 2. An equal value is inserted after the existing one.
int CLimitLevelsModel::AddValue(double typed)
{
    Label label;
    label.value = ShownValue(typed);
    label.text = FormatNumber(label.value, kShownDigits);
    int k = 0;
    for (int i = int(m_labels.size()) - 1; i >= 0; --i) {
        if (m_labels[size_t(i)].value <= label.value) {
            k = i + 1;
            break;
        }
    }
    m_labels.insert(m_labels.begin() + k, label);

    int newBox = m_severities.empty() ? -1 : 0;
    if (k < LevelCount() && m_boxes[size_t(k)] >= 0) {
        const int splitRank = m_severities[size_t(m_boxes[size_t(k)])].Severity;
        // Takes the first row, in list order, that ranks above the split box; if there is none,
        // newBox stays 0.
        for (size_t i = 0; i < m_severities.size(); ++i) {
            if (m_severities[i].Severity > splitRank) {
                newBox = int(i);
                break;
            }
        }
    }
    m_boxes.insert(m_boxes.begin() + std::min(k + 1, LevelCount()), newBox);
    return k;
}

// Neighbours are exclusive: with 10, 20 and 30, the middle value may become 15 but not 10 or 30. A
// lone value may be anything.
bool CLimitLevelsModel::IsValueValid(int index, double value) const
{
    const int count = int(m_labels.size());
    if (count == 0 || index < 0 || index >= count)
        return false;
    if (count == 1)
        return true;
    if (index == 0)
        return value < m_labels[1].value;
    if (index == count - 1)
        return value > m_labels[size_t(index - 1)].value;
    return value > m_labels[size_t(index - 1)].value && value < m_labels[size_t(index + 1)].value;
}

bool CLimitLevelsModel::EditValue(int index, double typed)
{
    // The rounded value is tested, since rounding can move a number onto its neighbour.
    const double shown = ShownValue(typed);
    if (!IsValueValid(index, shown))
        return false;
    Label& label = m_labels[size_t(index)];
    label.value = shown;
    label.text = FormatNumber(shown, kShownDigits);
    label.selected = false;
    return true;
}

void CLimitLevelsModel::ToggleSelected(int index)
{
    if (index >= 0 && index < int(m_labels.size()))
        m_labels[size_t(index)].selected = !m_labels[size_t(index)].selected;
}

bool CLimitLevelsModel::AnySelected() const
{
    return std::any_of(m_labels.begin(), m_labels.end(), [](const Label& l) { return l.selected; });
}

bool CLimitLevelsModel::DeleteSelected()
{
    if (!AnySelected())
        return false;
    // Runs from the top down so that a removal does not shift the indexes still to be visited.
    for (int i = int(m_labels.size()) - 1; i >= 0; --i) {
        if (m_labels[size_t(i)].selected)
            RemoveValue(i);
    }
    return true;
}

// Removing 10 from 10 and 20 with boxes A, B, C leaves 20 with A and C.
bool CLimitLevelsModel::RemoveValue(int index)
{
    if (index < 0 || index >= int(m_labels.size()))
        return false;
    m_labels.erase(m_labels.begin() + index);
    // The level above the value merges into the one below, which keeps its severity.
    if (index + 1 < LevelCount())
        m_boxes.erase(m_boxes.begin() + index + 1);
    return true;
}

void CLimitLevelsModel::SetBoxSeverity(int box, int severityIndex)
{
    if (box >= 0 && box < LevelCount() && severityIndex >= 0 && severityIndex < int(m_severities.size()))
        m_boxes[size_t(box)] = severityIndex;
}

int CLimitLevelsModel::BoxAlarmId(int box) const
{
    if (box < 0 || box >= LevelCount())
        return -1;
    const int index = m_boxes[size_t(box)];
    return index < 0 ? -1 : m_severities[size_t(index)].ID;
}

bool CLimitLevelsModel::WriteToPack() const
{
    if (!m_pack)
        return false;
    // Both lists are rebuilt from scratch, and the pack's other fields stay as they are.
    m_pack->limits.Clear();
    m_pack->alarmId.Clear();
    for (const Label& label : m_labels)
        m_pack->limits.Add(new SDS_DOUBLE(label.value));
    for (int i = 0; i < LevelCount(); ++i)
        m_pack->alarmId.Add(new SDS_INT(BoxAlarmId(i)));
    return true;
}
