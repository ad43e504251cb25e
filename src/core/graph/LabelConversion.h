#pragma once

#include "calc/ProviderLine.h"

class BandXml;
class CMovableBand;
class CMovableLabel;
class ILabelSaver;
class Label;
class Labels;
struct UnitDesc;

// Stored labels and bands against their overlays. Stored labels keep the units of
// the record and x axis they were placed in; overlays are in the units the graph
// shows. Frequency codes: 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders (speed in Hz for the
// orders). Y axis type 3 is the decibel axis: overlays on it hold
// 20 * log10(y / reference) with the shown unit's 0 dB reference.
//
// The loaders walk the stored labels in order and append one overlay per accepted
// label to list (the caller's line owns them); false only for a missing labels or
// list. A conversion that fails leaves its value unchanged; the loaders refuse the
// label then, the storers keep the unconverted value.

// Rotation between the stored frame of an orbit's labels and the plot's frame.
class IOrbitFrame
{
public:
    virtual ~IOrbitFrame() = default;
    // Stored anchor into the plot's frame (loading).
    virtual void OrbitToProbe(double& x, double& y) = 0;
    // Plot's frame back into the stored frame (storing).
    virtual void ProbeToOrbit(double& x, double& y) = 0;
};

bool LoadLabelsSpec(const Labels* labels, MovableList* list, IProviderLine* line, int shownX, const UnitDesc& shownY,
                    int lineKind, int yAxisType, double speedHz);
bool LoadLabelsTimeRec(const Labels* labels, MovableList* list, IProviderLine* line, int shownX,
                       const UnitDesc& shownY, int lineKind);
// With an orbit the stored anchors are turned into the plot's frame in labels
// itself: callers pass a copy.
bool LoadLabelsPolar(Labels* labels, MovableList* list, ILabelSaver* line, const UnitDesc& shown, int lineKind,
                     IOrbitFrame* orbit);
bool LoadLabelsOrbitTime(const Labels* labels, MovableList* list, IProviderLine* line, const UnitDesc& shownY,
                         int lineKind);
bool LoadLabelsOrdA(const Labels* labels, MovableList* list, IProviderLine* line, const UnitDesc& shownY,
                    int lineKind);
// Only labels of exactly this line kind and x-unit kind.
bool LoadLabelsTrend(const Labels* labels, MovableList* list, ILabelSaver* trend, int xUnitKind,
                     const UnitDesc& shownY, int lineKind);
bool LoadLabelsNTrend(const Labels* labels, MovableList* list, ILabelSaver* line, const UnitDesc& shownY,
                      int lineKind);
bool LoadLabelsNTrend2(const Labels* labels, MovableList* list, ILabelSaver* line, const UnitDesc& shownX,
                       const UnitDesc& shownY, int lineKind);

// The storers fill label from overlay (false for either missing): guid, line kind,
// text, type and style always, isBranch 0, and positions in the stored units.
bool StoreLabelSpec(const CMovableLabel* overlay, Label* label, int itemId, int recordId, const UnitDesc& shownY,
                    const UnitDesc& storedY, int shownX, int storedX, int yAxisType, double speedHz);
bool StoreLabelTimeRec(const CMovableLabel* overlay, Label* label, int itemId, int recordId, const UnitDesc& shown,
                       const UnitDesc& stored, int xCode);
bool StoreLabelPolar(const CMovableLabel* overlay, Label* label, int itemId, int recordId, const UnitDesc& shown,
                     const UnitDesc& stored, IOrbitFrame* orbit);
bool StoreLabelOrbitOrder(const CMovableLabel* overlay, Label* label, int itemId, int recordId,
                          const UnitDesc& shown, const UnitDesc& stored);
// Changes nothing and answers false unless the two x kinds are equal.
bool UpdateStoredLabelNTrend(const CMovableLabel* overlay, Label* label, int itemId, const void* unused,
                             const UnitDesc& shownY, const UnitDesc& storedY, int shownXKind, int storedXKind);
bool UpdateStoredLabelNTrend2(const CMovableLabel* overlay, Label* label, int itemId, const void* unused,
                              const UnitDesc& shownY, const UnitDesc& storedY, const UnitDesc& shownX,
                              const UnitDesc& storedX);

// Every member but _unitX; false for a missing label.
bool CopyLabel(const Label* from, Label* to);

// Name, guid and edges of the band; edges converted from the band's unit into the
// x-axis code when the unit is a frequency code. False for a missing argument.
bool BandXmlToMovableBand(const BandXml* band, CMovableBand* overlay, double speedHz, int xCode);
