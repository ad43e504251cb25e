/*
 * Loads the measurement definitions of a project, reads and writes its info record, indexes
 * measured-data files and reads and writes reference files. ProjectAnalyser::Load builds the item
 * list from the script, while LoadRecordIndex takes one definition's parameters and item number
 * and steps through a data file, noting where large data blocks lie instead of loading them. Data
 * records and references start with the same RecordHeader, whose flags say whether a parameter
 * record and channel records follow, so the parts must be read in exactly that order. Failures
 * come back as false or as a result code.
 */
#include "analyser/k6200/ProjectFiles.h"

#include <algorithm>
#include <cfloat>
#include <limits>

namespace k6200 {

namespace {

// The 17 bytes are a 4-byte size, the byte at 4, the word at 5 and the 64-bit time at 9.
// ProjectInfo::GetTime reads at that fixed offset, so a changed field list must keep it.
constexpr Field kProjectInfoFields[] = {FU8(0), FU32(0), FU64()};
constexpr Layout kProjectInfoLayout = MakeLayout(kProjectInfoFields);
static_assert(kProjectInfoLayout.size == 17);

// One plain folder or file name: no separators, no "." or "..", not empty.
bool IsPlainName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// Pads to at least five digits and never cuts: 42 with "Data_" gives "Data_00042.bin", while
// 123456 keeps its six digits.
QString NumberedName(const char* prefix, uint32_t n)
{
    QString digits = QString::number(n);
    if (digits.size() < 5)
        digits.prepend(QString(5 - digits.size(), QLatin1Char('0')));
    return QLatin1String(prefix) + digits + QLatin1String(".bin");
}

// The channel records of one measured record or reference; a record's type
// decides their kind.
enum class ChannelKind { None, Sensor, Input, Refused };

// For the types without channels LoadRecordIndex ignores the header's channel flags, whereas
// Reference::Read refuses a file that sets one for them.
ChannelKind DataChannelKind(uint32_t type)
{
    if (type == Speed || type == Binary)
        return ChannelKind::None;
    if (type == Dc || type == CenterLine)
        return ChannelKind::Input;
    return ChannelKind::Sensor;
}

} // namespace

QString JoinPath(const QString& a, const QString& b)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    return a + QLatin1Char('/') + b;
}

QString DataFilePath(uint32_t itemNumber, const QString& folder)
{
    return JoinPath(folder, NumberedName("Data_", itemNumber));
}

QString RefFilePath(uint32_t itemNumber, const QString& folder)
{
    return JoinPath(folder, NumberedName("Ref_", itemNumber));
}

bool RecordHeader::Read(Stream& stream) { return stream.Read(b.data(), uint32_t(kSize)); }

bool RecordHeader::Write(Stream& stream) const { return stream.Write(b.data(), uint32_t(kSize)); }

ProjectInfo::ProjectInfo() { ApplyDefault(kProjectInfoLayout, data()); }

bool ReadProjectInfo(Stream& stream, ProjectInfo& info)
{
    // Reset first, so that a failure in the eight-byte head leaves the defaults and not an earlier
    // project's values.
    info = ProjectInfo();
    uint8_t head[8];
    if (!stream.Read(head, 8))
        return false;
    if (GetU32(head) != kInfoMagic || GetU32(head + 4) != 1) {
        stream.SetError(ErrUnknownVersion);
        return false;
    }
    return ReadLayout(stream, kProjectInfoLayout, info.data());
}

bool WriteProjectInfo(Stream& stream, ProjectInfo& info)
{
    uint8_t head[8];
    PutU32(head, kInfoMagic);
    PutU32(head + 4, 1);
    return stream.Write(head, 8) && WriteLayout(stream, kProjectInfoLayout, info.data());
}

Project::~Project() = default;

void ProjectAnalyser::Clear()
{
    Items.clear();
    Folder.clear();
    Name.clear();
    Loaded = 0;
}

int ProjectAnalyser::Load(const QString& folder, const QString& projectName)
{
    Clear();
    // Clear leaves Flag2 alone, so it is reset here.
    Flag2 = 0;
    // GetScriptPath is built from Folder and Name, so both must be set before the file is opened.
    // They stay set when opening or the version check fails, with Loaded still 0.
    Folder = folder;
    Name = projectName;
    // The name comes from the disc: it may only name a folder inside folder.
    if (!IsPlainName(projectName))
        return ErrOpen;
    StreamFile file;
    if (!file.OpenRead(GetScriptPath()))
        return ErrOpen;
    uint8_t head[8];
    if (!file.Read(head, 8))
        return file.GetError();
    // Only the first word of the head is examined; the second is read just to reach the first
    // definition.
    const uint32_t version = GetU32(head);
    if (version == 3 || version == 4)
        return ErrOldVersion;
    if (version != 5)
        return ErrUnknownVersion;
    for (;;) {
        auto item = std::make_unique<MeasItem>();
        // The script carries no item count here: reading goes on until an item fails, and that
        // item is dropped. The stream's error code then tells the normal end from a bad
        // definition.
        if (!item->Read(file))
            break;
        Items.push_back(std::move(item));
    }
    const int code = file.GetError();
    if (code == ErrNone || code == ErrEndOfData) {
        if (Items.empty()) {
            Clear();
            return ErrNoItems;
        }
        Loaded = 1;
        return ErrNone;
    }
    Clear();
    return code;
}

void ClearRecordIndex(RecordIndex& index)
{
    index.Entries.clear();
    index.Entries.shrink_to_fit();
    index.Flag = 0;
    index.Selected = -1;
    index.Word = 0;
}

void SortRecordIndex(RecordIndex& index)
{
    // The second pass makes the times strictly increasing. It compares with the already adjusted
    // predecessor, so a shift carries on: ticks 100, 100, 101 become 100, 101, 102. Only the index
    // in memory changes, not the file.
    auto& e = index.Entries;
    std::sort(e.begin(), e.end(), [](const RecordIndexEntry& a, const RecordIndexEntry& b) {
        return a.Header.U64(4) < b.Header.U64(4);
    });
    for (size_t i = 1; i < e.size(); ++i) {
        const uint64_t previous = e[i - 1].Header.U64(4);
        if (e[i].Header.U64(4) <= previous)
            e[i].Header.SetU64(4, previous + 1);
    }
}

// Returns true with an empty index when not even one header can be read. On false the index may
// still hold the entries read so far, in file order, so callers should use it only after true.
bool LoadRecordIndex(Stream& stream, const MeasParams& params,
                     const std::array<uint8_t, RecordIndexEntry::kChannelBlockSize>& defaultChannels,
                     uint32_t itemNumber, RecordIndex& index)
{
    index.Entries.clear();
    index.Flag = 0;
    index.Selected = -1;
    index.Word = 0;
    RecordIndexEntry entry;
    entry.Params = params;
    entry.Channels = defaultChannels;
    const uint32_t type = params.GetType();
    const ChannelKind kind = DataChannelKind(type);
    const int channels = kind == ChannelKind::None ? 0 : params.GetChannelCount();
    const int inlineCount = params.GetInlineValueCount();
    bool needsSort = false;
    // Taken before the header is read, because an entry's Position is that of its header, not of
    // its data.
    int64_t position = stream.Tell();
    if (position < 0 || !entry.Header.Read(stream))
        return true;
    while (entry.Header.GetItemNumber() == itemNumber) {
        // Each record starts from the definition's parameters and the default
        // channels, so that one record's parameters never pass to the next.
        entry.Position = position;
        entry.Params = params;
        entry.Channels = defaultChannels;
        if (entry.Header.HasParams()) {
            // A record may bring its own parameters but not another type: the channel kind,
            // channel count and inline count were worked out once, from the definition.
            if (!entry.Params.Read(stream) || entry.Params.GetType() != type)
                return false;
        }
        for (int c = 0; c < channels; ++c) {
            if (!entry.Header.HasChannel(c))
                continue;
            const bool input = kind == ChannelKind::Input;
            // Records are packed by their own size, so the second channel starts at byte 52 for
            // inputs and at 54 for sensors; two sensor records fill the 108-byte block.
            uint8_t* target = entry.Channels.data() + c * (input ? 52 : 54);
            if (!ReadLayout(stream, input ? kChannelInputLayout : kChannelSensorLayout, target))
                return false;
        }
        entry.Values.fill(0);
        if (inlineCount > 0) {
            if (!stream.Read(entry.Values.data(), uint32_t(8 * inlineCount)))
                return false;
        } else if (type == Binary) {
            if (!stream.Read(entry.Values.data(), 1))
                return false;
        } else {
            const int64_t data = stream.Tell();
            if (data < 0)
                return false;
            // The data block stays in the file: its position goes into the first eight bytes of
            // Values, where DataPosition finds it, and the stream skips to the next header.
            PutU64(entry.Values.data(), uint64_t(data));
            if (!stream.SeekRelative(entry.Header.GetDataLength()))
                return false;
        }
        // Comparing neighbours is enough to notice any disorder, so a file already in strict time
        // order is never sorted.
        if (!index.Entries.empty() && entry.Header.U64(4) <= index.Entries.back().Header.U64(4))
            needsSort = true;
        index.Entries.push_back(entry);
        const int64_t previous = position;
        position = stream.Tell();
        if (index.Entries.size() == 1 && position > previous) {
            // Room for as many records as the file holds of this one's length,
            // within a bound, so that a long file does not grow the array step by step.
            const int64_t size = stream.Size();
            // With a first record of 200 bytes in a 10000-byte file this reserves 10000 / 200 + 1
            // = 51 entries; the bound is 262144. It is only an estimate, and the array can still
            // grow.
            if (size > position)
                index.Entries.reserve(size_t(std::min<int64_t>(size / (position - previous) + 1, 1 << 18)));
        }
        // Running out of headers is the normal end of the file and the only way out of the loop
        // that succeeds.
        if (position < 0 || !entry.Header.Read(stream)) {
            if (needsSort)
                SortRecordIndex(index);
            return true;
        }
    }
    // Reached when a header carries another item number, which means the file does not belong to
    // this definition.
    return false;
}

Reference::~Reference() = default;

bool Reference::Read(Stream& stream, const MeasParams* given)
{
    if (!Header.Read(stream))
        return false;
    if (!Header.HasParams()) {
        if (!given)
            return false;
        Params = *given;
    } else if (!Params.Read(stream)) {
        return false;
    }
    const uint32_t type = Params.GetType();
    for (int c = 0; c < 2; ++c) {
        if (!Header.HasChannel(c))
            continue;
        // The channel records are read only to move the stream on to the values behind them; their
        // content is dropped.
        ByteBlock<54> record;
        if (type == Speed || type == Binary)
            return false;
        const Layout& layout = (type == Dc || type == CenterLine) ? kChannelInputLayout : kChannelSensorLayout;
        if (!ReadLayout(stream, layout, record.data()))
            return false;
    }
    return true;
}

void ReferenceSpectrum::Clear()
{
    Values.clear();
    Values.shrink_to_fit();
    Min = std::numeric_limits<double>::max();
    Max = -DBL_MIN;
}

bool ReferenceSpectrum::Read(Stream& stream, const MeasParams* given)
{
    Clear();
    if (!Reference::Read(stream, given)) {
        Clear();
        return false;
    }
    // The length comes from the header, not from the parameters. Dividing the remaining bytes by 8
    // avoids an overflowing product: 807 bytes left allow 100 values.
    const uint64_t count = Header.GetValueCount();
    const int64_t pos = stream.Tell();
    const int64_t size = stream.Size();
    // The header's count is outside input: check it against the limit and the
    // bytes that remain before allocating anything.
    if (count > kMaxValues || pos < 0 || size < pos || uint64_t(size - pos) / 8 < count) {
        stream.SetError(ErrEndOfData);
        Clear();
        return false;
    }
    std::vector<uint8_t> bytes(size_t(count) * 8);
    if (count > 0 && !stream.Read(bytes.data(), uint32_t(bytes.size()))) {
        Clear();
        return false;
    }
    Values.resize(size_t(count));
    for (size_t i = 0; i < Values.size(); ++i)
        Values[i] = GetF64(bytes.data() + 8 * i);
    // A count of zero is accepted and leaves Min and Max as Clear set them.
    if (!Values.empty()) {
        const auto [lo, hi] = std::minmax_element(Values.begin(), Values.end());
        Min = *lo;
        Max = *hi;
    }
    return true;
}

namespace {

bool WriteReferenceHead(Stream& stream, const FILETIME& time, double speed, MeasParams& copy)
{
    RecordHeader header;
    header.SetTime(time);
    header.SetSecondTime(time);
    // This flag announces the parameter record written right after the header, so a later
    // Reference::Read needs no given parameters.
    header.SetU8(29, 1);
    header.SetF64(41, speed);
    // ReferenceSpectrum::Read takes its length from this field, so a spectrum must be followed by
    // exactly this many values.
    header.SetU32(53, copy.GetValueCount());
    return header.Write(stream) && copy.Write(stream);
}

} // namespace

bool WriteReferenceValue(Stream& stream, const FILETIME& time, double speed, double value,
                         const MeasParams* params)
{
    if (!params)
        return false;
    MeasParams copy = *params;
    uint8_t bytes[8];
    PutF64(bytes, value);
    return WriteReferenceHead(stream, time, speed, copy) && stream.Write(bytes, 8);
}

bool WriteReferenceSpectrum(Stream& stream, const std::vector<double>& values, const FILETIME& time,
                            double speed, const MeasParams* params)
{
    if (!params)
        return false;
    MeasParams copy = *params;
    const uint32_t count = copy.GetValueCount();
    // Checked before the first write, so a vector that is too short leaves the stream untouched.
    // Values beyond count are ignored.
    if (values.size() < count)
        return false;
    if (!WriteReferenceHead(stream, time, speed, copy))
        return false;
    std::vector<uint8_t> bytes(size_t(count) * 8);
    for (uint32_t i = 0; i < count; ++i)
        PutF64(bytes.data() + 8 * i, values[i]);
    return count == 0 || stream.Write(bytes.data(), uint32_t(bytes.size()));
}

} // namespace k6200
