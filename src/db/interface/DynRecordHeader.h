#pragma once

#include "model/common/TimeValue.h"

#include <QByteArray>

#include <cstdint>

class CDataCell;
class I_Db;
class I_InfoWnd;
struct PairItem;
struct ValueItem;

// The describing numbers of one stored dynamic record (spectrum, time
// waveform, orbit, order analysis, KRYL). Passed and copied whole; stored as
// exactly 84 bytes, little-endian, written and read field by field:
//   0 Type, 4 DataLength, 8 Min1, 12 Min2, 16 Max1, 20 Max2, 24 FirstLineFreq,
//   28 DataStep (double), 36 16 reserved bytes, 52 Avg, 56 FFTWindow,
//   60 Speed_Hz (double), 68 DC_A, 72 DC_B, 76 Instrument, 80 MaxSeverityId.
struct DynRecordHeader
{
    static constexpr int kStoredSize = 84;
    static constexpr int kBlockSize = 16;
    // Bit 0 of Type: the spectrum lines carry phase (PairItems).
    static constexpr int32_t kTypePhase = 0x1;

    int32_t Type = 0;
    int32_t DataLength = 0;      // number of items
    float Min1 = 0.0f;           // bounds of the first and second values
    float Min2 = 0.0f;
    float Max1 = 0.0f;
    float Max2 = 0.0f;
    float FirstLineFreq = 0.0f;  // Hz of a spectrum's first line
    double DataStep = 0.0;       // step of the items' axis
    uint8_t Block[kBlockSize] = {}; // not stored; zero after a read
    int32_t Avg = 0;
    int32_t FFTWindow = 0;
    double Speed_Hz = 0.0;       // machine speed
    float DC_A = 0.0f;           // DC value of channel A
    float DC_B = 0.0f;
    int32_t Instrument = 0;
    int32_t MaxSeverityId = 0;   // 0 not evaluated, -1 evaluated without alarm

    void WriteTo(unsigned char* out) const;
    static DynRecordHeader ReadFrom(const unsigned char* in);
    QByteArray ToBytes() const;
    // False (and the header unchanged) unless bytes holds exactly 84 bytes.
    bool FromBytes(const QByteArray& bytes);
};

// One record of a cell's record list: id, time, header (104 bytes stored:
// int32 Id, the 16-byte DbTimestamp, the 84-byte header).
struct DynRecordEntry
{
    static constexpr int kStoredSize = 4 + 16 + DynRecordHeader::kStoredSize;

    int32_t Id = 0;
    DbTimestamp Time;
    DynRecordHeader Header;

    void WriteTo(unsigned char* out) const;
    static DynRecordEntry ReadFrom(const unsigned char* in);
};

// One line of an order analysis; stored packed as 21 bytes: float32
// amplitude, float32 phase, two 32-bit members, float32 frequency (Hz),
// uint8 status.
struct OrderItem
{
    static constexpr int kStoredSize = 21;

    float Amplitude = 0.0f;
    float Phase = 0.0f;
    uint32_t Member1 = 0;
    uint32_t Member2 = 0;
    float Frequency = 0.0f;
    uint8_t Status = 0;

    void WriteTo(unsigned char* out) const;
    static OrderItem ReadFrom(const unsigned char* in);
};

// The speed members of a record header that SetRecordSpeedParams changes.
struct DynRecordSpeedParams
{
    double Speed_Hz = 0.0;
    float DC_A = 0.0f;
    float DC_B = 0.0f;
    int32_t Instrument = 0;
};

// The id of the first entry whose time equals the FILETIME (compared as
// DbTimestamps to the millisecond); false when none has it.
bool FindRecordIdByTime(int count, const DynRecordEntry* entries, int& recordId, const FILETIME& time);

// The record writers and readers of the dynamic-record store (they pack and
// unpack the items). A database object that stores dynamic records offers
// this beside I_Db. Arrays are made with new[]; the receiver frees them with
// delete[]. Record ids are in/out: below 1 stores a new record and hands its
// id back. The writers set the header's bounds in place.
class IDynRecordStore
{
public:
    virtual ~IDynRecordStore() = default;

    virtual bool SaveSpectrumRecord(CDataCell* cell, int& recordId, const FILETIME& time,
                                    DynRecordHeader& header, const ValueItem* lines) = 0;
    virtual bool SaveSpectrumRecordEx(CDataCell* cell, int& recordId, const FILETIME& time,
                                      DynRecordHeader& header, const PairItem* lines) = 0;
    virtual bool SaveTimeRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                                const ValueItem* samples) = 0;
    virtual bool SaveOrbitRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                                 const PairItem* points) = 0;
    virtual bool SaveKRYLRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                                const PairItem* items) = 0;
    virtual bool SaveOrderRecord(CDataCell* cell, int& recordId, const FILETIME& time, DynRecordHeader& header,
                                 const OrderItem* items) = 0;

    // Amplitudes and status bytes; a stored phase is dropped.
    virtual bool ReadSpectrumRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                                    ValueItem*& lines) = 0;
    virtual bool ReadTimeRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                                ValueItem*& samples) = 0;
    // Orbits and KRYL records.
    virtual bool ReadOrbitRecord(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                                 PairItem*& items) = 0;
    // The unpacked payload bytes; form 0 raw items, 1 packed part list.
    virtual bool ReadDynRecordData(CDataCell* cell, int recordId, FILETIME& time, DynRecordHeader& header,
                                   unsigned char*& payload, int& payloadLength, int& form) = 0;

    // ids {-1} with count 1 deletes every record of the cell; updates the
    // has-data bit, drops the cell's header cache and saves the cell.
    virtual bool DeleteDynRecords(CDataCell* cell, const int* recordIds, int count, I_InfoWnd* progress,
                                  double fromPercent, double toPercent) = 0;
};

// The dynamic-record store of db; null when it has none.
IDynRecordStore* GetDynRecordStore(I_Db* db);
