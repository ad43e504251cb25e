#pragma once

#include "app/controls/MyTabCtrl.h"
#include "common/Units.h"
#include "model/Branch.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class CDataCell;
class CDataCellDlg;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// The online settings of the edited cells, free of widgets: the transfer box
// for all of them and, for one single-value static cell, its current-loop
// and relay outputs. Values are shown in the cell's display unit and stored
// in its measurement unit. A value edit is written back only when its text
// changed, so opening the page and pressing OK stores every value as it was.
class OnlineSettingsRows
{
public:
    enum CheckState { kUnchecked = 0, kChecked = 1, kMixed = 2 };

    // uses: the loop and relay outputs of every cell of the database
    // (CBranch::CollectOutputAssignments of its root).
    OnlineSettingsRows(const std::vector<CDataCell*>& cells, const std::vector<OutputAssignment>& uses);

    // The transfer box; hidden without cells.
    bool showEnable = false;
    int enable = kUnchecked;
    // Unchecked becomes checked; checked and mixed become unchecked.
    void ClickEnable();

    // The loop and relay controls (one single-value static cell only).
    bool showOutputs = false;

    QStringList loopChoices;
    QString loop;
    QString val4ma;
    QString val20ma;
    QStringList lowerChoices, higherChoices, overloadChoices, icpChoices;
    // An empty text: the stored current is none of the list's entries.
    QString lower, higher, overload, icp;
    // Every loop control but the list is usable while a loop is chosen.
    bool LoopControlsEnabled() const;

    QStringList relayChoices;
    QString relay;
    QString relayValue;
    QString lowerState; // "Deenergized" or "Energized"
    QString actDelay;
    QString deactDelay;
    bool latch = false;
    // The relay is held by another cell of the same instrument: its shared
    // settings are shown and locked.
    bool relayShared = false;
    bool RelayControlsEnabled() const;
    // The relay choice changed (and once at opening).
    void OnRelayChanged(const QString& text);

    // The display unit's symbol beside the value edits; the second's symbol
    // beside the delays.
    QString unitSymbol;
    QString secondSymbol;

    // False, with "'%s' is not a number!" naming the row, while an enabled
    // value or delay edit holds a text that is no number.
    bool Check(QString& message) const;
    void Apply(const std::vector<CDataCell*>& cells) const;

    // "3.5 mA" for 3.5.
    static QString CurrentText(double milliampere);
    // -1 for "Not Assigned" or a text without a number, else the number - 1.
    static int OutputNumber(const QString& text, const QString& prefix);

private:
    void ShowRelaySettings(const CDataCell* owner);
    double ToDisplay(double value) const;
    double FromDisplay(double value) const;

    CDataCell* m_cell = nullptr; // the single edited cell with outputs
    QString m_instrument;
    std::vector<OutputAssignment> m_uses;
    UnitDesc m_measUnit;
    UnitDesc m_displayUnit;
    // The texts as first shown: an unchanged text is not written.
    QString m_shown4ma, m_shown20ma, m_shownRelayValue;
};

// The "Online" page of the data-cell dialog: the transfer box and the loop
// and relay controls over OnlineSettingsRows.
class CellOnline : public QWidget, public IInfoTab, public ITabPageInit
{
    Q_OBJECT
public:
    CellOnline(CDataCellDlg& dialog, const std::vector<CDataCell*>& cells, QWidget* parent = nullptr);
    ~CellOnline() override;

    // Builds the controls once.
    void OnInitDialog() override;
    bool CheckPage() override;
    // Writes the page into the cells, whichever page of the dialog is shown.
    void ApplyChanges();

    OnlineSettingsRows& Rows() { return m_rows; }
    QCheckBox* EnableBox() const { return m_enable; }
    QComboBox* LoopList() const { return m_loop; }
    QComboBox* RelayList() const { return m_relay; }

private:
    void UpdateEnabled();
    void ShowRelay();

    CDataCellDlg& m_dialog;
    std::vector<CDataCell*> m_cells;
    OnlineSettingsRows m_rows;
    bool m_built = false;
    QCheckBox* m_enable = nullptr;
    QComboBox* m_loop = nullptr;
    QComboBox* m_relay = nullptr;
    std::vector<QWidget*> m_loopControls;
    std::vector<QWidget*> m_relayControls;
    std::vector<QWidget*> m_sharedControls;
    QLineEdit* m_relayValue = nullptr;
    QComboBox* m_lowerState = nullptr;
    QLineEdit* m_actDelay = nullptr;
    QLineEdit* m_deactDelay = nullptr;
    QCheckBox* m_latch = nullptr;
};
