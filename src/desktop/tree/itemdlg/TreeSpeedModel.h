#pragma once

#include "common/Units.h"

#include <QString>

#include <limits>
#include <vector>

class CBranch;

// The speed page without its window: the running speed (stored in Hz, shown in
// the page's unit), gear ratio and tacho factor of the selected branches.
// kDiffer marks a value in which the branches differ; it is shown as "---" and
// written back to no branch.
class TreeSpeedModel
{
public:
    static constexpr double kDiffer = -std::numeric_limits<double>::max();
    static constexpr double kNoValue = std::numeric_limits<double>::max();
    static constexpr int kMaxTextLength = 32;

    // unit: the speed unit of the page (the user's default speed unit).
    TreeSpeedModel(std::vector<CBranch*> selection, const UnitDesc& unit);

    // Starting values from the selection and the inherited-speed text (one branch
    // without its own speed only).
    void Init();

    QString SpeedRowName() const;
    QString SpeedText() const;
    QString GearText() const { return ValueText(m_gear); }
    QString TachoText() const { return ValueText(m_tacho); }
    // The inherited-speed cell: shown only while the speed reads "< None >".
    QString InheritedText() const;

    // Typed texts of the three cells, each a number alone in the user's
    // format (TryParseFieldDouble). The speed is "< None >" or a number of 0
    // (no speed, kept as 0) or more; gear ratio and tacho factor are numbers
    // above 0. Text, an empty cell, a negative or non-finite number is refused:
    // false, error names the cell ("Not a valid value ..."), and the old values
    // stay.
    bool SetTexts(const QString& speed, const QString& gear, const QString& tacho, QString& error);

    // Writes every value other than kDiffer into each selected branch; false
    // without a selection.
    bool ApplyChanges() const;

    double Speed() const { return m_speed; }
    double Gear() const { return m_gear; }
    double Tacho() const { return m_tacho; }

private:
    static QString ValueText(double value);
    bool ReadFactor(const QString& text, double current, const QString& property, double& value,
                    QString& error) const;

    std::vector<CBranch*> m_selection;
    UnitDesc m_unit;
    double m_speed = kNoValue;
    double m_gear = 1.0;
    double m_tacho = 1.0;
    QString m_inherited;
};
