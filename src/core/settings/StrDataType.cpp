#include "settings/StrDataType.h"

strDataType g_strDataType;
strInstrType g_strInstrType;
strChannelSensors g_strChannelSensors;
strUnits g_strUnits;
strCursors g_strCursors;
strGridType g_strGridType;
strGraphViewType g_strGraphViewType;
strLabel g_strLabel;
strPageItems g_strPageItems;

namespace {

constexpr StrTextRow<strDataType> kDataTypeTexts[] = {
    {u"Undef", &strDataType::Undef, u"<Undefined>"},
    {u"ShortUndef", &strDataType::ShortUndef, u"<Undef>"},
    {u"Unknown", &strDataType::Unknown, u"<Unknown>"},
    {u"Wideband", &strDataType::Wideband, u"Wideband"},
    {u"ShortWideband", &strDataType::ShortWideband, u"Wb"},
    {u"Env_Wideband", &strDataType::Env_Wideband, u"Demod-Wideband"},
    {u"ShortEnv_Wideband", &strDataType::ShortEnv_Wideband, u"Dmd-Wb"},
    {u"Manual", &strDataType::Manual, u"Manual"},
    {u"ShortManual", &strDataType::ShortManual, u"Man"},
    {u"DC", &strDataType::DC, u"DC"},
    {u"ShortDC", &strDataType::ShortDC, u"DC"},
    {u"Speed", &strDataType::Speed, u"Speed"},
    {u"ShortSpeed", &strDataType::ShortSpeed, u"Speed"},
    {u"SpeedProc", &strDataType::SpeedProc, u"Speed Proc"},
    {u"ShortSpeedProc", &strDataType::ShortSpeedProc, u"Speed Proc"},
    {u"Spec", &strDataType::Spec, u"Spectrum"},
    {u"ShortSpec", &strDataType::ShortSpec, u"Spec"},
    {u"Env_Spec", &strDataType::Env_Spec, u"Demod-Spectrum"},
    {u"ShortEnv_Spec", &strDataType::ShortEnv_Spec, u"Dmd-Spec"},
    {u"Time", &strDataType::Time, u"Time"},
    {u"ShortTime", &strDataType::ShortTime, u"Time"},
    {u"Env_Time", &strDataType::Env_Time, u"Demod-Time"},
    {u"ShortEnv_Time", &strDataType::ShortEnv_Time, u"Dmd-Time"},
    {u"Orbit", &strDataType::Orbit, u"Orbit"},
    {u"ShortOrbit", &strDataType::ShortOrbit, u"Orbit"},
    {u"Order", &strDataType::Order, u"Order"},
    {u"ShortOrder", &strDataType::ShortOrder, u"Order"},
    {u"Centerline", &strDataType::Centerline, u"Centerline"},
    {u"ShortCenterline", &strDataType::ShortCenterline, u"Centln"},
    {u"APS", &strDataType::APS, u"APS"},
    {u"ShortAPS", &strDataType::ShortAPS, u"APS"},
    {u"KRYL", &strDataType::KRYL, u"KRYL"},
    {u"ShortKRYL", &strDataType::ShortKRYL, u"KRYL"},
    {u"SMAX", &strDataType::SMAX, u"Smax"},
    {u"ShortSMAX", &strDataType::ShortSMAX, u"Smax"},
    {u"Record", &strDataType::Record, u"Record"},
    {u"ShortRecord", &strDataType::ShortRecord, u"Rec"},
    {u"PhaseShift", &strDataType::PhaseShift, u"Phase Shift"},
    {u"ShortPhaseShift", &strDataType::ShortPhaseShift, u"PShift"},
    {u"Image", &strDataType::Image, u"Image"},
    {u"ShortImage", &strDataType::ShortImage, u"Img"},
    {u"BinaryInput", &strDataType::BinaryInput, u"Binary Input"},
    {u"ShortBinaryInput", &strDataType::ShortBinaryInput, u"BInput"},
};

constexpr StrTextRow<strInstrType> kInstrTypeTexts[] = {
    {u"K8100_M", &strInstrType::K8100_M, u"K8100 M"},
    {u"K6200", &strInstrType::K6200, u"K6200"},
    {u"K6100_OLD", &strInstrType::K6100_OLD, u"K6100_OLD"},
    {u"K6001", &strInstrType::K6001, u"K6001"},
    {u"K2200", &strInstrType::K2200, u"K2200"},
    {u"K6100_NEW", &strInstrType::K6100_NEW, u"K6100"},
    {u"K2300", &strInstrType::K2300, u"K2316"},
};

constexpr StrTextRow<strChannelSensors> kChannelSensorsTexts[] = {
    {u"Point_1D", &strChannelSensors::Point_1D, u"1D"},
    {u"Point_2D", &strChannelSensors::Point_2D, u"2D"},
    {u"Point_3D", &strChannelSensors::Point_3D, u"3D"},
    {u"Channel_1D", &strChannelSensors::Channel_1D, u"1D"},
    {u"Channel_2D_A", &strChannelSensors::Channel_2D_A, u"A"},
    {u"Channel_2D_B", &strChannelSensors::Channel_2D_B, u"B"},
    {u"Channel_3D_X", &strChannelSensors::Channel_3D_X, u"X"},
    {u"Channel_3D_Y", &strChannelSensors::Channel_3D_Y, u"Y"},
    {u"Channel_3D_Z", &strChannelSensors::Channel_3D_Z, u"Z"},
};

constexpr StrTextRow<strUnits> kUnitsTexts[] = {
    {u"Order", &strUnits::Order, u"Order"},
    {u"Time", &strUnits::Time, u"Time"},
    {u"Speed", &strUnits::Speed, u"Speed"},
    {u"SpeedShort", &strUnits::SpeedShort, u"Speed"},
    {u"Frequency", &strUnits::Frequency, u"Frequency"},
    {u"Acceleration", &strUnits::Acceleration, u"Acceleration"},
    {u"Velocity", &strUnits::Velocity, u"Velocity"},
    {u"Displacem", &strUnits::Displacem, u"Displacement"},
    {u"Current", &strUnits::Current, u"Current"},
    {u"Voltage", &strUnits::Voltage, u"Voltage"},
    {u"Power", &strUnits::Power, u"Power"},
    {u"Press", &strUnits::Press, u"Pressure"},
    {u"Temp", &strUnits::Temp, u"Temperature"},
    {u"xOrd", &strUnits::xOrd, u"x Ord"},
    {u"useFromGlobal", &strUnits::useFromGlobal, u"< Use from global - %s >"},
};

constexpr StrTextRow<strCursors> kCursorsTexts[] = {
    {u"Cursor", &strCursors::Cursor, u"Cursor"},
    {u"CursorType", &strCursors::CursorType, u"Cursor Type"},
    {u"None", &strCursors::None, u"None"},
    {u"Simple", &strCursors::Simple, u"Single"},
    {u"Delta", &strCursors::Delta, u"Delta"},
    {u"DeltaMax", &strCursors::DeltaMax, u"Delta Max"},
    {u"DeltaRMS", &strCursors::DeltaRMS, u"Delta RMS"},
    {u"DeltaPP", &strCursors::DeltaPP, u"Delta P - P"},
    {u"Delta0P", &strCursors::Delta0P, u"Delta 0 - P"},
    {u"Harmonic", &strCursors::Harmonic, u"Harmonic"},
    {u"SideBand", &strCursors::SideBand, u"Sideband"},
    {u"Periodic", &strCursors::Periodic, u"Periodic"},
    {u"Trend", &strCursors::Trend, u"Trend"},
    {u"Band", &strCursors::Band, u"Band"},
    {u"CursorStyle", &strCursors::CursorStyle, u"Cursor Symbol"},
    {u"CurStlNormal", &strCursors::CurStlNormal, u"Normal"},
    {u"CurStlSmall", &strCursors::CurStlSmall, u"Small"},
    {u"CurStlCircle", &strCursors::CurStlCircle, u"Circle"},
    {u"CurStlCross", &strCursors::CurStlCross, u"Cross"},
    {u"CurStlPlus", &strCursors::CurStlPlus, u"Plus"},
    {u"CurBehavior", &strCursors::CurBehavior, u"Cursor Movement by"},
    {u"CurBehavior_click", &strCursors::CurBehavior_click, u"Single Mouse Click"},
    {u"CurBehavior_move", &strCursors::CurBehavior_move, u"Drag and Drop"},
};

constexpr StrTextRow<strGridType> kGridTypeTexts[] = {
    {u"Comlete", &strGridType::Comlete, u"Horizontal + Vertical"},
    {u"Horizontal", &strGridType::Horizontal, u"Horizontal"},
    {u"Vertical", &strGridType::Vertical, u"Vertical"},
    {u"None", &strGridType::None, u"None"},
};

constexpr StrTextRow<strGraphViewType> kGraphViewTypeTexts[] = {
    {u"Amplitude", &strGraphViewType::Amplitude, u"Amplitude"},
    {u"Phase", &strGraphViewType::Phase, u"Phase"},
    {u"AmplitudePhase", &strGraphViewType::AmplitudePhase, u"Amplitude + Phase"},
    {u"AmplitudeTrend", &strGraphViewType::AmplitudeTrend, u"Amplitude + Trend"},
    {u"AmplitudeStacked", &strGraphViewType::AmplitudeStacked, u"Amplitude Stacked"},
    {u"AmplitudeSpectrum", &strGraphViewType::AmplitudeSpectrum, u"Amplitude + Spectrum "},
    {u"Waterfall", &strGraphViewType::Waterfall, u"Waterfall"},
    {u"SignalA", &strGraphViewType::SignalA, u"Time A"},
    {u"SignalB", &strGraphViewType::SignalB, u"Time B"},
    {u"SignalAB", &strGraphViewType::SignalAB, u"A B"},
    {u"SignalX", &strGraphViewType::SignalX, u"Time X"},
    {u"SignalY", &strGraphViewType::SignalY, u"Time Y"},
    {u"Orbit", &strGraphViewType::Orbit, u"Orbit"},
    {u"OrbitAB", &strGraphViewType::OrbitAB, u"Orbit A B"},
    {u"AmpPhsSpd_Time", &strGraphViewType::AmpPhsSpd_Time, u"Amplitude Phase Speed / Time"},
    {u"AmpPhs_Time", &strGraphViewType::AmpPhs_Time, u"Amplitude Phase / Time"},
    {u"AmpPhs_Speed", &strGraphViewType::AmpPhs_Speed, u"Amplitude Phase / Speed"},
    {u"Amp_Speed", &strGraphViewType::Amp_Speed, u"Amplitude / Speed"},
    {u"Polar", &strGraphViewType::Polar, u"Polar"},
    {u"PhsDiffAmplFracCoher", &strGraphViewType::PhsDiffAmplFracCoher, u"ΦB-ΦA; B/A; Coherence"},
};

constexpr StrTextRow<strLabel> kLabelTexts[] = {
    {u"AddLabel", &strLabel::AddLabel, u"Add Label"},
    {u"AddLabelToCur", &strLabel::AddLabelToCur, u"Add to Cursor"},
    {u"EditLabel", &strLabel::EditLabel, u"Edit Label"},
    {u"DeleteAllLbl", &strLabel::DeleteAllLbl, u"Delete All User"},
    {u"DisplayUser", &strLabel::DisplayUser, u"Display User"},
    {u"DisplayGeneral", &strLabel::DisplayGeneral, u"Display General"},
    {u"DisplayGear", &strLabel::DisplayGear, u"Display Gear"},
    {u"DisplayBlade", &strLabel::DisplayBlade, u"Display Blade"},
    {u"DisplayBearing", &strLabel::DisplayBearing, u"Display Bearings"},
    {u"DisplaySpeed", &strLabel::DisplaySpeed, u"Display Speed"},
    {u"SaveAsUser", &strLabel::SaveAsUser, u"Save as User"},
    {u"LinkToVal", &strLabel::LinkToVal, u"Link to value"},
    {u"LineBreakHlp", &strLabel::LineBreakHlp, u"Next line Ctrl+Enter"},
    {u"Msg_ReallyDelUsrLbl", &strLabel::Msg_ReallyDelUsrLbl, u"Really want to delete all user labels?"},
    {u"Msg_UsrLblNoDisp_DispAndAdd", &strLabel::Msg_UsrLblNoDisp_DispAndAdd, u"User labels are not displayed. Do you want view and add new label?"},
    {u"Msg_AddUSerLabelQ", &strLabel::Msg_AddUSerLabelQ, u"Add User Label?"},
    {u"Msg_NoDefCycleLabels", &strLabel::Msg_NoDefCycleLabels, u"No exist labels between would be to switch."},
};

constexpr StrTextRow<strPageItems> kPageItemsTexts[] = {
    {u"Edit", &strPageItems::Edit, u"Edit"},
    {u"Close", &strPageItems::Close, u"Close"},
    {u"ActualTime", &strPageItems::ActualTime, u"Set Actual Time"},
    {u"SetTime", &strPageItems::SetTime, u"Set Time"},
    {u"Position", &strPageItems::Position, u"Position"},
    {u"MoveToBack", &strPageItems::MoveToBack, u"Move To Back"},
    {u"MoveBackward", &strPageItems::MoveBackward, u"Move Backward"},
    {u"MoveForward", &strPageItems::MoveForward, u"Move Forward"},
    {u"MoveToFront", &strPageItems::MoveToFront, u"Move To Front"},
};

} // namespace

strDataType::strDataType() : CStrSection(QStringLiteral("DataType"))
{
    AddTexts(this, kDataTypeTexts);
}

strDataType::~strDataType() = default;

strInstrType::strInstrType() : CStrSection(QStringLiteral("InstrumentType"))
{
    AddTexts(this, kInstrTypeTexts);
}

strInstrType::~strInstrType() = default;

strChannelSensors::strChannelSensors() : CStrSection(QStringLiteral("ChannelSensors"))
{
    AddTexts(this, kChannelSensorsTexts);
}

strChannelSensors::~strChannelSensors() = default;

strUnits::strUnits() : CStrSection(QStringLiteral("Units"))
{
    AddTexts(this, kUnitsTexts);
}

strUnits::~strUnits() = default;

strCursors::strCursors() : CStrSection(QStringLiteral("Cursors"))
{
    AddTexts(this, kCursorsTexts);
}

strCursors::~strCursors() = default;

strGridType::strGridType() : CStrSection(QStringLiteral("GridType"))
{
    AddTexts(this, kGridTypeTexts);
}

strGridType::~strGridType() = default;

strGraphViewType::strGraphViewType() : CStrSection(QStringLiteral("GraphViewType"))
{
    AddTexts(this, kGraphViewTypeTexts);
}

strGraphViewType::~strGraphViewType() = default;

strLabel::strLabel() : CStrSection(QStringLiteral("Labels"))
{
    AddTexts(this, kLabelTexts);
}

strLabel::~strLabel() = default;

strPageItems::strPageItems() : CStrSection(QStringLiteral("PageItems"))
{
    AddTexts(this, kPageItemsTexts);
}

strPageItems::~strPageItems() = default;
