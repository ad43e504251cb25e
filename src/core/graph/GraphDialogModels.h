#pragma once

#include "common/Units.h"

#include <QString>

#include <vector>

// What the label, unit and band dialogs show and accept, without widgets. The
// dialogs (graph_widgets) mirror these fields; callers read the results.

// The label dialog.
class CLabelDlgModel
{
public:
    // A new label with an initial text: caption "Add Label", linked to its value.
    static CLabelDlgModel ForNewLabel(const QString& text);
    // An existing label: its stored text with bare line feeds dropped and carriage
    // returns turned into CR LF line breaks; linked when its kind is 1.
    static CLabelDlgModel ForLabel(const QString* storedText, int labelKind);

    QString caption;
    QString text;
    int linkToValue = 1;
};

// The unit dialog: a first item "< Use from global - symbol >" (data INT_MAX), then
// one item per offered unit (data = its index).
class CUnitDlgModel
{
public:
    static constexpr int kUseGlobal = 2147483647;

    // offered: the units compatible with the current one; defaultUnit: the display
    // unit the first item names; display: the unit shown now.
    CUnitDlgModel(const std::vector<UnitDesc>& offered, const UnitDesc& defaultUnit, const UnitDesc& display);
    // The offered units compatible with current, for the user's units system.
    static std::vector<UnitDesc> OfferedUnits(const UnitDesc& current, bool allowIntegration, bool allowDerivation);

    struct Item
    {
        QString text;
        int data = 0;
    };
    const std::vector<Item>& GetItems() const { return m_items; }
    int GetSelection() const { return m_selection; }
    // The unit of an item: the empty unit for the first item or a bad index.
    UnitDesc ResultFor(int item) const;

private:
    std::vector<UnitDesc> m_offered;
    std::vector<Item> m_items;
    int m_selection = 0;
};

// The "< Use from global - %s >" text of a unit symbol. The format comes from an
// exchangeable language file: filled by checked substitution, and a format that
// does not take exactly one text gives the English default.
QString UseFromGlobalText(const QString& symbol);

// The band dialog.
class CBandDlgModel
{
public:
    static constexpr int kDetectorRms = 1;
    static constexpr int kDetectorMax = 7;

    // Limits -DBL_MAX and DBL_MAX show empty fields.
    CBandDlgModel(const QString& name, int unitCode, int detectorCode, double lower, double upper, bool edit);

    struct Item
    {
        QString text;
        int data = 0;
    };
    static std::vector<Item> UnitItems();
    static std::vector<Item> DetectorItems();

    // OK: the first failed check's message (empty when accepted); on success the
    // results are set. Each limit must be one number alone, 0 or more, in the
    // user's format, else "From - ..." or "To - ..." says why. The limits are
    // not compared with each other here.
    QString Accept();

    QString caption;
    QString nameText;
    QString fromText;
    QString toText;
    int unitItem = -1;     // selected index into UnitItems, -1 none
    int detectorItem = -1; // selected index into DetectorItems, -1 none

    QString name;
    double lower = 0.0;
    double upper = 0.0;
    int unitCode = 0;
    int detectorCode = 0;
};
