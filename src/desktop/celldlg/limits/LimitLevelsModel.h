#pragma once

#include "model/dbinterface/SeverityRec.h"

#include <QString>

#include <vector>

class LimitsPack;

// The state of the limit levels editor without its window: the values of a
// pack as labels between level boxes, each box naming a severity level. A
// value keeps its exact double until the user adds or edits it; then it is
// stored as its label shows it (four significant digits). Severity levels are
// those of the database, ordered by rank.
class CLimitLevelsModel
{
public:
    // Digits of a shown value.
    static constexpr int kShownDigits = 4;

    struct Label
    {
        double value = 0.0;
        QString text;
        bool selected = false;
    };

    // A rectangle in the tool's client coordinates; right and bottom exclusive.
    struct Rect
    {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };

    // pack is not owned and may be null (no levels, nothing written back).
    CLimitLevelsModel(LimitsPack* pack, std::vector<SeverityRec> severities);

    const std::vector<SeverityRec>& Severities() const { return m_severities; }
    const std::vector<Label>& Labels() const { return m_labels; }
    // Per level box, the index of its severity in Severities(); -1 when the
    // database has none.
    const std::vector<int>& Boxes() const { return m_boxes; }
    int LevelCount() const { return int(m_boxes.size()); }

    // Level i of n in a tool of client rectangle client: the lower half, split
    // into n boxes of RoundHalfAway(width / n) that overlap by one pixel, the
    // last one taking the remainder. False for i outside 0..n-1.
    static bool GetLevelRect(const Rect& client, int i, int n, Rect& out);
    // Where label i stands: the end of level i, on the middle line.
    static bool GetAnchor(const Rect& client, int i, int n, int& x, int& y);
    // The height of a label in an upper half of upperHalf pixels with text of
    // textHeight: three text lines when they fit, else what fits, never less
    // than one text line.
    static int FitLabelHeight(int upperHalf, int textHeight);

    // The value as the label of a value the user typed shows and stores it.
    static double ShownValue(double typed);
    // A typed text as a number; false when it is not one.
    static bool ParseTyped(const QString& text, double& value);

    // Adds a value after the last label not above it; the new level above it
    // takes the level next in rank above the split one (the least severe when
    // none is). The label's position.
    int AddValue(double typed);
    // Strict order against the neighbours; a single label takes any value.
    bool IsValueValid(int index, double value) const;
    // Stores the shown form of typed into label index when it keeps the
    // order; false, nothing changed, otherwise.
    bool EditValue(int index, double typed);
    void ToggleSelected(int index);
    bool AnySelected() const;
    // Removes every selected value and the level above it; false when none is.
    bool DeleteSelected();
    // Removes value index and the level above it.
    bool RemoveValue(int index);
    void SetBoxSeverity(int box, int severityIndex);
    // The alarm id a box writes: its level's ID, -1 without severity levels.
    int BoxAlarmId(int box) const;

    // The values and levels into the pack; false without a pack.
    bool WriteToPack() const;

private:
    int DefaultBoxIndex(int alarmId) const;

    LimitsPack* m_pack;
    std::vector<SeverityRec> m_severities;
    std::vector<Label> m_labels;
    std::vector<int> m_boxes;
};
