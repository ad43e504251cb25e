#pragma once

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/MeasItem.h"
#include "analyser/k6200/MeasParams.h"
#include "common/TimeValue.h"

#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The files of an analyser project folder: the script of measurement definitions,
// the info file, the measured-data files with their record index and the
// reference files. Loads run on the caller's thread.
namespace k6200 {

// b when a is empty, a when b is empty, else a/b.
QString JoinPath(const QString& a, const QString& b);
QString DataFilePath(uint32_t itemNumber, const QString& folder); // "Data_%05d.bin"
QString RefFilePath(uint32_t itemNumber, const QString& folder);  // "Ref_%05d.bin"

// The 131-byte head of every measured record and reference file (not size-prefixed).
class RecordHeader : public ByteBlock<131>
{
public:
    uint32_t GetItemNumber() const { return U32(0); }
    FILETIME GetTime() const { return TicksToFileTime(U64(4)); }
    void SetTime(const FILETIME& t) { SetU64(4, FileTimeToTicks(t)); }
    void SetSecondTime(const FILETIME& t) { SetU64(12, FileTimeToTicks(t)); }
    bool HasParams() const { return U8(29) != 0; }
    bool HasChannel(int i) const { return U8(30 + i) != 0; }
    double GetSpeed() const { return F64(41); }
    uint32_t GetValueCount() const { return U32(53); }
    uint32_t GetDataLength() const { return U32(57); }
    uint32_t GetFlags() const { return U32(61); }

    bool Read(Stream& stream);
    bool Write(Stream& stream) const;
};

// The info file's record: size 17, a byte, a word and the project's FILETIME.
class ProjectInfo : public ByteBlock<17>
{
public:
    ProjectInfo();
    FILETIME GetTime() const { return TicksToFileTime(U64(9)); }
};
constexpr uint32_t kInfoMagic = 0x4F464E49; // "INFO"
// Magic, version 1, then the record.
bool ReadProjectInfo(Stream& stream, ProjectInfo& info);
bool WriteProjectInfo(Stream& stream, ProjectInfo& info);

class Project
{
public:
    virtual ~Project();
    QString GetProjectPath() const { return JoinPath(Folder, Name); }
    QString GetScriptPath() const { return JoinPath(GetProjectPath(), QStringLiteral("script")); }

    uint8_t Loaded = 0;
    uint8_t Flag2 = 0;
    QString Folder;
    QString Name;
};

class ProjectAnalyser : public Project
{
public:
    // A result code: 0, 26 (cannot open; also a name that is not one plain
    // folder name), 2 or 25 (no header), 3, 4, 21, or the code of the failed
    // definition.
    int Load(const QString& folder, const QString& projectName);
    void Clear();

    std::vector<std::unique_ptr<MeasItem>> Items;
};

// The record index of a measured-data file.
struct RecordIndexEntry
{
    static constexpr int kChannelBlockSize = 108;
    static constexpr int kInlineSize = 24;
    int64_t Position = 0; // of the record's header
    RecordHeader Header;
    MeasParams Params;
    std::array<uint8_t, kChannelBlockSize> Channels{};
    // Up to three float64 values, the state byte (type 18), or the int64 position of
    // the data block.
    std::array<uint8_t, kInlineSize> Values{};

    double InlineValue(int i) const { return GetF64(Values.data() + 8 * i); }
    int64_t DataPosition() const { return int64_t(GetU64(Values.data())); }
};
static_assert(8 + RecordHeader::kSize + MeasParams::kSize + RecordIndexEntry::kChannelBlockSize +
                  RecordIndexEntry::kInlineSize == 370);

struct RecordIndex
{
    uint8_t Flag = 0;
    int32_t Selected = -1;
    int32_t Word = 0;
    std::vector<RecordIndexEntry> Entries;
};

bool LoadRecordIndex(Stream& stream, const MeasParams& params,
                     const std::array<uint8_t, RecordIndexEntry::kChannelBlockSize>& defaultChannels,
                     uint32_t itemNumber, RecordIndex& index);
// By record time; equal or earlier times become the predecessor's + one tick.
void SortRecordIndex(RecordIndex& index);
void ClearRecordIndex(RecordIndex& index);

class Reference
{
public:
    virtual ~Reference();
    virtual void Clear() {}
    // given: the parameters to use when the file has none (may be null).
    bool Read(Stream& stream, const MeasParams* given);

    RecordHeader Header;
    MeasParams Params;
};

class ReferenceValue : public Reference
{
public:
    double Value = 0;
};

class ReferenceSpectrum : public Reference
{
public:
    // Most values a reference spectrum is read with.
    static constexpr uint32_t kMaxValues = 8388608;

    ReferenceSpectrum() { Clear(); }
    void Clear() override;
    // Refuses a value count above kMaxValues or beyond the file before allocating.
    bool Read(Stream& stream, const MeasParams* given);

    std::vector<double> Values;
    double Min = 0;
    double Max = 0;
};

bool WriteReferenceValue(Stream& stream, const FILETIME& time, double speed, double value,
                         const MeasParams* params);
// values must hold at least GetValueCount() of the parameters.
bool WriteReferenceSpectrum(Stream& stream, const std::vector<double>& values, const FILETIME& time,
                            double speed, const MeasParams* params);

} // namespace k6200
