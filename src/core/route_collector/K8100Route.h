#pragma once

#include "instruments/Instrument.h"
#include "route_collector/K8100Instrument.h"
#include "route_collector/K8100Meas.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

// A collector text: the field (size bytes) is zero-filled and gets at most
// size - 1 characters, so one zero always ends it. The collector shows ASCII
// 32..128 without "0x2F"; "/" is spaced out, Czech letters lose their accents,
// the rest becomes "_".
void ToCollectorText(const QString& text, unsigned char* field, int size);

// Fields of the collector's records (big-endian).
// Characters one byte each up to a zero byte or maximum.
void AppendNarrowText(QString& text, const unsigned char* bytes, int maximum);
// Two bytes: top two bits the decimals (0 three .. 3 none), 14 bits mantissa;
// 0x0FFF or a mantissa above 10,000 is no value (0).
float PackedValue(const unsigned char* bytes);
// An IEEE single; one that is not finite reads 0.
float BigEndianFloat(const unsigned char* bytes);
// Second, minute, hour, unused, day, month, year - 2000 of the collector's local
// clock, without time-zone shift.
FILETIME PackedDateTimeToFileTime(const unsigned char* bytes);

// The route area and the data memory of the collector, in bytes.
inline constexpr int kK8100RouteAreaSize = 67584;
inline constexpr int kK8100DataMemorySize = 4126720;

// What the send check decides from the image length and the data estimate.
struct K8100SendCheck
{
    enum Verdict { Ok, Empty, RouteFull, DataFull };
    Verdict verdict = Ok;
    QString text; // the message for the user; empty for Ok
};
K8100SendCheck CheckK8100Image(int length, int estimate);

// Links the point's measurements to the cells of its plant-tree branch, found
// in the registered database of its key (opened when needed).
void RelinkK8100Point(CK8100MeasPoint& point);

// The collector's route: machines in route order, each with its points by
// linked id. Built from plant-tree cells before a send, or rebuilt from the
// collector's route image after a download (origin 1).
class CK8100Route : public CInstrumentRoute, public IK8100ImageSource
{
public:
    CK8100Route(CInstrument* instrument, const QString& name);
    ~CK8100Route() override;

    QString GetName() const override { return Name; }
    QString GetDateText() const override;
    int GetType() const override { return 0; }
    // The pane (K8100ContentWindow.h) showing every visible machine collapsed.
    bool CreateContentWindow(QObject* parent) override;
    bool HasData() override;
    bool CheckBeforeSend() override;
    // Values into their linked cells, one transaction per database; machines
    // whose database is not registered or will not open are skipped. True.
    bool StoreToTree(I_InfoWnd* progress, double startPercent, double endPercent) override;
    // Takes the cell into the route; position gets 1 when a measurement came of
    // it (TakeCell hands the measurement out).
    bool CreateInstrumentItem(CDataCell* cell, int* position) override;
    bool BuildRouteImage(QByteArray& image) override;

    virtual bool GetLastTime(FILETIME& time) const;

    // The measurement the cell became, linked to it; null when the cell does not
    // fit the collector (then nothing is left behind).
    CK8100Meas* TakeCell(CDataCell* cell);
    // The image as the collector takes it, its length and the bytes measuring
    // the whole route will take of the data memory.
    void BuildImage(QByteArray& image, int& length, int& estimate);

    // Rebuilding from a route image (0x88 + 0xC8, 0x89 + 0xC9).
    void AddMachine(const unsigned char* first, const unsigned char* second);
    void AddPoint(const unsigned char* first, const unsigned char* second);

    struct Entry
    {
        int kind; // 0 page header, 1 route, 2/3 machine, 4/5 point
        const void* object;
    };

    std::vector<Entry> Entries;
    std::vector<std::unique_ptr<CK8100Machine>> Machines;
    int32_t Origin = 0;
    CK8100Machine* CurrentMachine = nullptr; // while an image is read
    CK8100Meas* LastTaken = nullptr;         // of the last CreateInstrumentItem
    QString Name;
};

// What the collector measured outside the route: one machine whose points are
// keyed by point number 0 to 255.
class CK8100Analyser : public CInstrumentProject
{
public:
    CK8100Analyser(CInstrument* instrument, const QString& name);
    ~CK8100Analyser() override;

    QString GetDateText() const override;
    int GetType() const override { return 1; }
    bool CreateContentWindow(QObject* parent) override;
    bool HasData() override { return Machine.HasValues(); }

    CK8100Machine Machine;
};
