/*
 * Builds memory images of the collector in code, has them parsed and checks the projects that come
 * out. ImageBuilder packs records into pages, and Parsed hands a route image and a data image to a
 * collector under a FastHost. A dynamic measurement is a sequence whose order matters: a 0x81
 * header, a 0xC1 record with kind, scale, count and step, then 0xC1 records of sixteen samples.
 * Results are looked up by project, point and row, and some are compared to the bit. The last test
 * reads its data from a dump file instead.
 */
#include "K8100SimSupport.h"

#include "calc/Fft.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "route_collector/K8100Host.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstring>

namespace {

using Record = std::array<unsigned char, 32>;

// Pages of the collector's memory: up to 15 records each behind their header.
class ImageBuilder
{
public:
    // A page is sixteen slots of 32 bytes. Slot 0 is the header, with the slot count at byte 6,
    // the types of the records from byte 7 on and the tag at byte 24. The second record of a page
    // makes the count 3, puts its type at byte 8 and its data at offset 64.
    void Add(int type, const Record& record)
    {
        if (m_inPage == 15)
            NewPage();
        if (m_image.isEmpty())
            NewPage();
        // Fetched after NewPage, since appending can move the image and an earlier pointer would
        // dangle.
        unsigned char* page = Page();
        ++m_inPage;
        page[6] = static_cast<unsigned char>(m_inPage + 1);
        page[6 + m_inPage] = static_cast<unsigned char>(type);
        std::memcpy(page + 32 * m_inPage, record.data(), 32);
    }
    void NewPage()
    {
        m_image.append(QByteArray(512, '\0'));
        std::memcpy(Page() + 24, "VODARIDI", 8);
        m_inPage = 0;
        // The header counts as a slot, so a page without records has the count 1.
        Page()[6] = 1;
    }
    // The last page, so the image must hold at least one; on an empty image the result would point
    // before the data.
    unsigned char* Page() { return reinterpret_cast<unsigned char*>(m_image.data()) + m_image.size() - 512; }
    QByteArray& Image() { return m_image; }

private:
    QByteArray m_image;
    // Starts out as a full page, so the first Add opens a real one.
    int m_inPage = 15;
};

// Byte 31 takes the low eight bits of the sum of bytes 0 to 30. Any later change to those bytes
// needs another call, or the record is dropped as damaged.
void Sum(Record& r)
{
    unsigned s = 0;
    for (int i = 0; i < 31; ++i)
        s += r[size_t(i)];
    r[31] = static_cast<unsigned char>(s);
}

// A static value or first header record: 2026-03-04 05:06:07 plus minute.
Record Header(int point, int sensor, int typeByte, int group, unsigned packed, int minute = 6)
{
    Record r{};
    r[0] = static_cast<unsigned char>(point);
    r[2] = static_cast<unsigned char>(sensor);
    r[3] = static_cast<unsigned char>(typeByte);
    // High byte first: 0x4FA0 is stored as 4F, then A0.
    r[4] = static_cast<unsigned char>(packed >> 8);
    r[5] = static_cast<unsigned char>(packed);
    r[11] = static_cast<unsigned char>(group);
    // Plain binary numbers in the order second, minute, hour, and from byte 16 on day, month and
    // year. The year counts from 2000, so 26 is read as 2026.
    r[12] = 7;
    r[13] = static_cast<unsigned char>(minute);
    r[14] = 5;
    r[16] = 4;
    r[17] = 3;
    r[18] = 26;
    // The marker a static record needs to be accepted. It is covered by the checksum, so it has to
    // be set before Sum.
    r[19] = 0xA5;
    Sum(r);
    return r;
}

// Makes the header point to a route point instead of a numbered one: byte 0 becomes 0xFF and the
// id follows as eight hex digits of text, so 0xBEEF is stored as 0000beef. Both are covered by the
// checksum, which is therefore made again.
Record Linked(Record r, uint32_t pointId)
{
    r[0] = 0xFF;
    const QByteArray hex = QByteArray::number(pointId, 16).rightJustified(8, '0');
    std::memcpy(r.data() + 20, hex.constData(), 8);
    Sum(r);
    return r;
}

// Writes the bits high byte first: 1.5 is 0x3FC00000 and gives 3F C0 00 00. Shifting the value
// instead of copying its bytes makes this independent of the host's byte order.
void PutFloat(unsigned char* p, float f)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &f, 4);
    p[0] = uint8_t(bits >> 24), p[1] = uint8_t(bits >> 16), p[2] = uint8_t(bits >> 8), p[3] = uint8_t(bits);
}

// The record after a dynamic header. Kind 9 is a spectrum, with step as its line spacing; kind 8
// is a waveform, with step as the sample period in ms. The count has 16 bits, so 65535 is the most
// it can state. Unlike Header, this sets neither marker nor checksum.
Record Second(int kind, float scale, int count, float step)
{
    Record r{};
    r[1] = static_cast<unsigned char>(kind);
    PutFloat(r.data() + 4, scale);
    r[8] = static_cast<unsigned char>(count >> 8);
    r[9] = static_cast<unsigned char>(count);
    PutFloat(r.data() + 12, step);
    return r;
}

// The last record is filled up with zeros, and nothing in it tells them from samples. The parser
// has to stop by the count in the second record, not at the end of the sample records.
void AddSamples(ImageBuilder& b, const std::vector<int16_t>& samples)
{
    for (size_t i = 0; i < samples.size(); i += 16) {
        Record r{};
        for (size_t k = 0; k < 16 && i + k < samples.size(); ++k) {
            // The unsigned cast shifts the raw bits of a negative sample: -100 is 0xFF9C and gives
            // FF, then 9C.
            r[2 * k] = uint8_t(uint16_t(samples[i + k]) >> 8);
            r[2 * k + 1] = uint8_t(samples[i + k]);
        }
        b.Add(0xC1, r);
    }
}

// Type 1 marks an analyser project and type 0 a route; the casts here and in RouteOf rest on that.
// Both return null if the collector has no such project.
CK8100Analyser* AnalyserOf(CK8100Instrument& c)
{
    for (CInstrumentProject* p : *c.GetProjects())
        if (p->GetType() == 1)
            return static_cast<CK8100Analyser*>(p);
    return nullptr;
}

CK8100Route* RouteOf(CK8100Instrument& c)
{
    for (CInstrumentProject* p : *c.GetProjects())
        if (p->GetType() == 0)
            return static_cast<CK8100Route*>(p);
    return nullptr;
}

// Looks a measurement up by its row index among those assigned to the point. A null point gives
// null, so the result of AnalyserPoint can be passed on unchecked.
CK8100Meas* Assigned(CK8100MeasPoint* point, int row)
{
    if (point)
        for (const auto& m : point->Assigned)
            if (m->Info().index == row)
                return m.get();
    return nullptr;
}

// Null and an index past the end both give null. The cast fits static rows, so this mustn't be
// used for the values of a spectrum or waveform.
const CK8100StaticValue* Static(CK8100Meas* meas, size_t i = 0)
{
    return meas && meas->Values.size() > i ? static_cast<const CK8100StaticValue*>(meas->Values[i].get()) : nullptr;
}

// Route image: one machine with the point of this id.
QByteArray RouteImage(uint32_t pointId)
{
    ImageBuilder b;
    Record name{};
    name[0] = 1;
    std::memcpy(name.data() + 2, "Trasa", 5);
    b.Add(0x78, name);
    Record m1{};
    // Both numbers are stored high byte first: 0x11 in byte 8 comes back as DbKey 0x11000000,
    // while 7 in byte 15 comes back as branch id 7.
    m1[8] = 0x11;
    m1[15] = 7;
    // These sixteen characters fill the rest of the record without a terminating zero. The name
    // goes on at the start of the second record, so the parser has to join the two.
    std::memcpy(m1.data() + 16, "Machine name tha", 16);
    Record m2{};
    std::memcpy(m2.data(), "t runs on", 9);
    b.Add(0x88, m1);
    b.Add(0xC8, m2);
    Record p1{};
    // 0xBEEF is stored as 00 00 BE EF. It is the id that Linked writes as text into a measured
    // record, and through it the record finds this point.
    p1[8] = uint8_t(pointId >> 24), p1[9] = uint8_t(pointId >> 16), p1[10] = uint8_t(pointId >> 8),
    p1[11] = uint8_t(pointId);
    std::memcpy(p1.data() + 16, "Bearing", 7);
    b.Add(0x89, p1);
    // A point takes two records like a machine; the second stays empty here, as the name fits the
    // first.
    b.Add(0xC9, Record{});
    return b.Image();
}

struct Parsed
{
    Parsed(const QByteArray& route, const QByteArray& data, bool k8110 = false)
    {
        // Set before the collector is built and used, so that its calls go to this host.
        SetK8100Host(&host);
        collector = k8110 ? std::make_unique<CK8110Instrument>() : std::make_unique<CK8100Instrument>();
        collector->ParseImages(reinterpret_cast<const unsigned char*>(route.constData()), int(route.size()),
                               reinterpret_cast<const unsigned char*>(data.constData()), int(data.size()));
    }
    // Runs before the members are destroyed, so no pointer to the host is left registered when it
    // goes.
    ~Parsed() { SetK8100Host(nullptr); }
    CK8100MeasPoint* AnalyserPoint(int key)
    {
        CK8100Analyser* a = AnalyserOf(*collector);
        if (!a)
            return nullptr;
        // Uses find because the index operator would create a missing point and so spoil the
        // checks that count points.
        auto it = a->Machine.Points.find(key);
        return it == a->Machine.Points.end() ? nullptr : it->second.get();
    }
    // Declared before collector, so the host is destroyed after it.
    FastHost host;
    std::unique_ptr<CK8100Instrument> collector;
};

// The one wave and the one spectrum of analyser point 2 in the parsed image:
// Acc_Time (row 9) and Acc_FFT (row 11) share its sensor 2 and group 4.
void WaveAndSpectrum(Parsed& p, const CK8100TimeValue*& t, const CK8100SpecValue*& f)
{
    CK8100MeasPoint* point = p.AnalyserPoint(2);
    CK8100Meas* wave = Assigned(point, 9);
    CK8100Meas* spectrum = Assigned(point, 11);
    // A failed ASSERT returns from this function alone, so callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE; otherwise they would go on with null pointers.
    ASSERT_TRUE(wave && wave->Values.size() == 1u);
    ASSERT_TRUE(spectrum && spectrum->Values.size() == 1u);
    t = static_cast<const CK8100TimeValue*>(wave->Values[0].get());
    f = static_cast<const CK8100SpecValue*>(spectrum->Values[0].get());
}

} // namespace

TEST(K8100Download, PackedValuesAndFloats)
{
    struct Case
    {
        unsigned packed;
        float value;
    };
    // The top two bits are e and the lower fourteen m, and the value is m / 10^(3 - e). 0x4FA0 has
    // e = 1 and m = 0x0FA0 = 4000, which gives 4000 / 100 = 40. 0x8064 has e = 2 and m = 100,
    // which gives 100 / 10 = 10.
    const Case cases[] = {
        {0x4FA0, 40.0f},   // e 1, m 4000
        {0x0FFF, 0.0f},    // no value
        {0x07D0, 2.0f},    // e 0: three decimals
        {0x8064, 10.0f},   // e 2: one decimal
        {0xC00C, 12.0f},   // e 3: none
        {0x2711, 0.0f},    // m 10001 is above the range
    };
    for (const Case& c : cases) {
        const unsigned char b[2] = {uint8_t(c.packed >> 8), uint8_t(c.packed)};
        EXPECT_FLOAT_EQ(PackedValue(b), c.value) << std::hex << c.packed;
    }
    unsigned char f[4];
    PutFloat(f, 1.5f);
    EXPECT_EQ(BigEndianFloat(f), 1.5f);
    // A NaN in the image has to read as 0, so that it can't spread through later arithmetic.
    PutFloat(f, std::nanf(""));
    EXPECT_EQ(BigEndianFloat(f), 0.0f);
}

TEST(K8100Download, StaticRecordsNeedTheirChecksumAndMarker)
{
    struct Case
    {
        const char* what;
        int breakByte; // -1: none; 31 checksum; 19 marker
        size_t values;
    };
    const Case cases[] = {{"good", -1, 1}, {"bad checksum", 31, 0}, {"no marker", 19, 0}};
    for (const Case& c : cases) {
        ImageBuilder b;
        Record r = Header(3, 0, 0x01, 0, 0x4FA0);
        // The checksum is made again after the marker is cleared, so the missing marker is the one
        // reason left to refuse the record.
        if (c.breakByte == 19) {
            r[19] = 0;
            Sum(r);
        } else if (c.breakByte == 31) {
            // Flips one bit of the stored sum and leaves the data as it was.
            r[31] ^= 1;
        }
        b.Add(0x80, r);
        Parsed p(QByteArray(), b.Image());
        // Sensor 0, type 0x01 and group 0 lead to row 0. If the record was refused there is no
        // measurement to find, and null counts as no values below.
        CK8100Meas* meas = Assigned(p.AnalyserPoint(3), 0);
        EXPECT_EQ(meas ? meas->Values.size() : 0, c.values) << c.what;
        if (c.values) {
            EXPECT_DOUBLE_EQ(Static(meas)->Value, 40.0);
            SYSTEMTIME st{};
            ASSERT_TRUE(FileTimeToSystemTime(Static(meas)->Time, st));
            EXPECT_EQ(st.wYear, 2026);
            EXPECT_EQ(st.wMonth, 3);
            EXPECT_EQ(st.wDay, 4);
            EXPECT_EQ(st.wHour, 5);
            EXPECT_EQ(st.wMinute, 6);
            EXPECT_EQ(st.wSecond, 7);
        }
    }
}

TEST(K8100Download, PointsByNumberAndByLink)
{
    ImageBuilder b;
    b.Add(0x80, Header(0, 0, 0x01, 0, 0x4FA0));                      // analyser point 0
    b.Add(0x80, Linked(Header(0, 0, 0x21, 0, 0x8064), 0xBEEF));       // the route point
    b.Add(0x80, Linked(Header(0, 0, 0x01, 0, 0x8064), 0xDEAD));       // no such point: dropped
    b.Add(0x81, Linked(Header(0, 0, 0x00, 2, 0), 0xDEAD));            // dynamic: analyser point 255
    b.Add(0xC1, Second(9, 1.0f, 4, 2.5f));
    AddSamples(b, {100, 200, 300, 400});
    // The oil collector keeps route measurements that have values.
    Parsed p(RouteImage(0xBEEF), b.Image(), true);
    CK8100Route* route = RouteOf(*p.collector);
    ASSERT_TRUE(route);
    EXPECT_EQ(route->GetName(), QStringLiteral("Trasa"));
    ASSERT_EQ(route->Machines.size(), 1u);
    EXPECT_EQ(route->Machines[0]->Name, QStringLiteral("Machine name that runs on"));
    EXPECT_EQ(route->Machines[0]->LinkedBranchId, 7);
    EXPECT_EQ(route->Machines[0]->DbKey, 0x11000000);
    // Route points are keyed by their id, while analyser points are keyed by the number in byte 0
    // of the header.
    ASSERT_EQ(route->Machines[0]->Points.count(0xBEEF), 1u);
    CK8100MeasPoint* routePoint = route->Machines[0]->Points[0xBEEF].get();
    EXPECT_EQ(routePoint->Name, QStringLiteral("Bearing"));
    ASSERT_TRUE(Static(Assigned(routePoint, 1)));
    // Type 0x21 puts the value in row 1, and 0x8064 unpacks to 10.
    EXPECT_DOUBLE_EQ(Static(Assigned(routePoint, 1))->Value, 10.0);
    // A route with values has status 5; the dump file test below sees 4 for a route without
    // machines.
    EXPECT_EQ(route->GetStatus(), 5);

    EXPECT_TRUE(Static(Assigned(p.AnalyserPoint(0), 0)));
    CK8100Meas* spectrum = Assigned(p.AnalyserPoint(255), 10);
    ASSERT_TRUE(spectrum && spectrum->Values.size() == 1u);
    // Only Vel_RMS of point 0 and the spectrum of 255: the dropped record made nothing.
    CK8100Analyser* analyser = AnalyserOf(*p.collector);
    EXPECT_EQ(analyser->Machine.Points.size(), 2u);
    EXPECT_EQ(analyser->GetStatus(), 5);
}

TEST(K8100Download, SpectrumLinesAreScaledToRms)
{
    ImageBuilder b;
    // Sensor 0 with group 2 leads to row 10, and kind 9 in the next record says that the samples
    // are spectrum lines.
    b.Add(0x81, Header(1, 0, 0x00, 2, 0));
    b.Add(0xC1, Second(9, 0.5f, 20, 1.25f));
    std::vector<int16_t> s(20);
    for (int i = 0; i < 20; ++i)
        s[size_t(i)] = int16_t(i * 100 - 1000);
    // Twenty samples take two records; the second one's last 12 are padding.
    AddSamples(b, s);
    Parsed p(QByteArray(), b.Image());
    CK8100Meas* meas = Assigned(p.AnalyserPoint(1), 10);
    ASSERT_TRUE(meas && meas->Values.size() == 1u);
    const auto* v = static_cast<const CK8100SpecValue*>(meas->Values[0].get());
    ASSERT_EQ(v->Lines.size(), 20u);
    EXPECT_FLOAT_EQ(v->LineSpacing, 1.25f);
    // Lines 0 and 1 are zeroed by the measurement; the rest are sample x scale / sqrt 2.
    for (int i = 2; i < 20; ++i)
        EXPECT_NEAR(v->Lines[size_t(i)].Value1, (i * 100 - 1000) * 0.5 / std::sqrt(2.0), 1e-3) << i;
}

TEST(K8100Download, WaveformGivesItsSpectrumToo)
{
    ImageBuilder b;
    b.Add(0x81, Header(2, 2, 0x00, 4, 0));
    // The scale turns the sample peak of 10000 into an amplitude of 10, and 0.0390625 ms is one
    // period at 25,600 Hz.
    b.Add(0xC1, Second(8, 0.001f, 1024, 0.0390625f));
    std::vector<int16_t> s(1024);
    // 1000 Hz at 25,600 Hz sampling: 40 cycles in 1,024 samples, line 40.
    for (int i = 0; i < 1024; ++i)
        s[size_t(i)] = int16_t(std::lround(10000.0 * std::sin(2.0 * M_PI * 40.0 * i / 1024.0)));
    AddSamples(b, s);
    // A stray sample record after the end is ignored.
    AddSamples(b, {1, 2, 3});
    Parsed p(QByteArray(), b.Image());
    const CK8100TimeValue* t = nullptr;
    const CK8100SpecValue* f = nullptr;
    ASSERT_NO_FATAL_FAILURE(WaveAndSpectrum(p, t, f));
    ASSERT_EQ(t->Samples.size(), 1024u);
    EXPECT_FLOAT_EQ(t->SamplePeriodMs, 0.0390625f);
    // Sample 16 is 40 x 16 / 1024 = 5/8 of a cycle: sin = -0.7071.
    EXPECT_NEAR(t->Samples[16].Value, 10.0 * std::sin(2.0 * M_PI * 0.625), 1e-3);
    ASSERT_EQ(f->Lines.size(), 401u);
    EXPECT_FLOAT_EQ(f->LineSpacing, 25.0f);
    // The window 1 - cos has mean 1, so the peak keeps its amplitude; then RMS.
    EXPECT_NEAR(f->Lines[40].Value1, 10.0 / std::sqrt(2.0), 0.05);
    // The window spreads the peak just to the lines next to it, so 20 lines away almost nothing
    // may be left.
    EXPECT_LT(f->Lines[60].Value1, 0.01);
}

// The stored floats of a spectrum are those of the stated arithmetic to the
// bit: sample x scale / sqrt 2 in double, narrowed by the DoubleToFloat rule
// (magnitudes below the smallest normal float become 0). Every 16-bit sample
// value occurs once in the spectrum.
TEST(K8100Download, SpectrumLinesKeepTheirExactBits)
{
    // Besides ordinary scales there are one below the smallest normal float, one near the largest
    // and a negative one. With 3.0e38 nearly all products are too large for a float, and the
    // expected value is what DoubleToFloat makes of them.
    const float scales[] = {1.0f, 0.5f, 0.001f, 7.0710678e-4f, 1.2345678e-5f, 3.3e-39f, 3.0e38f, -2.5f};
    // The largest number the 16-bit count field can hold.
    constexpr int kLines = 65535;
    std::vector<int16_t> s(kLines);
    for (int i = 0; i < kLines; ++i)
        s[size_t(i)] = int16_t(i - 32768);
    for (const float scale : scales) {
        SCOPED_TRACE(scale);
        ImageBuilder b;
        b.Add(0x81, Header(1, 0, 0x00, 2, 0));
        b.Add(0xC1, Second(9, scale, kLines, 1.25f));
        AddSamples(b, s);
        Parsed p(QByteArray(), b.Image());
        CK8100Meas* meas = Assigned(p.AnalyserPoint(1), 10);
        ASSERT_TRUE(meas && meas->Values.size() == 1u);
        const auto* v = static_cast<const CK8100SpecValue*>(meas->Values[0].get());
        ASSERT_EQ(v->Lines.size(), size_t(kLines));
        int wrong = 0;
        for (int i = 0; i < kLines; ++i) {
            const PairItem& line = v->Lines[size_t(i)];
            // Lines 0 and 1 are zeroed by the measurement.
            const float expected = i < 2 ? 0.0f : DoubleToFloat(double(s[size_t(i)]) * double(scale) / std::sqrt(2.0));
            // Comparing bytes tells 0.0 from -0.0, which the == operator would treat as equal.
            if (std::memcmp(&line.Value1, &expected, 4) != 0 || line.Value2 != 0.0f || line.Status != 0) {
                // Prints three lines at most for a scale, but goes on counting for the check after
                // the loop.
                if (++wrong <= 3)
                    ADD_FAILURE() << "line " << i << ": " << line.Value1 << " instead of " << expected;
            }
        }
        EXPECT_EQ(wrong, 0);
    }
}

// A waveform and the spectrum made from it keep the bits of the stated steps:
// samples x scale in float; the window 1 - cos a in double on a float angle,
// narrowed; the amplitude spectrum; each line / sqrt 2 narrowed.
TEST(K8100Download, WaveformAndItsSpectrumKeepTheirExactBits)
{
    constexpr int kSamples = 1024;
    const float scale = 0.0013f;
    std::vector<int16_t> s(kSamples);
    // Two tones of 37 and 101 whole cycles plus an uneven part of at most 210, which gives the
    // other lines some content too. The sum stays below 12,211 and so fits 16 bits.
    for (int i = 0; i < kSamples; ++i)
        s[size_t(i)] = int16_t(std::lround(9000.0 * std::sin(2.0 * M_PI * 37.0 * i / kSamples) +
                                           3000.0 * std::cos(2.0 * M_PI * 101.0 * i / kSamples) + (i * 7919) % 211));
    ImageBuilder b;
    b.Add(0x81, Header(2, 2, 0x00, 4, 0));
    b.Add(0xC1, Second(8, scale, kSamples, 0.0390625f));
    AddSamples(b, s);
    Parsed p(QByteArray(), b.Image());
    const CK8100TimeValue* t = nullptr;
    const CK8100SpecValue* f = nullptr;
    ASSERT_NO_FATAL_FAILURE(WaveAndSpectrum(p, t, f));

    ASSERT_EQ(t->Samples.size(), size_t(kSamples));
    std::vector<float> x(kSamples);
    const float w = 6.283185307f / float(kSamples);
    float a = 0.0f;
    for (int i = 0; i < kSamples; ++i) {
        // Multiplied in float, unlike the lines of a stored spectrum, which are multiplied in
        // double. The waveform keeps this value, without the window.
        const float sample = float(s[size_t(i)]) * scale;
        EXPECT_EQ(std::memcmp(&t->Samples[size_t(i)].Value, &sample, 4), 0) << i;
        // The window and the product are formed in double and narrowed once; rounding in between
        // could change the last bit.
        x[size_t(i)] = DoubleToFloat(double(sample) * (1.0 - std::cos(double(a))));
        // The angle grows by adding in float, and its rounding errors are part of the expected
        // result. Computing i * w instead would give other bits.
        a = a + w;
    }
    std::vector<float> amplitudes;
    int32_t m = 0;
    ASSERT_TRUE(AmplitudeSpectrum(x.data(), kSamples, amplitudes, m));
    const int lines = int(double(m) * 100.0 / 128.0);
    // With m = 512 this is the 401 of the test above; min keeps the count within the lines that
    // exist.
    ASSERT_EQ(f->Lines.size(), size_t(std::min(lines + 1, m)));
    for (size_t i = 0; i < f->Lines.size(); ++i) {
        const float expected = i < 2 ? 0.0f : DoubleToFloat(double(amplitudes[i]) / std::sqrt(2.0));
        EXPECT_EQ(std::memcmp(&f->Lines[i].Value1, &expected, 4), 0) << i << ": " << f->Lines[i].Value1;
        EXPECT_EQ(f->Lines[i].Value2, 0.0f);
        EXPECT_EQ(f->Lines[i].Status, 0);
    }
}

TEST(K8100Download, DamagedPagesEndTheWalk)
{
    struct Case
    {
        const char* what;
        int cut;        // bytes of the image kept; 0 all
        int slotCount;  // forced slot count of page 0; 0 as built
        bool breakSecondMarker;
        size_t values;
    };
    // Sixteen records fill the first page with 15 and put one on the second, so 15 means that the
    // second page was lost. The slot count includes the header: with 1 the first page has no
    // records and just the one on the second page is read. A count of 200 is held to what a page
    // can contain.
    const Case cases[] = {
        {"whole", 0, 0, false, 16},
        {"truncated into page 2", 512 + 300, 0, false, 15},
        {"shorter than a page", 511, 0, false, 0},
        {"second marker broken", 0, 0, true, 15},
        {"slot count 1", 0, 1, false, 1},
        {"slot count above 15", 0, 200, false, 16},
    };
    for (const Case& c : cases) {
        ImageBuilder b;
        // The index goes into the minute, so the sixteen values have different times.
        for (int i = 0; i < 16; ++i)
            b.Add(0x80, Header(0, 0, 0x01, 0, 0x4FA0, i));
        QByteArray image = b.Image();
        auto* bytes = reinterpret_cast<unsigned char*>(image.data());
        if (c.slotCount)
            bytes[6] = static_cast<unsigned char>(c.slotCount);
        // Breaks the first letter of the second page's tag; the page is then refused although its
        // record is intact.
        if (c.breakSecondMarker)
            bytes[512 + 24] = 'X';
        if (c.cut)
            image.truncate(c.cut);
        Parsed p(QByteArray(), image);
        CK8100Meas* meas = Assigned(p.AnalyserPoint(0), 0);
        EXPECT_EQ(meas ? meas->Values.size() : 0u, c.values) << c.what;
    }
}

TEST(K8100Download, RestartedMeasurementTakesTheNewHeader)
{
    ImageBuilder b;
    b.Add(0x81, Header(4, 0, 0x00, 2, 0, 10));   // aborted on point 4
    // Announces 32 samples, but 16 follow, so this spectrum is still incomplete when the next
    // header comes.
    b.Add(0xC1, Second(9, 1.0f, 32, 1.0f));
    AddSamples(b, std::vector<int16_t>(16, 5));
    b.Add(0x81, Header(5, 0, 0x00, 2, 0, 20));   // starts over on point 5
    b.Add(0x00, Record{});                        // filler keeps the state
    b.Add(0xC1, Second(9, 1.0f, 16, 1.0f));
    AddSamples(b, std::vector<int16_t>(16, 7));
    Parsed p(QByteArray(), b.Image());
    // Holds whether point 4 is missing altogether or exists without a spectrum.
    EXPECT_FALSE(p.AnalyserPoint(4) && Assigned(p.AnalyserPoint(4), 10));
    CK8100Meas* meas = Assigned(p.AnalyserPoint(5), 10);
    ASSERT_TRUE(meas && meas->Values.size() == 1u);
    const auto* v = static_cast<const CK8100SpecValue*>(meas->Values[0].get());
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(v->Time, st));
    // 20 is the minute of the second header; 10 would mean that the time of the aborted one was
    // kept.
    EXPECT_EQ(st.wMinute, 20);
    EXPECT_EQ(v->Lines.size(), 16u);
}

TEST(K8100Download, ReceiveFromADumpFileAndAFailedOne)
{
    ImageBuilder b;
    b.Add(0x80, Header(9, 0, 0x01, 0, 0x4FA0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.mem"));
    {
        // The file lives in its own block, so it is closed and its data written out before the
        // collector reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b.Image());
    }
    FastHost host;
    // The host gives out this path when asked for a memory file, so the data comes from the dump
    // and not from a device.
    host.memFile = path;
    SetK8100Host(&host);
    CK8100Instrument collector;
    ASSERT_TRUE(collector.Find());
    ASSERT_TRUE(collector.Receive());
    EXPECT_EQ(collector.DataImage(), b.Image()); // byte for byte
    // A route project is made even though the dump has no route; it stays empty beside the
    // analyser project.
    ASSERT_EQ(collector.GetProjects()->size(), 2u);
    CK8100Route* route = RouteOf(collector);
    ASSERT_TRUE(route);
    EXPECT_TRUE(route->Machines.empty());
    EXPECT_EQ(route->GetStatus(), 4);
    EXPECT_EQ(route->Origin, 1);
    ASSERT_TRUE(AnalyserOf(collector));
    EXPECT_EQ(AnalyserOf(collector)->GetStatus(), 5);
    EXPECT_FALSE(AnalyserOf(collector)->GetDateText().isEmpty());

    // A second receive replaces both; a failed one leaves no projects.
    ASSERT_TRUE(collector.Receive());
    EXPECT_EQ(collector.GetProjects()->size(), 2u);
    // memFile still names the file, so the receive fails on reading it and not on a cancelled
    // choice. The projects of the receive before must be gone as well.
    QFile::remove(path);
    EXPECT_FALSE(collector.Receive());
    EXPECT_TRUE(collector.GetProjects()->empty());
    // host is a local variable, so the registered pointer has to be cleared before the test
    // returns.
    SetK8100Host(nullptr);
}
