#include "route_collector/StrK8100Text.h"

namespace {

constexpr StrTextRow<strK8100Text> kTexts[] = {
    {u"K8100", &strK8100Text::K8100, u"K8100-M"},
    {u"PointFmt", &strK8100Text::PointFmt, u"Point_%d"},
    {u"Vel_RMS", &strK8100Text::Vel_RMS, u"Vel_RMS"},
    {u"Vel_PEAK", &strK8100Text::Vel_PEAK, u"Vel_PEAK"},
    {u"Acc_RMS", &strK8100Text::Acc_RMS, u"Acc_RMS"},
    {u"Acc_PEAK", &strK8100Text::Acc_PEAK, u"Acc_PEAK"},
    {u"Temp", &strK8100Text::Temp, u"Temp"},
    {u"Disp_RMS", &strK8100Text::Disp_RMS, u"Disp_RMS"},
    {u"Disp_0P", &strK8100Text::Disp_0P, u"Disp_0P"},
    {u"Disp_PP", &strK8100Text::Disp_PP, u"Disp_PP"},
    {u"Demod_RMS", &strK8100Text::Demod_RMS, u"Demod_RMS"},
    {u"Demod_PEAK", &strK8100Text::Demod_PEAK, u"Demod_PEAK"},
    {u"Acc_FFT", &strK8100Text::Acc_FFT, u"Acc_FFT"},
    {u"Vel_FFT", &strK8100Text::Vel_FFT, u"Vel_FFT"},
    {u"Acc_Time", &strK8100Text::Acc_Time, u"Acc_Time"},
    {u"Vel_Time", &strK8100Text::Vel_Time, u"Vel_Time"},
    {u"Demod_Time", &strK8100Text::Demod_Time, u"Demod_Time"},
    {u"Demod_FFT", &strK8100Text::Demod_FFT, u"Demod_FFT"},
    {u"Speed", &strK8100Text::Speed, u"Speed"},
    {u"Prox_RMS", &strK8100Text::Prox_RMS, u"Prox_RMS"},
    {u"Prox_0P", &strK8100Text::Prox_0P, u"Prox_0P"},
    {u"Prox_PP", &strK8100Text::Prox_PP, u"Prox_PP"},
    {u"Prox_Speed", &strK8100Text::Prox_Speed, u"Prox_Speed"},
    {u"Prox_Time_200", &strK8100Text::Prox_Time_200, u"Prox_Time_200"},
    {u"Prox_Time_2k5", &strK8100Text::Prox_Time_2k5, u"Prox_Time_2k5"},
    {u"Prox_Time_REV", &strK8100Text::Prox_Time_REV, u"Prox_Time_REV"},
    {u"Prox_FFT_200", &strK8100Text::Prox_FFT_200, u"Prox_FFT_200"},
    {u"Prox_FFT_2k5", &strK8100Text::Prox_FFT_2k5, u"Prox_FFT_2k5"},
    {u"Prox_FFT_REV", &strK8100Text::Prox_FFT_REV, u"Prox_FFT_REV"},
    {u"Prox_VDC", &strK8100Text::Prox_VDC, u"Gap_VDC"},
    {u"SelectMem", &strK8100Text::SelectMem, u"Select mem file"},
    {u"Reading_Route", &strK8100Text::Reading_Route, u"Reading Route Info"},
    {u"Reading_Data", &strK8100Text::Reading_Data, u"Reading data"},
    {u"Connecting", &strK8100Text::Connecting, u"Connecting..."},
    {u"StartingCommunication", &strK8100Text::StartingCommunication, u"Starting communication..."},
    {u"ReadingVersion", &strK8100Text::ReadingVersion, u"Reading version..."},
    {u"Connected", &strK8100Text::Connected, u"Connected"},
    {u"Deletingdata", &strK8100Text::Deletingdata, u"Deleting data"},
    {u"Deletingroute", &strK8100Text::Deletingroute, u"Deleting route"},
    {u"Sendingroute", &strK8100Text::Sendingroute, u"Sending route"},
    {u"NotConnected", &strK8100Text::NotConnected, u"..not found on USB"},
    {u"NotRunning", &strK8100Text::NotRunning, u"..not running"},
    {u"EmptyRoute", &strK8100Text::EmptyRoute, u"Route is empty"},
    {u"FullRouteMemFmt", &strK8100Text::FullRouteMemFmt, u"Route exceeds Sondo memory reserved for route(%d/%d bytes)"},
    {u"FullDataMemFmt", &strK8100Text::FullDataMemFmt, u"Measuring all data in this route will probably exceed Sondo memory size(%s%%)\r\nContinue?"},
    {u"RouteFileCreatedFmt", &strK8100Text::RouteFileCreatedFmt, u"Pathferry file '%s' was created"},
    {u"NoUnitConversionFmt", &strK8100Text::NoUnitConversionFmt, u"Values of %s cannot be converted into the unit of %s"},
};

} // namespace

strK8100Text g_strK8100Text;

strK8100Text::strK8100Text() : CStrSection(QStringLiteral("K8100")) { AddTexts(this, kTexts); }

strK8100Text::~strK8100Text() = default;
