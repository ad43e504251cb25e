#pragma once

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QRadioButton;
class cUserGlobalSettings;

// What the route-parameters dialog shows and what its OK stores, without a
// window. Expire mode: 1 all cells, 2 expired only. Reference mode: 0 the model
// sends none (group hidden), 1 none, 2 last value, 3 reference value.
struct RouteParamsChoice
{
    bool expiredOnly = false;
    bool referenceShown = true;
    int reference = 1; // the radio: 1 none, 2 last, 3 reference value
    bool dontAskAgain = false;

    static RouteParamsChoice FromModes(int expireMode, int referenceMode);
    int ExpireMode() const { return expiredOnly ? 2 : 1; }
    int ReferenceMode() const { return referenceShown && (reference == 2 || reference == 3) ? reference : 1; }
    // SendExp, SendRef and, when ticked, AskRouteRefExp 0; then saved.
    bool Store(cUserGlobalSettings& settings) const;
};

// The route-parameters dialog: a thin view of RouteParamsChoice.
class CInstrumentRefValuesDlg : public QDialog
{
public:
    CInstrumentRefValuesDlg(int expireMode, int referenceMode, QWidget* parent = nullptr);
    RouteParamsChoice Choice() const;

private:
    QRadioButton* m_all;
    QRadioButton* m_expired;
    QGroupBox* m_referBox;
    QRadioButton* m_none;
    QRadioButton* m_last;
    QRadioButton* m_value;
    QCheckBox* m_dontAsk;
};
