/*
 * Translates label positions between the units they are stored in and the units a graph shows, and
 * builds overlays from labels and labels from overlays. A loader copies the stored positions into
 * a Place, converts that copy and appends an overlay; a storer takes the overlay's Place, undoes
 * the conversions in reverse order and writes the label. The variants differ in which axes they
 * convert, which labels they accept and which overlay class they create. Band edges get the same
 * frequency conversion as label positions.
 */
#include "graph/LabelConversion.h"

#include "graph/MovableBand.h"
#include "graph/MovableLabel.h"
#include "model/BandXml.h"
#include "model/Labels.h"

#include <cmath>

namespace {

constexpr int kDecibelAxis = 3;

// y * k + q with k = 1, q = 0 preset, so a refused conversion keeps the value.
bool ConvertUnit(double& value, const UnitDesc& from, const UnitDesc& to)
{
    double k = 1.0;
    double q = 0.0;
    const bool ok = GetUnitConversion(from, to, k, q);
    value = value * k + q;
    return ok;
}

// Both values are converted before the results are combined; a short-circuit would leave b
// unconverted after a refusal of a.
bool ConvertPair(double& a, double& b, const UnitDesc& from, const UnitDesc& to)
{
    const bool first = ConvertUnit(a, from, to);
    const bool second = ConvertUnit(b, from, to);
    return first && second;
}

// Orders need a running speed; without one the conversion is refused rather than
// dividing by zero or putting every order at 0 Hz.
bool ConvertFrequencyPair(double& a, double& b, int from, double speedHz, int to)
{
    // Equal codes pass even without a speed, orders to orders included. From 5 to 1 with speed 0
    // is refused before either value is touched. The negated comparison also refuses a NaN speed.
    const int orders = 5;
    if (from != to && (from == orders || to == orders) && !(speedHz > 0.0))
        return false;
    const bool first = ConvertFrequencyMode(a, from, speedHz, to);
    const bool second = ConvertFrequencyMode(b, from, speedHz, to);
    return first && second;
}

// On a decibel axis: 20 * log10(y / reference); values with no logarithm stay.
void ToDecibel(double& y, double reference)
{
    // A zero reference leaves the value linear, and FromDecibel skips the same case, so the two
    // stay inverse. Example: y = 10 with reference 0.001 gives a ratio of 10000, hence 80 dB.
    if (reference == 0.0)
        return;
    const double ratio = y / reference;
    if (ratio > 0.0)
        y = 20.0 * std::log10(ratio);
}

// Inverse of ToDecibel: 80 dB with reference 0.001 gives 10^4 * 0.001 = 10.
void FromDecibel(double& y, double reference)
{
    if (reference != 0.0)
        y = std::pow(10.0, y / 20.0) * reference;
}

// Working copy of a label's text box and anchor positions. Units are converted here, so a label
// refused halfway never reaches the list as an overlay.
struct Place
{
    double boxX;
    double boxY;
    double anchorX;
    double anchorY;
};

Place StoredPlace(const Label& label) { return {label.text_posX, label.text_posY, label.link_posX, label.link_posY}; }

Place OverlayPlace(const CMovableLabel& overlay)
{
    return {overlay.m_boxX, overlay.m_boxY, overlay.m_anchorX, overlay.m_anchorY};
}

// The stored label markup drops line feeds when it is read, so a typed CR LF
// comes back as a lone CR; the stored form stays as it is for other readers.
QString ReadLabelText(const QString& stored)
{
    // Text without a CR needs no repair and is returned as it is, which spares the character loop.
    if (!stored.contains(QLatin1Char('\r')))
        return stored;
    QString text;
    text.reserve(stored.size() + 4);
    for (qsizetype i = 0; i < stored.size(); ++i) {
        text += stored[i];
        // Adds a line feed only where none follows: "a", CR, "b" becomes "a", CR, LF, "b". An
        // intact CR LF pair stays single, and a CR at the very end is completed too; the length
        // test comes first to keep stored[i + 1] in range.
        if (stored[i] == QLatin1Char('\r') && (i + 1 >= stored.size() || stored[i + 1] != QLatin1Char('\n')))
            text += QLatin1Char('\n');
    }
    return text;
}

// Takes a newly created overlay and passes its raw pointer on to list. Loaders create the overlay
// only once the label is accepted, so a refused label allocates nothing.
void Append(MovableList* list, CMovableLabel* overlay, const Label& label, const Place& place)
{
    overlay->Set(label.guid, ReadLabelText(label.text), label.displayPart, label.type, label.graphType, place.boxX, place.boxY,
                 place.anchorX, place.anchorY);
    list->push_back(overlay);
}

// A stored kind of 0 or less fits every line; a positive one must match exactly.
bool ForKind(const Label& label, int lineKind) { return label.graphType <= 0 || label.graphType == lineKind; }

// The members every storer writes from the overlay.
void StoreCommon(const CMovableLabel& overlay, Label& label, const Place& place)
{
    // Item, record, axis units and value are not set here; each storer adds its own after this
    // call.
    label.guid = overlay.GetGuid();
    label.graphType = overlay.m_lineKind;
    label.text = overlay.GetText();
    label.type = overlay.m_type;
    label.displayPart = overlay.m_style;
    label.isBranch = 0;
    label.text_posX = place.boxX;
    label.text_posY = place.boxY;
    label.link_posX = place.anchorX;
    label.link_posY = place.anchorY;
}

// Common walk of the loaders that leave the stored labels unchanged. Null entries are skipped, and
// accept decides about each label and appends it itself. The result is true even when no label was
// accepted or the list is empty.
template <class Accept>
bool LoadEach(const Labels* labels, MovableList* list, Accept accept)
{
    if (!labels || !list)
        return false;
    for (const Label* item : labels->vLabels)
    {
        if (item)
            accept(*item);
    }
    return true;
}

} // namespace

bool LoadLabelsSpec(const Labels* labels, MovableList* list, IProviderLine* line, int shownX, const UnitDesc& shownY,
                    int lineKind, int yAxisType, double speedHz)
{
    const double reference = shownY.GetDbReference();
    return LoadEach(labels, list, [&](const Label& label) {
        // Only codes up to 5 are frequency codes, so a label placed on another kind of x axis
        // cannot be shown on a spectrum.
        if (!ForKind(label, lineKind) || label.axeXUnit > 5)
            return;
        Place p = StoredPlace(label);
        if (!ConvertFrequencyPair(p.boxX, p.anchorX, label.axeXUnit, speedHz, shownX))
            return;
        if (!ConvertPair(p.boxY, p.anchorY, label.unitY, shownY))
            return;
        // Decibels come last because the reference belongs to the shown unit: the amplitudes must
        // already be in that unit when they are divided by it.
        if (yAxisType == kDecibelAxis)
        {
            ToDecibel(p.boxY, reference);
            ToDecibel(p.anchorY, reference);
        }
        Append(list, new CMovableLabelDyn(line), label, p);
    });
}

bool LoadLabelsTimeRec(const Labels* labels, MovableList* list, IProviderLine* line, int shownX,
                       const UnitDesc& shownY, int lineKind)
{
    return LoadEach(labels, list, [&](const Label& label) {
        if (!ForKind(label, lineKind) || (label.axeXUnit != 1 && shownX != 1))
            return;
        // Only the amplitudes are converted; x reaches the overlay as stored.
        Place p = StoredPlace(label);
        if (ConvertPair(p.boxY, p.anchorY, label.unitY, shownY))
            Append(list, new CMovableLabelDyn(line), label, p);
    });
}

// Has its own loop rather than LoadEach because the orbit rotation writes into the stored labels.
bool LoadLabelsPolar(Labels* labels, MovableList* list, ILabelSaver* line, const UnitDesc& shown, int lineKind,
                     IOrbitFrame* orbit)
{
    if (!labels || !list)
        return false;
    for (Label* item : labels->vLabels)
    {
        if (!item || !ForKind(*item, lineKind))
            continue;
        // The anchor is rotated while still in stored units, before the unit conversion;
        // StoreLabelPolar runs the two steps the other way round. Only the anchor turns, the text
        // box does not. The rotation stays in labels even when the label is refused below, so a
        // second load from the same object would turn the anchors twice.
        if (orbit)
            orbit->OrbitToProbe(item->link_posX, item->link_posY);
        Place p = StoredPlace(*item);
        // Both directions of a polar plot are amplitudes, so unitY serves x as well as y.
        const bool x = ConvertPair(p.boxX, p.anchorX, item->unitY, shown);
        const bool y = ConvertPair(p.boxY, p.anchorY, item->unitY, shown);
        if (x && y)
            Append(list, new CMovableLabelPolar(line), *item, p);
    }
    return true;
}

bool LoadLabelsOrbitTime(const Labels* labels, MovableList* list, IProviderLine* line, const UnitDesc& shownY,
                         int lineKind)
{
    return LoadEach(labels, list, [&](const Label& label) {
        if (!ForKind(label, lineKind))
            return;
        // The x positions are passed on as stored, with no check of the label's x code.
        Place p = StoredPlace(label);
        if (ConvertPair(p.boxY, p.anchorY, label.unitY, shownY))
            Append(list, new CMovableLabelDyn(line), label, p);
    });
}

bool LoadLabelsOrdA(const Labels* labels, MovableList* list, IProviderLine* line, const UnitDesc& shownY,
                    int lineKind)
{
    // The same acceptance and conversion rules apply, so a change to LoadLabelsOrbitTime changes
    // this loader too.
    return LoadLabelsOrbitTime(labels, list, line, shownY, lineKind);
}

bool LoadLabelsTrend(const Labels* labels, MovableList* list, ILabelSaver* trend, int xUnitKind,
                     const UnitDesc& shownY, int lineKind)
{
    return LoadEach(labels, list, [&](const Label& label) {
        // Stricter than ForKind: a label with kind 0 or less is not accepted here.
        if (label.graphType != lineKind || label.axeXUnit != xUnitKind)
            return;
        Place p = StoredPlace(label);
        ConvertPair(p.boxY, p.anchorY, label.unitY, shownY);
        Append(list, new CMovableLabelStat(trend), label, p);
    });
}

bool LoadLabelsNTrend(const Labels* labels, MovableList* list, ILabelSaver* line, const UnitDesc& shownY,
                      int lineKind)
{
    return LoadEach(labels, list, [&](const Label& label) {
        if (!ForKind(label, lineKind))
            return;
        // Only y is converted; LoadLabelsNTrend2 is the variant that converts x as well.
        Place p = StoredPlace(label);
        if (ConvertPair(p.boxY, p.anchorY, label.unitY, shownY))
            Append(list, new CMovableLabelNStat(line), label, p);
    });
}

bool LoadLabelsNTrend2(const Labels* labels, MovableList* list, ILabelSaver* line, const UnitDesc& shownX,
                       const UnitDesc& shownY, int lineKind)
{
    return LoadEach(labels, list, [&](const Label& label) {
        if (!ForKind(label, lineKind))
            return;
        Place p = StoredPlace(label);
        // Here x is an ordinary quantity with its own unit in _unitX, not a frequency code, so it
        // goes through the same factor and offset conversion as y. A label is shown only when both
        // axes could be converted.
        const bool x = ConvertPair(p.boxX, p.anchorX, label._unitX, shownX);
        const bool y = ConvertPair(p.boxY, p.anchorY, label.unitY, shownY);
        if (x && y)
            Append(list, new CMovableLabelNStat(line), label, p);
    });
}

bool StoreLabelSpec(const CMovableLabel* overlay, Label* label, int itemId, int recordId, const UnitDesc& shownY,
                    const UnitDesc& storedY, int shownX, int storedX, int yAxisType, double speedHz)
{
    if (!overlay || !label)
        return false;
    Place p = OverlayPlace(*overlay);
    // Codes from 6 up are no frequencies, so x is then stored as the overlay holds it.
    if (shownX < 6)
        ConvertFrequencyPair(p.boxX, p.anchorX, shownX, speedHz, storedX);
    // Undoes the loader's steps in reverse: first out of decibels with the shown unit's reference,
    // then from the shown into the stored unit. Swapping them would run the unit factor over
    // logarithmic values.
    if (yAxisType == kDecibelAxis)
    {
        const double reference = shownY.GetDbReference();
        FromDecibel(p.boxY, reference);
        FromDecibel(p.anchorY, reference);
    }
    ConvertPair(p.boxY, p.anchorY, shownY, storedY);
    StoreCommon(*overlay, *label, p);
    label->itemId = itemId;
    label->recordId = recordId;
    label->axeXUnit = storedX;
    label->unitY = storedY;
    label->value = 0.0;
    return true;
}

bool StoreLabelTimeRec(const CMovableLabel* overlay, Label* label, int itemId, int recordId, const UnitDesc& shown,
                       const UnitDesc& stored, int xCode)
{
    if (!overlay || !label)
        return false;
    Place p = OverlayPlace(*overlay);
    // The x positions are not converted; xCode is merely recorded as the code they are in.
    ConvertPair(p.boxY, p.anchorY, shown, stored);
    StoreCommon(*overlay, *label, p);
    label->itemId = itemId;
    label->recordId = recordId;
    label->axeXUnit = xCode;
    label->unitY = stored;
    label->value = 0.0;
    return true;
}

bool StoreLabelPolar(const CMovableLabel* overlay, Label* label, int itemId, int recordId, const UnitDesc& shown,
                     const UnitDesc& stored, IOrbitFrame* orbit)
{
    if (!overlay || !label)
        return false;
    Place p = OverlayPlace(*overlay);
    ConvertPair(p.boxX, p.anchorX, shown, stored);
    ConvertPair(p.boxY, p.anchorY, shown, stored);
    // Rotated after the unit conversion, the reverse of LoadLabelsPolar, so the anchor returns to
    // the stored frame in stored units.
    if (orbit)
        orbit->ProbeToOrbit(p.anchorX, p.anchorY);
    StoreCommon(*overlay, *label, p);
    label->itemId = itemId;
    label->recordId = recordId;
    // No frequency code applies to a polar plot: 0 lies outside the codes 1 to 5, and unitY
    // describes both directions.
    label->axeXUnit = 0;
    label->unitY = stored;
    label->value = 0.0;
    return true;
}

bool StoreLabelOrbitOrder(const CMovableLabel* overlay, Label* label, int itemId, int recordId,
                          const UnitDesc& shown, const UnitDesc& stored)
{
    if (!overlay || !label)
        return false;
    Place p = OverlayPlace(*overlay);
    // Only the amplitudes change units; x is stored as the overlay holds it, under x code 0.
    ConvertPair(p.boxY, p.anchorY, shown, stored);
    StoreCommon(*overlay, *label, p);
    label->itemId = itemId;
    label->recordId = recordId;
    label->axeXUnit = 0;
    label->unitY = stored;
    label->value = 0.0;
    return true;
}

bool UpdateStoredLabelNTrend(const CMovableLabel* overlay, Label* label, int itemId, const void*,
                             const UnitDesc& shownY, const UnitDesc& storedY, int shownXKind, int storedXKind)
{
    // Different x kinds are refused because x is not converted here. The test precedes every
    // write, so the label keeps its old content.
    if (!overlay || !label || shownXKind != storedXKind)
        return false;
    Place p = OverlayPlace(*overlay);
    ConvertPair(p.boxY, p.anchorY, shownY, storedY);
    StoreCommon(*overlay, *label, p);
    label->itemId = itemId;
    // Record id and value are both written as -1, where the record storers write the real record
    // id and 0.
    label->recordId = -1;
    label->axeXUnit = storedXKind;
    label->unitY = storedY;
    label->value = -1.0;
    return true;
}

bool UpdateStoredLabelNTrend2(const CMovableLabel* overlay, Label* label, int itemId, const void*,
                              const UnitDesc& shownY, const UnitDesc& storedY, const UnitDesc& shownX,
                              const UnitDesc& storedX)
{
    if (!overlay || !label)
        return false;
    Place p = OverlayPlace(*overlay);
    // Mirror of LoadLabelsNTrend2: x is converted by unit. The unit is kept in _unitX below, and
    // axeXUnit becomes 0 because no x code describes it.
    ConvertPair(p.boxX, p.anchorX, shownX, storedX);
    ConvertPair(p.boxY, p.anchorY, shownY, storedY);
    StoreCommon(*overlay, *label, p);
    label->itemId = itemId;
    label->recordId = -1;
    label->axeXUnit = 0;
    label->unitY = storedY;
    label->_unitX = storedX;
    label->value = -1.0;
    return true;
}

bool CopyLabel(const Label* from, Label* to)
{
    // Both pointers are tested before the first assignment, so a failed call leaves the target
    // untouched.
    if (!from || !to)
        return false;
    to->displayPart = from->displayPart;
    to->graphType = from->graphType;
    to->guid = from->guid;
    to->isBranch = from->isBranch;
    to->itemId = from->itemId;
    to->link_posX = from->link_posX;
    to->link_posY = from->link_posY;
    to->recordId = from->recordId;
    to->text = from->text;
    to->text_posX = from->text_posX;
    to->text_posY = from->text_posY;
    to->type = from->type;
    to->axeXUnit = from->axeXUnit;
    to->unitY = from->unitY;
    to->value = from->value;
    return true;
}

bool BandXmlToMovableBand(const BandXml* band, CMovableBand* overlay, double speedHz, int xCode)
{
    if (!band || !overlay)
        return false;
    overlay->m_name = band->name;
    overlay->m_guid = band->guid;
    // The edges are copied first and then converted in place, so a refused conversion, such as
    // orders without a running speed, leaves the stored edges. The result is still true: it
    // reports the arguments, not the conversion.
    overlay->m_from = band->min;
    overlay->m_to = band->max;
    // Units from 6 up are no frequency codes; such edges stay as stored.
    if (band->unit < 6)
        ConvertFrequencyPair(overlay->m_from, overlay->m_to, band->unit, speedHz, xCode);
    return true;
}
