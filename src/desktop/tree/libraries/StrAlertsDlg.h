#pragma once

#include "settings/StrManager.h"

#include <QString>

// Language section "AlertsDlg": the severity-level dialogs. "nameMaxLenErrText"
// takes one number ("%d"), "Msg_NoDelAlrmIsUsed" one text ("%s"); fill them
// with FormatPrintf.
class strAlertsDlg : public CStrSection
{
public:
    strAlertsDlg();
    ~strAlertsDlg() override;

    QString Alerts;
    QString Name;
    QString Color;
    QString Add;
    QString Edit;
    QString Delete;
    QString AddAlert;
    QString Up;
    QString Down;
    QString Severity;
    QString nameErrText;
    QString nameMaxLenErrText;
    QString usedAlertErrText;
    QString Msg_NoDelAlrmIsUsed;
    QString Msg_SaveFailed;
};

extern strAlertsDlg g_strAlertsDlg;
