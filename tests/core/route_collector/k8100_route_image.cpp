/*
 * Checks the route image that BuildImage lays out in 512-byte pages, along with the memory
 * estimate, the checks before sending and the conversion of names to the collector's text. Small
 * helpers build a route from machines, points and linked measurements; the tests then compare the
 * bytes with a stored golden image or with values at fixed offsets. No device takes part. An
 * instrument is made just for the route to refer to, and it is declared first so that it outlives
 * the route.
 */
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"
#include "route_collector/K8100Route.h"
#include "route_collector/StrK8100Text.h"

#include <gtest/gtest.h>

#include <QFile>

#include <cstring>

namespace {

// Links the measurements of these table rows to cells, as a filled route has them.
void LinkMeas(CK8100MeasPoint* point, std::initializer_list<int> rows)
{
    // A row is looked up by its Info().index, not its place in Spare, and one that is not there is
    // passed over without a failure. The cell id follows from the row: row 9 gets 1009.
    for (int row : rows) {
        for (const auto& meas : point->Spare) {
            if (meas->Info().index != row)
                continue;
            CK8100Meas* m = meas.get();
            m->SetSetupFlags(0);
            point->Assign(m);
            m->LinkedCellId = 1000 + row;
            break;
        }
    }
}

// The map owns the point and the caller gets a plain pointer. Using the same id twice on a machine
// would replace the first point and leave its pointer dangling.
CK8100MeasPoint* AddPoint(CK8100Machine* machine, int id, const QString& name)
{
    auto point = std::make_unique<CK8100MeasPoint>(name, machine);
    point->LinkedPointId = id;
    CK8100MeasPoint* raw = point.get();
    machine->Points[id] = std::move(point);
    return raw;
}

// The returned pointer stays good when more machines are added: the list may move its unique_ptrs,
// but not the machines they hold.
CK8100Machine* AddMachine(CK8100Route& route, const QString& name, int branch)
{
    auto machine = std::make_unique<CK8100Machine>(route.GetInstrument());
    machine->Name = name;
    machine->DbKey = int32_t(0x1234ABCD);
    machine->LinkedBranchId = branch;
    route.Machines.push_back(std::move(machine));
    return route.Machines.back().get();
}

// A golden file that cannot be read gives an empty array, so the caller has to check for that
// before comparing.
QByteArray Golden(const char* name)
{
    QFile file(QStringLiteral(PVX_COLLECTOR_GOLDEN) + QLatin1Char('/') + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Rows: 0 Vel_RMS, 1 Vel_PEAK, 6 Disp_PP, 7 Demod_RMS, 9 Acc_Time, 10 Vel_FFT,
// 12 Vel_Time, 14 Demod_FFT, 15 Temp (golden/make_route_golden.py builds the same).
TEST(K8100RouteImage, GeneratedRouteMatchesTheGoldenImage)
{
    CK8100Instrument collector;
    CK8100Route route(&collector, QStringLiteral("Line 1/Pumps"));
    CK8100Machine* pump = AddMachine(route, QString::fromUtf8("Čerpadlo/motor ž"), 10);
    // Inserted out of order: points go in key order.
    for (int i = 6; i >= 0; --i) {
        CK8100MeasPoint* p = AddPoint(pump, 100 + i, QStringLiteral("Bod %1").arg(i));
        if (i % 2 == 0)
            LinkMeas(p, {0, 1});
        else
            LinkMeas(p, {9, 14});
    }
    CK8100Machine* fan = AddMachine(route, QString::fromUtf8("Ventilátor"), 20);
    LinkMeas(AddPoint(fan, 200, QString::fromUtf8("Ložisko")), {12, 10, 7, 6});
    LinkMeas(AddPoint(fan, 201, QStringLiteral("Teplota")), {15});
    // An unlinked assigned measurement sets no bits and counts for no memory.
    CK8100MeasPoint* last = fan->Points[201].get();
    for (const auto& m : last->Spare)
        if (m->Info().index == 2) {
            last->Assign(m.get());
            break;
        }

    QByteArray image;
    int length = 0, estimate = 0;
    route.BuildImage(image, length, estimate);

    const QByteArray golden = Golden("route_image.bin");
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(length, golden.size());
    ASSERT_EQ(image.size(), golden.size());
    for (int i = 0; i < golden.size(); ++i)
        ASSERT_EQ(uint8_t(image[i]), uint8_t(golden[i])) << "byte " << i;
    EXPECT_EQ(estimate, Golden("route_image.txt").trimmed().toInt());
}

TEST(K8100RouteImage, EmptyRouteIsOnePageAndReportedEmpty)
{
    CK8100Instrument collector;
    CK8100Route route(&collector, QStringLiteral("R"));
    QByteArray image;
    int length = -1, estimate = -1;
    route.BuildImage(image, length, estimate);
    ASSERT_EQ(length, 512);
    ASSERT_EQ(image.size(), 512);
    const auto* b = reinterpret_cast<const unsigned char*>(image.constData());
    EXPECT_EQ(b[6], 2);
    EXPECT_EQ(b[7], 0x78);
    EXPECT_EQ(b[8], 0);
    EXPECT_EQ(std::memcmp(b + 24, "VODARIDI", 8), 0);
    EXPECT_EQ(b[32], 1);
    EXPECT_EQ(b[34], 'R');
    EXPECT_EQ(estimate, 0);
    // The image is a full page even without machines, so its length cannot tell that the route is
    // empty; the estimate of 0 does.
    EXPECT_EQ(CheckK8100Image(length, estimate).verdict, K8100SendCheck::Empty);
    EXPECT_EQ(CheckK8100Image(length, estimate).text, g_strK8100Text.EmptyRoute);
    EXPECT_FALSE(route.CheckBeforeSend());
}

TEST(K8100RouteImage, MemoryEstimateCountsEachGroupOncePerPoint)
{
    struct Case
    {
        std::initializer_list<int> rows;
        int estimate;
    };
    // For rows 0, 1 and 9, 160 + 4,224 = 4,384 bytes are 137 records of 32, which need 137 / 15 =
    // 9 headers, so 288 bytes more and 4,672 in all. For 160 bytes alone, 5 / 15 gives 0 headers.
    const Case cases[] = {
        {{0, 1}, 160},            // both group 0
        // Acc_Time (group 4) adds 4,224; one page header per 15 records on top.
        {{0, 1, 9}, 4384 + 32 * (4384 / 32 / 15)},
        {{7, 14}, 4288 + 32 * (4288 / 32 / 15)}, // group 3 once
        {{6}, 96},                // group 5
        {{15}, 0},                // group 7 takes nothing
    };
    for (const Case& c : cases) {
        CK8100Instrument collector;
        CK8100Route route(&collector, QStringLiteral("R"));
        LinkMeas(AddPoint(AddMachine(route, QStringLiteral("M"), 1), 2, QStringLiteral("P")), c.rows);
        QByteArray image;
        int length = 0, estimate = 0;
        route.BuildImage(image, length, estimate);
        EXPECT_EQ(estimate, c.estimate) << *c.rows.begin();
    }
    // Fifteen points of 32 bytes' worth each: 480 bytes need one page header.
    CK8100Instrument collector;
    CK8100Route route(&collector, QStringLiteral("R"));
    CK8100Machine* m = AddMachine(route, QStringLiteral("M"), 1);
    // Three points at 160 bytes come to 480, which is 15 records and so just enough for one
    // header: 512 in all.
    for (int i = 0; i < 3; ++i)
        LinkMeas(AddPoint(m, 10 + i, QStringLiteral("P")), {0});
    QByteArray image;
    int length = 0, estimate = 0;
    route.BuildImage(image, length, estimate);
    EXPECT_EQ(estimate, 480 + 32);
}

TEST(K8100RouteImage, OneMachineOfSevenPointsFillsAPageAndAHalf)
{
    CK8100Instrument collector;
    CK8100Route route(&collector, QStringLiteral("R"));
    CK8100Machine* m = AddMachine(route, QStringLiteral("M"), 1);
    for (int i = 0; i < 7; ++i)
        LinkMeas(AddPoint(m, i + 1, QStringLiteral("P")), {0});
    QByteArray image;
    int length = 0, estimate = 0;
    route.BuildImage(image, length, estimate);
    ASSERT_EQ(length, 1024);
    // The first page holds entries 0 to 15 and the second 16 to 18. The header of the second page
    // counts as an entry, which is why byte 6 there is 3.
    EXPECT_EQ(route.Entries.size(), 19u);
    // The links read below are 16-bit numbers stored high byte first. Offset 512 + 32 is entry 544
    // / 32 = 17, and its link 14 - 17 = -3 is the bytes FF FD, which the cast to int16_t turns
    // back into a negative number.
    const auto* b = reinterpret_cast<const unsigned char*>(image.constData());
    EXPECT_EQ(b[6], 16);
    EXPECT_EQ(b[512 + 3], 1); // page number
    EXPECT_EQ(b[512 + 6], 3);
    EXPECT_EQ(b[512 + 7], 0x89);
    EXPECT_EQ(b[512 + 8], 0xC9);
    // The last point links back over the page header: entries 17 and 14.
    EXPECT_EQ(int16_t(b[512 + 32 + 4] << 8 | b[512 + 32 + 5]), 14 - 17);
    EXPECT_EQ(int16_t(b[512 + 32 + 6] << 8 | b[512 + 32 + 7]), 0);
}

TEST(K8100RouteImage, SendChecksAtTheirLimits)
{
    struct Case
    {
        int length, estimate;
        K8100SendCheck::Verdict verdict;
    };
    // The lengths are whole pages: 67,072 is 131 of them and still fits, 67,584 is 132 and does
    // not. The data limit is exact to the byte, between 4,126,719 and 4,126,720.
    const Case cases[] = {
        {0, 100, K8100SendCheck::Empty},
        {512, 0, K8100SendCheck::Empty},
        {67584, 100, K8100SendCheck::RouteFull},
        {67072, 100, K8100SendCheck::Ok},
        {67072, 4126719, K8100SendCheck::Ok},
        {67072, 4126720, K8100SendCheck::DataFull},
    };
    for (const Case& c : cases) {
        const K8100SendCheck check = CheckK8100Image(c.length, c.estimate);
        EXPECT_EQ(check.verdict, c.verdict) << c.length << " " << c.estimate;
        EXPECT_EQ(check.text.isEmpty(), c.verdict == K8100SendCheck::Ok);
    }
}

TEST(K8100RouteImage, CollectorTextRules)
{
    struct Case
    {
        const char* text;
        int size;
        QByteArray field;
    };
    const Case cases[] = {
        {"Pump 1", 8, QByteArray("Pump 1\0\0", 8)},
        {"A/B", 8, QByteArray("A / B\0\0\0", 8)},
        {"AB/", 5, QByteArray("AB /\0", 5)},            // the spaced slash is cut at the end
        {"ABCDEFGH", 4, QByteArray("ABC\0", 4)},        // one zero always ends it
        {"Čerpadlo ž", 16, QByteArray("Cerpadlo z\0\0\0\0\0\0", 16)},
        {"ÁÉĚÍÚŮÝáéěíúůýŘřŠšŽ", 24, QByteArray("AEEIUUYaeeiuuyRrSsz\0\0\0\0\0", 24)},
        {"ä€\tß", 8, QByteArray("____\0\0\0\0", 8)},   // outside the code page
        {"~\x7f", 4, QByteArray("~\x7f\0\0", 4)},
    };
    for (const Case& c : cases) {
        // The 0xEE filling shows two things: the zeros behind the text must have been written by
        // the call, and the byte after the field must be untouched. Case sizes have to stay below
        // 32 for that last look; the largest is 24.
        unsigned char field[32];
        std::memset(field, 0xEE, sizeof field);
        ToCollectorText(QString::fromUtf8(c.text), field, c.size);
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(field), c.size), c.field) << c.text;
        EXPECT_EQ(field[c.size], 0xEE) << c.text; // nothing past the field
    }
    // A machine name of 60 characters keeps 47.
    unsigned char name[48];
    ToCollectorText(QString(60, QLatin1Char('x')), name, 48);
    // strnlen stops at 48, so a missing end zero would show as 48 and not read past the array.
    EXPECT_EQ(strnlen(reinterpret_cast<const char*>(name), 48), 47u);
}
