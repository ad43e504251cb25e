#pragma once

#include "common/StringPair.h"
#include "model/dbinterface/SeverityRec.h"

#include <QDialog>

#include <memory>
#include <vector>

class CComboboxDtUnit;
class CDataCell;
class CLimitsTool2;
class LimitsPack;
class QComboBox;

// The rules of the dynamic limit-pack dialog without its window.
namespace DynLimitPack {

// The band's existing pack, also a switched-off one (the first); null when the
// band has none.
LimitsPack* FindBandPack(const CDataCell* cell, const QString& bandGuid);

// Completes a new or loaded pack: a new guid and the name "Default <now>"
// (nowText: the local time with milliseconds), the cell's first own band, the
// unit of the saved view (or the user's display unit of the cell's unit, also
// without a saved view), the view's detector, and one level of firstLevelId
// (the least severe; below 1 none) for a pack without levels.
void PrepareNewPack(LimitsPack& pack, const CDataCell* cell, const QString& nowText, int firstLevelId);

// The bands of the dialog's list: the cell's own and inherited bands {name, guid}.
std::vector<CStringPair> ListBands(CDataCell* cell);
// The row of the list that shows the band; 0 when none does.
int BandRow(const std::vector<CStringPair>& bands, const QString& bandGuid);

} // namespace DynLimitPack

// The absolute limit pack of one band of a spectrum cell, opened from the
// spectrum graph. OK writes the pack into the cell and saves the cell.
class CDynAbsLimitPack : public QDialog
{
    Q_OBJECT
public:
    CDynAbsLimitPack(const QString& bandGuid, CDataCell* cell, QWidget* parent);
    ~CDynAbsLimitPack() override;

    LimitsPack* WorkingPack() const { return m_pack.get(); }
    LimitsPack* SourcePack() const { return m_source; }
    QComboBox* BandCombo() const { return m_band; }
    QComboBox* QuantityCombo() const { return m_quantity; }
    CComboboxDtUnit* UnitCombo() const { return m_unit; }
    QComboBox* DetectorCombo() const { return m_detector; }
    CLimitsTool2* Tool() const { return m_tool; }

    void OnQuantityChosen();
    void accept() override;

private:
    void FillUnits(int quantity);

    CDataCell* m_cell;
    std::unique_ptr<LimitsPack> m_pack;
    LimitsPack* m_source = nullptr;
    std::vector<CStringPair> m_bands;
    QComboBox* m_band;
    QComboBox* m_state;
    QComboBox* m_quantity;
    CComboboxDtUnit* m_unit;
    QComboBox* m_detector;
    CLimitsTool2* m_tool = nullptr;
};

// What the spectrum window calls for a band of its cell; true when the pack
// was written.
bool OpenDynLimitPackDialog(QWidget* parent, CDataCell* cell, const QString& bandGuid);
// Hands OpenDynLimitPackDialog to the graph windows (OpenDynLimitPack); called
// once by the program.
void RegisterDynLimitPackDialog();
