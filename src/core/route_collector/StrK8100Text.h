#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "K8100": the route collector's texts. Members are named after their
// keys; the measurement names double as the measurements' default names.
class strK8100Text : public CStrSection
{
public:
    strK8100Text();
    ~strK8100Text() override;

    QString K8100;
    QString PointFmt;
    QString Vel_RMS, Vel_PEAK, Acc_RMS, Acc_PEAK, Temp, Disp_RMS, Disp_0P, Disp_PP, Demod_RMS, Demod_PEAK;
    QString Acc_FFT, Vel_FFT, Acc_Time, Vel_Time, Demod_Time, Demod_FFT, Speed;
    QString Prox_RMS, Prox_0P, Prox_PP, Prox_Speed, Prox_Time_200, Prox_Time_2k5, Prox_Time_REV;
    QString Prox_FFT_200, Prox_FFT_2k5, Prox_FFT_REV, Prox_VDC;
    QString SelectMem;
    QString Reading_Route;
    QString Reading_Data;
    QString Connecting;
    QString StartingCommunication;
    QString ReadingVersion;
    QString Connected;
    QString Deletingdata;
    QString Deletingroute;
    QString Sendingroute;
    QString NotConnected;
    QString NotRunning;
    QString EmptyRoute;
    QString FullRouteMemFmt;
    QString FullDataMemFmt;
    QString RouteFileCreatedFmt;
    // %s: the measurement, %s: the data cell.
    QString NoUnitConversionFmt;
};

extern strK8100Text g_strK8100Text;
