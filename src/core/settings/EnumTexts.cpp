#include "settings/EnumTexts.h"

#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <iterator>

namespace {

const QString kNone = QStringLiteral("---");

struct KindNames
{
    QString strDataType::*longName;
    QString strDataType::*shortName;
};

// Index = kind 0 to 20.
constexpr KindNames kKinds[] = {
    {&strDataType::Undef, &strDataType::ShortUndef},
    {&strDataType::Wideband, &strDataType::ShortWideband},
    {&strDataType::Env_Wideband, &strDataType::ShortEnv_Wideband},
    {&strDataType::Manual, &strDataType::ShortManual},
    {&strDataType::DC, &strDataType::ShortDC},
    {&strDataType::SMAX, &strDataType::ShortSMAX},
    {&strDataType::Speed, &strDataType::ShortSpeed},
    {&strDataType::Spec, &strDataType::ShortSpec},
    {&strDataType::Env_Spec, &strDataType::ShortEnv_Spec},
    {&strDataType::Time, &strDataType::ShortTime},
    {&strDataType::Env_Time, &strDataType::ShortEnv_Time},
    {&strDataType::SpeedProc, &strDataType::ShortSpeedProc},
    {&strDataType::Orbit, &strDataType::ShortOrbit},
    {&strDataType::Order, &strDataType::ShortOrder},
    {&strDataType::APS, &strDataType::ShortAPS},
    {&strDataType::KRYL, &strDataType::ShortKRYL},
    {&strDataType::Record, &strDataType::ShortRecord},
    {&strDataType::Centerline, &strDataType::ShortCenterline},
    {&strDataType::PhaseShift, &strDataType::ShortPhaseShift},
    {&strDataType::Image, &strDataType::ShortImage},
    {&strDataType::BinaryInput, &strDataType::ShortBinaryInput},
};

// Index = type - 1.
constexpr QString strInstrType::*kInstruments[] = {
    &strInstrType::K8100_M, &strInstrType::K6200,     &strInstrType::K6100_OLD, &strInstrType::K6001,
    &strInstrType::K2200,   &strInstrType::K6100_NEW, &strInstrType::K2300,
};
constexpr int kInstrumentParseOrder[] = {1, 2, 6, 3, 4, 5, 7};

// Index = detection - 1.
constexpr QString strCommon::*kDetects[] = {
    &strCommon::RMS, &strCommon::ZeroPeak, &strCommon::PeakPeak,
    &strCommon::Crest, &strCommon::Kurtosis, &strCommon::AVG,
};

// Index = channel - 1.
constexpr QString strChannelSensors::*kChannels[] = {
    &strChannelSensors::Channel_1D,   &strChannelSensors::Channel_2D_A, &strChannelSensors::Channel_2D_B,
    &strChannelSensors::Channel_3D_X, &strChannelSensors::Channel_3D_Y, &strChannelSensors::Channel_3D_Z,
};

template <typename Array>
bool InRange(const Array& array, int index)
{
    return index >= 0 && index < static_cast<int>(std::size(array));
}

} // namespace

QString GetDataTypeName(int kind)
{
    if (kind == -1)
        return kNone;
    return InRange(kKinds, kind) ? g_strDataType.*kKinds[kind].longName : g_strDataType.Unknown;
}

QString GetDataTypeShortName(int kind)
{
    if (kind == -1)
        return kNone;
    return InRange(kKinds, kind) ? g_strDataType.*kKinds[kind].shortName : g_strDataType.Unknown;
}

QString GetInstrumentTypeName(int type)
{
    return InRange(kInstruments, type - 1) ? g_strInstrType.*kInstruments[type - 1] : g_strCommon.Undefined;
}

int ParseInstrumentTypeName(const QString& text)
{
    for (int type : kInstrumentParseOrder) {
        if (g_strInstrType.*kInstruments[type - 1] == text)
            return type;
    }
    return 0;
}

QString GetDetectTypeName(int detect)
{
    return InRange(kDetects, detect - 1) ? g_strCommon.*kDetects[detect - 1] : g_strCommon.DetectUndef;
}

int ParseDetectTypeName(const QString& text)
{
    for (int i = 0; i < static_cast<int>(std::size(kDetects)); ++i) {
        if (g_strCommon.*kDetects[i] == text)
            return i + 1;
    }
    return 0;
}

QString GetWindowTypeName(int window)
{
    return window == 2 ? g_strCommon.WT_Hanning : g_strCommon.WT_Rect;
}

int ParseWindowTypeName(const QString& text)
{
    return text == g_strCommon.WT_Hanning ? 2 : 1;
}

QString GetChannelName(int channel)
{
    return InRange(kChannels, channel - 1) ? g_strChannelSensors.*kChannels[channel - 1] : kNone;
}

int ParseChannelName(const QString& text)
{
    for (int i = 0; i < static_cast<int>(std::size(kChannels)); ++i) {
        if (g_strChannelSensors.*kChannels[i] == text)
            return i + 1;
    }
    return 0;
}
