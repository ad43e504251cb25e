/*
 * Translates between the stored send modes and the radio buttons of the route-parameters dialog.
 * The constructor turns the modes into a RouteParamsChoice and ticks the buttons from it; Choice
 * reads the buttons back after OK. The dialog itself saves nothing: its caller takes the choice
 * and calls Store.
 */
#include "route_collector_widgets/InstrumentRefValuesDlg.h"

#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/UserGlobalSettings.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// Modes 2 and 2, for example, give expired only, a visible reference group and the last-value
// radio.
RouteParamsChoice RouteParamsChoice::FromModes(int expireMode, int referenceMode)
{
    RouteParamsChoice c;
    c.expiredOnly = expireMode == 2;
    c.referenceShown = referenceMode != 0;
    c.reference = referenceMode == 2 ? 2 : 1;
    return c;
}

// The settings object is changed before saving, so the new values hold in memory even when false
// is returned. An unticked box leaves AskRouteRefExp as it was.
bool RouteParamsChoice::Store(cUserGlobalSettings& settings) const
{
    settings.SendExp = ExpireMode();
    settings.SendRef = ReferenceMode();
    if (dontAskAgain)
        settings.AskRouteRefExp = 0;
    return settings.Save();
}

CInstrumentRefValuesDlg::CInstrumentRefValuesDlg(int expireMode, int referenceMode, QWidget* parent)
    : QDialog(parent)
{
    const strRouteParamsDlg& t = g_strRouteParamsDlg;
    setWindowTitle(t.Title);
    auto* layout = new QVBoxLayout(this);
    auto* expireBox = new QGroupBox(t.ExpireBox, this);
    auto* expireLayout = new QVBoxLayout(expireBox);
    // Radio buttons exclude each other within one parent, so each group box must be the parent of
    // its own buttons; otherwise the two questions would share a single answer.
    m_all = new QRadioButton(t.ExpireAll, expireBox);
    m_expired = new QRadioButton(t.ExpiredOnly, expireBox);
    expireLayout->addWidget(m_all);
    expireLayout->addWidget(m_expired);
    layout->addWidget(expireBox);
    m_referBox = new QGroupBox(t.ReferBox, this);
    auto* referLayout = new QVBoxLayout(m_referBox);
    m_none = new QRadioButton(t.ReferNone, m_referBox);
    m_last = new QRadioButton(t.ReferLast, m_referBox);
    m_value = new QRadioButton(t.ReferVal, m_referBox);
    referLayout->addWidget(m_none);
    referLayout->addWidget(m_last);
    referLayout->addWidget(m_value);
    layout->addWidget(m_referBox);
    m_dontAsk = new QCheckBox(t.DontAskAgain, this);
    layout->addWidget(m_dontAsk);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(g_strCommon.OK);
    buttons->button(QDialogButtonBox::Cancel)->setText(g_strCommon.Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    const RouteParamsChoice c = RouteParamsChoice::FromModes(expireMode, referenceMode);
    (c.expiredOnly ? m_expired : m_all)->setChecked(true);
    m_referBox->setVisible(c.referenceShown);
    (c.reference == 2 ? m_last : m_none)->setChecked(true);
}

RouteParamsChoice CInstrumentRefValuesDlg::Choice() const
{
    RouteParamsChoice c;
    c.expiredOnly = m_expired->isChecked();
    // isHidden() tells whether the group itself was hidden. isVisible() would be false for every
    // child once the dialog has closed, which is when Choice is read.
    c.referenceShown = !m_referBox->isHidden();
    c.reference = m_last->isChecked() ? 2 : m_value->isChecked() ? 3 : 1;
    c.dontAskAgain = m_dontAsk->isChecked();
    return c;
}
