// The download parser: the collector's route and data images into projects.

#include "calc/Fft.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "db/DbRegistry.h"
#include "db/TreeLoader.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Route.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

constexpr int kPage = 512;
constexpr int kRecordsPerPage = 15;

uint32_t GetU32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Calls visit(type, record) for every record of every page up to the first page
// without the marker. A slot count above what a page holds is clamped.
template <typename Visit>
void WalkPages(const unsigned char* image, int length, Visit visit)
{
    if (!image || length <= 0)
        return;
    unsigned char page[kPage];
    for (int64_t offset = 0; offset + kPage <= length; offset += kPage) {
        std::memcpy(page, image + offset, kPage);
        if (std::memcmp(page + 24, "VODARIDI", 8) != 0)
            return;
        const int n = std::min<int>(page[6], kRecordsPerPage + 1);
        for (int i = 1; i < n; ++i)
            visit(page[6 + i], page + 32 * i);
    }
}

// DoubleToFloat's rule for a value made from floats, as every amplitude here
// is (a 16-bit sample times a float scale, a float sample times the window,
// a float spectrum line, over sqrt 2): such a value is 0, not finite, or of a
// magnitude between 2^-300 and 2^145, so it is never one of the rule's limit
// markers (DBL_MAX, DBL_MIN) and the rule comes down to magnitudes below the
// smallest normal float stored as 0. Written as the conversion and one
// select (both comparisons are false for NaN, as fabs(x) < FLT_MIN is), the
// form the compiler vectorises in the line loops, which run it for every line
// of every downloaded spectrum.
inline float FloatRangeToFloat(double x)
{
    const float f = float(x);
    return x < double(FLT_MIN) && x > -double(FLT_MIN) ? 0.0f : f;
}

// The lines (phase 0, flag 0) of a run of amplitudes, for a vector to make
// in place: a forward iterator over the amplitudes that gives a line.
class AmplitudeLines
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = PairItem;
    using difference_type = std::ptrdiff_t;
    using pointer = const PairItem*;
    using reference = PairItem;

    explicit AmplitudeLines(const float* at) : m_at(at) {}
    PairItem operator*() const { return PairItem{*m_at, 0.0f, 0}; }
    AmplitudeLines& operator++()
    {
        ++m_at;
        return *this;
    }
    AmplitudeLines operator++(int)
    {
        const AmplitudeLines was = *this;
        ++m_at;
        return was;
    }
    bool operator==(const AmplitudeLines& other) const { return m_at == other.m_at; }
    friend difference_type operator-(const AmplitudeLines& a, const AmplitudeLines& b) { return a.m_at - b.m_at; }

private:
    const float* m_at;
};

// The big-endian 16-bit samples of a dynamic record.
inline int16_t SampleAt(const unsigned char* samples, int i)
{
    return int16_t(uint16_t(samples[2 * i]) << 8 | samples[2 * i + 1]);
}

QString NarrowText(const unsigned char* bytes, int maximum)
{
    QString text;
    AppendNarrowText(text, bytes, maximum);
    return text;
}

CK8100Route* AsRoute(CInstrumentProject* p) { return static_cast<CK8100Route*>(p); }
CK8100Analyser* AsAnalyser(CInstrumentProject* p) { return static_cast<CK8100Analyser*>(p); }

} // namespace

void AppendNarrowText(QString& text, const unsigned char* bytes, int maximum)
{
    for (int i = 0; i < maximum && bytes[i] != 0; ++i)
        text.append(QChar(char16_t(bytes[i])));
}

float PackedValue(const unsigned char* bytes)
{
    const unsigned u = unsigned(bytes[0]) * 256u + bytes[1];
    const unsigned e = u >> 14;
    const unsigned m = u & 0x3FFF;
    if (u == 0x0FFF || m > 10000)
        return 0.0f;
    static constexpr float kDivisor[] = {1000.0f, 100.0f, 10.0f, 1.0f};
    return float(m) / kDivisor[e];
}

float BigEndianFloat(const unsigned char* bytes)
{
    const uint32_t bits = GetU32(bytes);
    float value = 0.0f;
    std::memcpy(&value, &bits, 4);
    return std::isfinite(value) ? value : 0.0f;
}

FILETIME PackedDateTimeToFileTime(const unsigned char* bytes)
{
    SYSTEMTIME st{};
    st.wSecond = bytes[0];
    st.wMinute = bytes[1];
    st.wHour = bytes[2];
    st.wDay = bytes[4];
    st.wMonth = bytes[5];
    st.wYear = uint16_t(2000 + bytes[6]);
    FILETIME ft{};
    if (!SystemTimeToFileTime(st, ft))
        ft = FILETIME{};
    return ft;
}

void RelinkK8100Point(CK8100MeasPoint& point)
{
    I_Db* db = FindRegisteredDbByHash(point.DbKey);
    if (!db)
        return;
    if (!db->IsOpen() && !db->EnsureOpen(false, nullptr))
        return;
    CBranch* root = db->TreeRoot.Get();
    if (!root)
        return;
    CBranch* branch = root->ID == point.LinkedPointId ? root : FindBranchById(root, point.LinkedPointId);
    if (!branch)
        return;
    std::vector<CDataCell*> cells;
    branch->CollectCells(cells);
    std::vector<CK8100Meas*> linked;
    for (CDataCell* cell : cells) {
        CK8100Meas* meas = point.MatchCellToMeas(cell);
        if (!meas || std::find(linked.begin(), linked.end(), meas) != linked.end())
            continue;
        linked.push_back(meas);
        meas->LinkedCellId = cell->ID;
        meas->DbKey = point.DbKey;
    }
}

CInstrumentRoute* CK8100Instrument::NewRoute(const QString& name)
{
    return new CK8100Route(this, name.isEmpty() ? RouteText : name);
}

CInstrumentProject* CK8100Instrument::FindProjectByName(const QString& name) const
{
    for (CInstrumentProject* project : m_projects)
        if (project && project->GetName() == name)
            return project;
    return nullptr;
}

bool CK8100Instrument::ParseImages(const unsigned char* routeImage, int routeLength, const unsigned char* dataImage,
                                   int dataLength)
{
    auto* analyser = new CK8100Analyser(this, OffRouteText);
    auto* route = new CK8100Route(this, RouteText);
    route->Origin = 1;
    m_analyser = analyser;
    m_route = route;

    ParseRouteImage(routeImage, routeLength);
    ProgressBar(85);
    Host().Sleep(100);
    ParseDataImage(dataImage, dataLength);
    ProgressBar(90);
    Host().Sleep(100);

    analyser->Machine.PruneEmpty();
    for (const auto& machine : route->Machines)
        for (const auto& [key, point] : machine->Points)
            point->Prune(GetInstrumentType() == 1);

    if (analyser->HasData()) {
        analyser->SetStatus(5);
        m_projects.push_back(analyser);
    } else {
        delete analyser;
    }
    m_analyser = nullptr;
    route->CurrentMachine = nullptr;
    m_route = nullptr;
    if (CInstrumentProject* same = FindProjectByName(route->GetName()))
        RemoveProject(same);
    route->SetStatus(route->HasData() ? 5 : 4);
    m_projects.push_back(route);
    return true;
}

void CK8100Instrument::ParseRouteImage(const unsigned char* image, int length)
{
    CK8100Route* route = AsRoute(m_route);
    if (!route)
        return; // only inside ParseImages
    unsigned char machine[32] = {};
    unsigned char point[32] = {};
    WalkPages(image, length, [&](int type, const unsigned char* record) {
        switch (type) {
        case 0x78:
            if (record[0] <= 1)
                route->Name = NarrowText(record + 2, 30);
            break;
        case 0x88: std::memcpy(machine, record, 32); break;
        case 0xC8: route->AddMachine(machine, record); break;
        case 0x89: std::memcpy(point, record, 32); break;
        case 0xC9: route->AddPoint(point, record); break;
        default: break;
        }
    });
}

void CK8100Instrument::ParseDataImage(const unsigned char* image, int length)
{
    if (!m_route || !m_analyser)
        return; // only inside ParseImages
    enum State { Idle, Header, Samples };
    State state = Idle;
    unsigned char first[32] = {};
    unsigned char second[32] = {};
    std::vector<unsigned char> samples;
    int records = 0;
    WalkPages(image, length, [&](int type, const unsigned char* record) {
        switch (type) {
        case 0x00:
        case 0x82: break;
        case 0x78:
            if (record[0] <= 1)
                AsRoute(m_route)->Name = NarrowText(record + 2, 30);
            break;
        case 0x80:
            ParseStaticRecord(record);
            state = Idle;
            break;
        case 0x81:
            // A measurement that starts over takes the new header: the aborted
            // one's time and point must not stick.
            std::memcpy(first, record, 32);
            state = Header;
            break;
        case 0xC1:
            if (state == Header) {
                std::memcpy(second, record, 32);
                samples.clear();
                records = 0;
                state = Samples;
            } else if (state == Samples) {
                samples.insert(samples.end(), record, record + 32);
                ++records;
                const int count = int(second[8]) * 256 + second[9];
                if (16 * records >= count) {
                    ParseDynamic(samples.data(), first, second);
                    state = Idle;
                }
            }
            break;
        default: state = Idle; break;
        }
    });
}

CK8100MeasPoint* CK8100Instrument::FindRecordPoint(const unsigned char* record, bool dynamic)
{
    auto* analyser = AsAnalyser(m_analyser);
    if (record[0] < 0xFF)
        return analyser->Machine.GetOrCreatePoint(record[0]);
    bool ok = false;
    const QString hex = QString::fromLatin1(reinterpret_cast<const char*>(record + 20), 8);
    const uint32_t id = hex.trimmed().toUInt(&ok, 16);
    if (ok) {
        for (const auto& machine : AsRoute(m_route)->Machines)
            for (const auto& [key, point] : machine->Points)
                if (uint32_t(point->LinkedPointId) == id)
                    return point.get();
    }
    return dynamic ? analyser->Machine.GetOrCreatePoint(255) : nullptr;
}

void CK8100Instrument::ParseStaticRecord(const unsigned char* record)
{
    if (!m_route || !m_analyser || record[19] != 0xA5 || !CheckRecordSum(record))
        return;
    if (record[0] == 0xFF && record[2] == 6)
        return;
    CK8100MeasPoint* point = FindRecordPoint(record, false);
    if (!point)
        return;
    auto* meas = dynamic_cast<CK8100StatMeas*>(point->FindMeas(true, 0, record[2], record[3], record[11]));
    if (meas)
        meas->AddStaticValue(PackedDateTimeToFileTime(record + 12), double(PackedValue(record + 4)));
}

void CK8100Instrument::ParseDynamic(const unsigned char* samples, const unsigned char* first,
                                    const unsigned char* second)
{
    if (!m_route || !m_analyser || first[19] != 0xA5 || !CheckRecordSum(first))
        return;
    const int kind = second[1];
    if (kind != 8 && kind != 9)
        return;
    CK8100MeasPoint* point = FindRecordPoint(first, true);
    const int n = int(second[8]) * 256 + second[9];
    if (!point || n == 0)
        return;
    const float scale = BigEndianFloat(second + 4);
    const float step = BigEndianFloat(second + 12);
    const FILETIME time = PackedDateTimeToFileTime(first + 12);
    auto sample = [samples](int i) { return SampleAt(samples, i); };
    auto speedOf = [second](const CK8100Meas& meas) {
        return meas.HasSpeed() ? PackedValue(second + 18) : std::numeric_limits<float>::max();
    };
    const double root2 = std::sqrt(2.0);

    if (kind == 9) {
        auto* meas = dynamic_cast<CK8100SpecMeas*>(point->FindMeas(false, 9, first[2], 0, first[11]));
        if (!meas)
            return;
        auto value = std::make_unique<CK8100SpecValue>();
        std::vector<PairItem>& lines = value->Lines;
        lines.reserve(size_t(n));
        // A stretch of amplitudes at a time in a small array (that loop
        // vectorises; the 12-byte lines do not), then each line made once in
        // its place.
        constexpr int kStretch = 256;
        float a[kStretch];
        for (int first = 0; first < n; first += kStretch) {
            const int count = std::min(kStretch, n - first);
            for (int i = 0; i < count; ++i)
                a[i] = FloatRangeToFloat(double(SampleAt(samples, first + i)) * scale / root2);
            lines.insert(lines.end(), AmplitudeLines(a), AmplitudeLines(a + count));
        }
        value->LineSpacing = step;
        value->Speed = speedOf(*meas);
        value->Time = time;
        meas->AddValue(std::move(value));
        return;
    }

    if (auto* meas = dynamic_cast<CK8100TimeMeas*>(point->FindMeas(false, 8, first[2], 0, first[11]))) {
        auto value = std::make_unique<CK8100TimeValue>();
        value->Samples.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            value->Samples[size_t(i)] = ValueItem{float(sample(i)) * scale};
        value->SamplePeriodMs = step;
        value->Speed = speedOf(*meas);
        value->Time = time;
        meas->AddValue(std::move(value));
    }
    auto* spectrum = dynamic_cast<CK8100SpecMeas*>(point->FindMeas(false, 9, first[2], 0, first[11]));
    if (!spectrum)
        return;
    std::vector<float> x(static_cast<size_t>(n));
    const float w = 6.283185307f / float(n);
    float a = 0.0f;
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = float(sample(i)) * scale;
        x[size_t(i)] = FloatRangeToFloat(double(x[size_t(i)]) * (1.0 - std::cos(double(a))));
        a = a + w;
    }
    std::vector<float> amplitudes;
    int32_t m = 0;
    if (!AmplitudeSpectrum(x.data(), n, amplitudes, m) || m <= 0)
        return;
    const int lines = int(double(m) * 100.0 / 128.0);
    float spacing = 0.0f;
    if (lines >= 1 && step > 0.0f)
        spacing = float(int(std::floor(1000.0 / double(step) / 2.56 + 0.5))) / float(lines);
    auto value = std::make_unique<CK8100SpecValue>();
    const int count = std::min(lines + 1, m);
    value->Lines.resize(size_t(count));
    PairItem* out = value->Lines.data();
    for (int i = 0; i < count; ++i)
        out[i].Value1 = FloatRangeToFloat(double(amplitudes[size_t(i)]) / root2);
    if (spectrum->IsEnvelope())
        for (int i = 0; i < std::min(count, 3); ++i)
            value->Lines[size_t(i)].Value1 = 0.0f;
    value->LineSpacing = spacing;
    value->Speed = speedOf(*spectrum);
    value->Time = time;
    spectrum->AddValue(std::move(value));
}
