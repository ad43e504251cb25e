#include "settings/StrGlobalSettings.h"

strGlobalSettings g_strGlobalSettings;

namespace {

constexpr StrTextRow<strGlobalSettings> kGlobalSettingsTexts[] = {
    {u"WaterfallMaxSigCnt", &strGlobalSettings::WaterfallMaxSigCnt, u"Maximum Number of Readings"},
    {u"WaterfallAngle", &strGlobalSettings::WaterfallAngle, u"Angle [°]"},
    {u"WatrefallOverlap", &strGlobalSettings::WatrefallOverlap, u"Graph Height [%]"},
    {u"StackedMaxGrphCnt", &strGlobalSettings::StackedMaxGrphCnt, u"Graph Count in Stacked"},
    {u"StackedColGrphCnt", &strGlobalSettings::StackedColGrphCnt, u"Number of columns in Stacked"},
    {u"AlignTime", &strGlobalSettings::AlignTime, u"Align Time"},
    {u"HarmonicLine", &strGlobalSettings::HarmonicLine, u"Harmonic Lines"},
    {u"SidebandLine", &strGlobalSettings::SidebandLine, u"Sideband Lines"},
    {u"PeriodicLine", &strGlobalSettings::PeriodicLine, u"Periodic Lines"},
    {u"Language", &strGlobalSettings::Language, u"Language"},
    {u"AntiAliasing", &strGlobalSettings::AntiAliasing, u"Anti-aliasing"},
    {u"AutoSwitchRibbonTab", &strGlobalSettings::AutoSwitchRibbonTab, u"Auto Switch Ribbon Panel"},
    {u"LockCursor", &strGlobalSettings::LockCursor, u"Lock"},
    {u"LimitViewType", &strGlobalSettings::LimitViewType, u"Display Limits"},
    {u"ViewType", &strGlobalSettings::ViewType, u"View Type"},
    {u"DisplayUnitX", &strGlobalSettings::DisplayUnitX, u"Display Unit X"},
    {u"BandViewType", &strGlobalSettings::BandViewType, u"Band View Type"},
    {u"UnitsSys", &strGlobalSettings::UnitsSys, u"Unit System"},
    {u"GlobalSettings", &strGlobalSettings::GlobalSettings, u"Global Settings"},
    {u"DispRecInt", &strGlobalSettings::DispRecInt, u"Display Readings from Last"},
    {u"AlarmEvalFrom", &strGlobalSettings::AlarmEvalFrom, u"Alarm Evaluation from"},
    {u"AlEvalLastMeas", &strGlobalSettings::AlEvalLastMeas, u"Last Reading Only"},
    {u"AlEvalFromConfirm", &strGlobalSettings::AlEvalFromConfirm, u"Last Confirmation Time"},
    {u"Skin", &strGlobalSettings::Skin, u"Skin"},
    {u"GraphBackground", &strGlobalSettings::GraphBackground, u"Background"},
    {u"GraphAxe", &strGlobalSettings::GraphAxe, u"Axe"},
    {u"GraphSignal", &strGlobalSettings::GraphSignal, u"Signal"},
    {u"GraphSignalSec", &strGlobalSettings::GraphSignalSec, u"Selected Signal"},
    {u"GraphGrid", &strGlobalSettings::GraphGrid, u"Grid"},
    {u"GraphCursor", &strGlobalSettings::GraphCursor, u"Cursor"},
    {u"GraphSecCursor", &strGlobalSettings::GraphSecCursor, u"Subcursors"},
    {u"GraphBandContour", &strGlobalSettings::GraphBandContour, u"Band Border"},
    {u"GraphLabelBorder", &strGlobalSettings::GraphLabelBorder, u"Label Border"},
    {u"GraphLabelFont", &strGlobalSettings::GraphLabelFont, u"Label"},
    {u"GraphZoomContour", &strGlobalSettings::GraphZoomContour, u"Zoom Border"},
    {u"Font", &strGlobalSettings::Font, u"Fonts"},
    {u"Color", &strGlobalSettings::Color, u"Graph Colors"},
    {u"TreeItem", &strGlobalSettings::TreeItem, u"Tree Item"},
    {u"DispUserLabel", &strGlobalSettings::DispUserLabel, u"Display User Labels"},
    {u"DispGenLabel", &strGlobalSettings::DispGenLabel, u"Display Generate Labels"},
    {u"SpectrumDetectType", &strGlobalSettings::SpectrumDetectType, u"Detect Type"},
    {u"ReportFormat", &strGlobalSettings::ReportFormat, u"Page Format"},
    {u"ReportFmt_A4", &strGlobalSettings::ReportFmt_A4, u"A4"},
    {u"ReportFmt_A5", &strGlobalSettings::ReportFmt_A5, u"A5"},
    {u"ReportFmt_Legal", &strGlobalSettings::ReportFmt_Legal, u"Legal"},
    {u"ReportFmt_Letter", &strGlobalSettings::ReportFmt_Letter, u"Letter"},
    {u"ReportCompactMode", &strGlobalSettings::ReportCompactMode, u"Compact Mode"},
    {u"ZR8ProPath", &strGlobalSettings::ZR8ProPath, u"ZR8Pro Simulo Path"},
    {u"Route_DataCellProps", &strGlobalSettings::Route_DataCellProps, u"Data Cells"},
    {u"AllGraphs", &strGlobalSettings::AllGraphs, u"All Graphs"},
    {u"StatGraphs", &strGlobalSettings::StatGraphs, u"Static Graphs"},
    {u"DynGraphs", &strGlobalSettings::DynGraphs, u"Dynamic Graphs"},
    {u"SpecAxeXType", &strGlobalSettings::SpecAxeXType, u"Spec. Axe X Type"},
    {u"SpecAxeYType", &strGlobalSettings::SpecAxeYType, u"Spec. Axe Y Type"},
    {u"AutoRefresh", &strGlobalSettings::AutoRefresh, u"Auto Refresh"},
    {u"AutoRefreshInt", &strGlobalSettings::AutoRefreshInt, u"Auto Refresh Interval [s]"},
    {u"DataTransferInt", &strGlobalSettings::DataTransferInt, u"Data Transfer [s]"},
    {u"TimeSynchroInt", &strGlobalSettings::TimeSynchroInt, u"Time synchronization [s]"},
    {u"FixedScale", &strGlobalSettings::FixedScale, u"Fixed Scale"},
    {u"FixedScaleEnable", &strGlobalSettings::FixedScaleEnable, u"Enable Fixed Scale"},
    {u"DemodAcc", &strGlobalSettings::DemodAcc, u"Demod Acceleration"},
    {u"DemodVolt", &strGlobalSettings::DemodVolt, u"Demod Voltage"},
    {u"Msg_LngReqRestart", &strGlobalSettings::Msg_LngReqRestart, u"Language will be changed after appliaction restart.\nRestart?"},
    {u"Msg_PreChangeUnitSys", &strGlobalSettings::Msg_PreChangeUnitSys, u"Changing the Unit system will also affect following quantities:"},
    {u"Msg_ConfirmChange", &strGlobalSettings::Msg_ConfirmChange, u"Do you really want to make this change?"},
};

} // namespace

strGlobalSettings::strGlobalSettings() : CStrSection(QStringLiteral("GlobalSettings"))
{
    AddTexts(this, kGlobalSettingsTexts);
}

strGlobalSettings::~strGlobalSettings() = default;
