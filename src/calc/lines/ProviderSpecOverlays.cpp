/*
 * Answers the band, label and bearing questions of the spectrum lines with fixed results: the bool
 * methods return false, the pointers are null, and nothing is stored or changed.
 */
#include "calc/lines/BufferSpec.h"
#include "calc/lines/RecSpec.h"

#include <limits>

// TEMPORARY until the overlays land.
CProviderSpecAmplitude::~CProviderSpecAmplitude() = default;
void CProviderSpecAmplitude::DeleteBandOverlays() {}
// Null, not an empty list, so a caller must check before going through it.
std::vector<CMovableBand*>* CProviderSpecAmplitude::GetBandList() { return nullptr; }
bool CProviderSpecAmplitude::RebuildBands() { return false; }
CMovableBand* CProviderSpecAmplitude::FindBandOverlay(const QString&) { return nullptr; }
// The argument is not written; its value means something only after true.
bool CProviderSpecAmplitude::GetMaxBandValue(double&) { return false; }
// The largest double stands for "no value", as in SpecCalc.cpp, and must not enter a sum or a
// maximum.
double CProviderSpecAmplitude::GetBandValueByGuid(const QString&) { return std::numeric_limits<double>::max(); }
double CProviderSpecAmplitude::GetBandValueOfOverlay(CMovableBand*) { return std::numeric_limits<double>::max(); }
bool CProviderSpecAmplitude::CopyBandToCell(CMovableBand*, QString&) { return false; }
bool CProviderSpecAmplitude::BuildBandThresholds(CMovableBand*) { return false; }
// The entries passed in stay as the caller left them.
bool CProviderSpecAmplitude::GetBandAlarmSummary(const QString&, std::vector<BandAlarmEntry>&) { return false; }
bool CProviderSpecAmplitude::StoreBandEdges(IMovable*) { return false; }
bool CProviderSpecAmplitude::DeleteBand(const QString&) { return false; }
bool CProvideSpecLine::RebuildLabels() { return false; }
bool CProvideSpecLine::SaveLabels() { return false; }
bool CProvideSpecLine::HasGeneratedLabels(int) { return false; }
bool CProvideSpecLine::AddBearingMarkers() { return false; }
bool CProvideSpecLine::OrderActiveBearingLabels() { return false; }
bool CProvideSpecLine::AddGeneratedLabels(int) { return false; }
void CProvideSpecLine::SelectPreviousBearing() {}
// Adds no trend values to the list passed in.
bool CBuffer_Spec::GenerateBandTrend(int, const std::vector<CRecSpec*>&, std::vector<StatValue>&) { return false; }
