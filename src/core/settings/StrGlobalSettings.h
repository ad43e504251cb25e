#pragma once

#include "settings/StrManager.h"

#include <QString>

// Texts of the settings dialog. Each class is one language section with one member per key,
// named after the key; a member holds its English default until a language file
// is loaded over it. Texts with placeholders are formats for FormatPrintf.

// Section "GlobalSettings" (65 texts): tab captions, setting names, choices and questions of the settings pages.
class strGlobalSettings : public CStrSection
{
public:
    strGlobalSettings();
    ~strGlobalSettings() override;

    QString WaterfallMaxSigCnt;
    QString WaterfallAngle;
    QString WatrefallOverlap;
    QString StackedMaxGrphCnt;
    QString StackedColGrphCnt;
    QString AlignTime;
    QString HarmonicLine;
    QString SidebandLine;
    QString PeriodicLine;
    QString Language;
    QString AntiAliasing;
    QString AutoSwitchRibbonTab;
    QString LockCursor;
    QString LimitViewType;
    QString ViewType;
    QString DisplayUnitX;
    QString BandViewType;
    QString UnitsSys;
    QString GlobalSettings;
    QString DispRecInt;
    QString AlarmEvalFrom;
    QString AlEvalLastMeas;
    QString AlEvalFromConfirm;
    QString Skin;
    QString GraphBackground;
    QString GraphAxe;
    QString GraphSignal;
    QString GraphSignalSec;
    QString GraphGrid;
    QString GraphCursor;
    QString GraphSecCursor;
    QString GraphBandContour;
    QString GraphLabelBorder;
    QString GraphLabelFont;
    QString GraphZoomContour;
    QString Font;
    QString Color;
    QString TreeItem;
    QString DispUserLabel;
    QString DispGenLabel;
    QString SpectrumDetectType;
    QString ReportFormat;
    QString ReportFmt_A4;
    QString ReportFmt_A5;
    QString ReportFmt_Legal;
    QString ReportFmt_Letter;
    QString ReportCompactMode;
    QString ZR8ProPath;
    QString Route_DataCellProps;
    QString AllGraphs;
    QString StatGraphs;
    QString DynGraphs;
    QString SpecAxeXType;
    QString SpecAxeYType;
    QString AutoRefresh;
    QString AutoRefreshInt;
    QString DataTransferInt;
    QString TimeSynchroInt;
    QString FixedScale;
    QString FixedScaleEnable;
    QString DemodAcc;
    QString DemodVolt;
    QString Msg_LngReqRestart;
    QString Msg_PreChangeUnitSys;
    QString Msg_ConfirmChange;
};

// The program's sections, constructed during static initialisation.
extern strGlobalSettings g_strGlobalSettings;
