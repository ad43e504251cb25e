/*
 * Turns stored labels, units and bands into the texts and selections a dialog shows, and turns the
 * user's choice back into values. The unit and band models pair each list text with a data code,
 * so an item index leads to a unit or a stored code through that pair. A band model is filled by
 * its constructor, edited through its public fields, and read after Accept returns an empty
 * string. The label model has no such step: its fields are both input and result.
 */
#include "graph/GraphDialogModels.h"

#include "common/NumberText.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"

#include <cfloat>

CLabelDlgModel CLabelDlgModel::ForNewLabel(const QString& text)
{
    CLabelDlgModel model;
    model.caption = g_strLabel.AddLabel;
    model.text = text;
    model.linkToValue = 1;
    return model;
}

CLabelDlgModel CLabelDlgModel::ForLabel(const QString* storedText, int labelKind)
{
    CLabelDlgModel model;
    model.caption = g_strLabel.EditLabel;
    // Without a stored text the label kind is ignored: the text stays empty and linkToValue keeps
    // its default of 1.
    if (!storedText)
        return model;
    QString text = *storedText;
    // Line feeds must go first: "a\r\nb" becomes "a\rb" and then "a\r\nb" again. In the reverse
    // order the line feeds just inserted would be removed too. A line feed without a carriage
    // return joins its neighbours: "a\nb" gives "ab".
    text.remove(QLatin1Char('\n'));
    text.replace(QLatin1Char('\r'), QStringLiteral("\r\n"));
    model.text = text;
    model.linkToValue = labelKind == 1 ? 1 : 0;
    return model;
}

QString UseFromGlobalText(const QString& symbol)
{
    QString format = g_strUnits.useFromGlobal;
    if (PrintfSignature(format) != QLatin1String("t"))
        format = g_strUnits.GetEnglishDefault(QStringLiteral("useFromGlobal"));
    return FormatPrintf(format, {symbol});
}

CUnitDlgModel::CUnitDlgModel(const std::vector<UnitDesc>& offered, const UnitDesc& defaultUnit,
                             const UnitDesc& display)
    : m_offered(offered)
{
    // This item takes index 0, so offered unit i sits at item i + 1.
    m_items.push_back({UseFromGlobalText(GetUnitText(defaultUnit)), kUseGlobal});
    for (size_t i = 0; i < m_offered.size(); ++i)
    {
        m_items.push_back({GetUnitText(m_offered[i]), static_cast<int>(i)});
        // Selection 0 means both "use global" and "no match yet", so the first of several equal
        // units wins and a display unit not on offer leaves the global item selected. A match at
        // offered index 2 selects item 3.
        if (m_selection == 0 && m_offered[i].IsEqual(display))
            m_selection = static_cast<int>(i) + 1;
    }
}

std::vector<UnitDesc> CUnitDlgModel::OfferedUnits(const UnitDesc& current, bool allowIntegration,
                                                  bool allowDerivation)
{
    std::vector<UnitDesc> list;
    GetCompatibleUnits(current, GetUserUnitsSystem(), list, allowIntegration, allowDerivation);
    return list;
}

UnitDesc CUnitDlgModel::ResultFor(int item) const
{
    if (item < 0 || item >= static_cast<int>(m_items.size()))
        return EmptyUnitDesc();
    const int data = m_items[item].data;
    if (data == kUseGlobal || data < 0 || data >= static_cast<int>(m_offered.size()))
        return EmptyUnitDesc();
    return m_offered[data];
}

namespace {

QString FieldRefusal(const QString& field, const QString& message)
{
    return field + QStringLiteral(" - ") + message;
}

} // namespace

CBandDlgModel::CBandDlgModel(const QString& bandName, int unit, int detector, double lowerLimit,
                             double upperLimit, bool edit)
{
    caption = edit ? g_strBands.EditBand : g_strBands.AddBand;
    nameText = bandName;
    if (lowerLimit != -DBL_MAX)
        fromText = FormatNumber(lowerLimit, 4);
    if (upperLimit != DBL_MAX)
        toText = FormatNumber(upperLimit, 4);
    // Finds the item by its code, not its position: detector code 7 gives item 1. An unknown code
    // falls back to item 0, so a constructed model starts with a valid selection in both lists.
    const auto pick = [](const std::vector<Item>& items, int data) {
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].data == data)
                return static_cast<int>(i);
        return 0;
    };
    unitItem = pick(UnitItems(), unit);
    detectorItem = pick(DetectorItems(), detector);
}

std::vector<CBandDlgModel::Item> CBandDlgModel::UnitItems()
{
    std::vector<Item> items;
    for (int row : {UR_Hz, UR_RPM, UR_CPS, UR_CPM})
        items.push_back({GetUnitText(UnitDesc{row, UP_None}), static_cast<int>(items.size()) + 1});
    items.push_back({g_strUnits.Order, 5});
    return items;
}

std::vector<CBandDlgModel::Item> CBandDlgModel::DetectorItems()
{
    return {{g_strCommon.RMS, kDetectorRms}, {g_strCommon.MAX, kDetectorMax}};
}

QString CBandDlgModel::Accept()
{
    if (nameText.isEmpty())
        return g_strBands.Msg_NameMustBeEntered;
    if (fromText.isEmpty())
        return g_strBands.Msg_MinMustBeEntered;
    if (toText.isEmpty())
        return g_strBands.Msg_MaxMustBeEntered;
    const auto units = UnitItems();
    const auto detectors = DetectorItems();
    if (unitItem < 0 || unitItem >= static_cast<int>(units.size()))
        return g_strBands.Msg_UnitMustbeSel;
    if (detectorItem < 0 || detectorItem >= static_cast<int>(detectors.size()))
        return g_strBands.Msg_DetectMustBeSelect;
    // Band limits are frequencies (or orders) of 0 or more, typed in the
    // user's format. A refusal names its field.
    double from = 0.0;
    double to = 0.0;
    if (!TryParseFieldDouble(fromText, from))
        return FieldRefusal(g_strCommon.From, FormatPrintf(g_strCommon.NotNumberFmt, {fromText}));
    if (from < 0.0)
        return FieldRefusal(g_strCommon.From, g_strBands.Msg_MinLesZero);
    if (!TryParseFieldDouble(toText, to))
        return FieldRefusal(g_strCommon.To, FormatPrintf(g_strCommon.NotNumberFmt, {toText}));
    // From is 0 or more by now: a negative To lies below it.
    if (to < 0.0)
        return FieldRefusal(g_strCommon.To, g_strBands.Msg_MinHighMax);
    // Results are written only after the last check, so a refused Accept leaves the earlier ones
    // untouched.
    name = nameText;
    lower = from;
    upper = to;
    unitCode = units[unitItem].data;
    detectorCode = detectors[detectorItem].data;
    return QString();
}
