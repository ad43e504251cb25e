/*
 * Computes a bearing's frequency factors from its geometry and keeps bearings in a library file.
 * Saving turns each bearing into a fixed-size record, scrambles the bytes, takes their CRC, packs
 * them and writes the result behind a short head. Loading goes the same way back and checks each
 * stage before it relies on it, so the order of steps in the two functions must stay matched.
 * Callers convert between BearingRec and the stored record with the functions near the end.
 */
#include "model/BearingLibrary.h"

#include "common/DataPaths.h"
#include "common/NumberText.h"
#include "model/dbinterface/MeasBlob.h"
#include "settings/StrBearings.h"
#include "settings/StrCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr double kPi = 3.141592653589793;
constexpr int32_t kFileVersion = 1;
// Four bytes of version followed by four bytes of CRC.
constexpr qint64 kFileHeader = 8;
// No library comes near this; a larger announced length is a corrupt or hostile file.
constexpr std::uint64_t kMaxUnpacked = 128000000;
// Bounds the announced length by the packed size: 100 packed bytes may announce at most 100000.
constexpr std::uint64_t kMaxRatio = 1000;

constexpr int kNameOffset = 0;
// The name takes 30 units of two bytes, so the values start at 60; eight doubles of eight bytes
// then end at 124, where Ver fills the last four of 128 bytes.
constexpr int kValuesOffset = 60;
constexpr int kVerOffset = 124;
static_assert(kVerOffset + 4 == BearingLibraryRecord::kSize, "record layout");
static_assert(kValuesOffset == BearingLibraryRecord::kNameUnits * 2, "record layout");

void PutDouble(std::uint8_t* out, double value)
{
    // Copied through an integer because the target need not be aligned for a double: the first
    // value sits at offset 60.
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    qToLittleEndian(bits, out);
}

double GetDouble(const std::uint8_t* in)
{
    const std::uint64_t bits = qFromLittleEndian<std::uint64_t>(in);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

bool HasValue(double v)
{
    // Infinities and NaN count as missing too, so they do not enter the formulas.
    return v != kBearingNoValue && std::isfinite(v);
}

// r of the formulas, false when the geometry gives none (BD or PD 0 or missing).
bool RatioOf(const BearingRec& b, double& r)
{
    if (!HasValue(b.BD) || !HasValue(b.PD) || !HasValue(b.CA) || b.BD == 0.0 || b.PD == 0.0)
        return false;
    // CA is in degrees. BD 10 and PD 50 give r = 0.2 at CA 0, and 0.1 at CA 60. On false r stays
    // unset, so callers must test the result first.
    r = std::cos(b.CA / 180.0 * kPi) * (b.BD / b.PD);
    return true;
}

// XOR with the same byte undoes itself, so saving and loading share this function.
void Scramble(std::vector<std::uint8_t>& bytes)
{
    for (std::uint8_t& c : bytes)
        c ^= kBearingScramble;
}

} // namespace

void BearingLibraryRecord::WriteTo(std::uint8_t* out) const
{
    for (int i = 0; i < kNameUnits; ++i)
        qToLittleEndian(std::uint16_t(Name[i]), out + kNameOffset + 2 * i);
    // This order is the file layout and must match the list in ReadFrom: NB lies at offset 60,
    // BPFI at 116.
    const double values[] = {NB, BD, PD, CA, FTF, BSF, BPFO, BPFI};
    for (int i = 0; i < 8; ++i)
        PutDouble(out + kValuesOffset + 8 * i, values[i]);
    qToLittleEndian(Ver, out + kVerOffset);
}

void BearingLibraryRecord::ReadFrom(const std::uint8_t* in)
{
    for (int i = 0; i < kNameUnits; ++i)
        Name[i] = char16_t(qFromLittleEndian<std::uint16_t>(in + kNameOffset + 2 * i));
    double* values[] = {&NB, &BD, &PD, &CA, &FTF, &BSF, &BPFO, &BPFI};
    for (int i = 0; i < 8; ++i)
        *values[i] = GetDouble(in + kValuesOffset + 8 * i);
    Ver = qFromLittleEndian<int32_t>(in + kVerOffset);
}

void CalcFTF(BearingRec& b)
{
    // A bearing with a nonzero Ver keeps the value it has; the other three calculations do the
    // same.
    if (b.Ver)
        return;
    double r;
    if (!RatioOf(b, r))
        b.FTF = kBearingNoValue;
    else
        b.FTF = b.Fixed ? (1.0 - r) * 0.5 : (1.0 + r) * 0.5;
}

void CalcBSF(BearingRec& b)
{
    if (b.Ver)
        return;
    double r;
    if (!RatioOf(b, r))
        b.BSF = kBearingNoValue;
    else
        b.BSF = (1.0 - r * r) * (b.PD * 0.5 / b.BD);
}

void CalcBPFO(BearingRec& b)
{
    if (b.Ver)
        return;
    double r;
    if (!RatioOf(b, r) || !HasValue(b.NB))
        b.BPFO = kBearingNoValue;
    else
        b.BPFO = (1.0 - r) * (b.NB * 0.5);
}

void CalcBPFI(BearingRec& b)
{
    if (b.Ver)
        return;
    double r;
    if (!RatioOf(b, r) || !HasValue(b.NB))
        b.BPFI = kBearingNoValue;
    else
        b.BPFI = (1.0 + r) * (b.NB * 0.5);
}

double ParseBearingValue(const QString& text)
{
    const double value = ParseDouble(text);
    // Zero is accepted from a single character such as "0"; an empty text or a longer one that
    // parses to zero, like "0.0", becomes kBearingNoValue.
    if (value == 0.0 && text.size() != 1)
        return kBearingNoValue;
    return value;
}

QString FormatBearingValue(double value)
{
    if (value == kBearingNoValue)
        return g_strCommon.None;
    return FormatNumber(value, 4);
}

// Orders by UTF-16 code units, independent of locale and case-sensitive: "B" comes before "a", and
// a name comes before its own extensions.
bool CompareBearingNames(const BearingRec& a, const BearingRec& b)
{
    const auto* pa = reinterpret_cast<const char16_t*>(a.Name.utf16());
    const auto* pb = reinterpret_cast<const char16_t*>(b.Name.utf16());
    return std::lexicographical_compare(pa, pa + a.Name.size(), pb, pb + b.Name.size());
}

QString GetBearingLibraryPath()
{
    return GetDataFolder() + QStringLiteral("/UserBearings.lbr");
}

int LoadBearingLibrary(std::vector<BearingLibraryRecord>& records, const QString& path)
{
    // Filled again only after the last check, so every error code comes with an empty list.
    records.clear();
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return BLC_FileNotFound;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return BLC_CannotRead;
    const qint64 size = file.size();
    if (size < kFileHeader)
        return BLC_CannotRead;
    std::uint8_t head[kFileHeader];
    if (file.read(reinterpret_cast<char*>(head), kFileHeader) != kFileHeader)
        return BLC_CannotRead;
    const qint64 blockLength = size - kFileHeader;
    // The block length is passed to UnpackBlob as 32 bits; a longer one would be cut by the cast.
    if (blockLength > qint64(0xFFFFFFFFu))
        return BLC_ZipError;
    std::vector<std::uint8_t> block(static_cast<std::size_t>(blockLength));
    if (blockLength > 0 && file.read(reinterpret_cast<char*>(block.data()), blockLength) != blockLength)
        return BLC_CannotRead;
    // Tested before the block is looked into, so another version is reported as such and not as a
    // packing error.
    if (qFromLittleEndian<int32_t>(head) != kFileVersion)
        return BLC_VersionError;
    const std::uint32_t storedCrc = qFromLittleEndian<std::uint32_t>(head + 4);

    if (block.size() <= MeasBlob::kHeaderSize)
        return BLC_ZipError;
    const std::uint32_t announced = qFromLittleEndian<std::uint32_t>(block.data());
    const std::uint64_t packed = block.size() - MeasBlob::kHeaderSize;
    // Checked before anything is allocated for the unpacked data.
    if (announced == MeasBlob::kNoData || announced > kMaxUnpacked || announced > kMaxRatio * packed)
        return BLC_ZipError;
    std::vector<std::uint8_t> raw(announced);
    // Goes in as the room in raw and comes back as the bytes written; fewer than announced is an
    // error.
    std::uint32_t produced = announced;
    if (!UnpackBlob(block.data(), std::uint32_t(block.size()), raw.data(), produced) || produced != announced)
        return BLC_ZipError;
    if (announced % BearingLibraryRecord::kSize != 0)
        return BLC_Corrupted;
    // The CRC belongs to the scrambled bytes, so it must be compared before Scramble runs.
    if (ComputeCrc32(raw.data(), announced) != storedCrc)
        return BLC_Corrupted;
    Scramble(raw);
    const std::size_t count = announced / BearingLibraryRecord::kSize;
    records.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        records[i].ReadFrom(raw.data() + i * BearingLibraryRecord::kSize);
    return BLC_Ok;
}

int SaveBearingLibrary(const std::vector<BearingLibraryRecord>& records, const QString& path)
{
    const std::uint64_t length = std::uint64_t(records.size()) * BearingLibraryRecord::kSize;
    // kNoData is reserved as a marker in the block's length field, so a real length has to stay
    // below it.
    if (length >= MeasBlob::kNoData)
        return BLC_ZipError;
    std::vector<std::uint8_t> raw(length);
    for (std::size_t i = 0; i < records.size(); ++i)
        records[i].WriteTo(raw.data() + i * BearingLibraryRecord::kSize);
    Scramble(raw);
    const std::uint32_t crc = ComputeCrc32(raw.data(), std::uint32_t(length));
    std::vector<std::uint8_t> block;
    if (!PackBlob(raw.data(), std::uint32_t(length), block))
        return BLC_ZipError;

    std::uint8_t head[kFileHeader];
    qToLittleEndian(kFileVersion, head);
    qToLittleEndian(crc, head + 4);
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the previous library in place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return BLC_CannotWrite;
    if (file.write(reinterpret_cast<const char*>(head), kFileHeader) != kFileHeader
        || file.write(reinterpret_cast<const char*>(block.data()), qint64(block.size())) != qint64(block.size())) {
        file.cancelWriting();
        return BLC_CannotWrite;
    }
    return file.commit() ? BLC_Ok : BLC_CannotWrite;
}

BearingLibraryRecord BearingToRecord(const BearingRec& b)
{
    BearingLibraryRecord rec;
    // Cuts the name to 29 units, which keeps the last one out of the copy for the closing zero.
    const int units = std::min<int>(int(b.Name.size()), BearingLibraryRecord::kNameUnits - 1);
    const auto* name = reinterpret_cast<const char16_t*>(b.Name.utf16());
    std::copy(name, name + units, rec.Name.begin());
    rec.NB = b.NB;
    rec.BD = b.BD;
    rec.PD = b.PD;
    rec.CA = b.CA;
    rec.FTF = b.FTF;
    rec.BSF = b.BSF;
    rec.BPFO = b.BPFO;
    rec.BPFI = b.BPFI;
    rec.Ver = b.Ver;
    return rec;
}

BearingRec BearingFromRecord(const BearingLibraryRecord& rec)
{
    BearingRec b;
    // A stored name without a zero ends at the array's end, so all 30 units are taken and nothing
    // beyond them is read.
    const auto end = std::find(rec.Name.begin(), rec.Name.end(), u'\0');
    b.Name = QString(reinterpret_cast<const QChar*>(rec.Name.data()), qsizetype(end - rec.Name.begin()));
    b.NB = rec.NB;
    b.BD = rec.BD;
    b.PD = rec.PD;
    b.CA = rec.CA;
    b.FTF = rec.FTF;
    b.BSF = rec.BSF;
    b.BPFO = rec.BPFO;
    b.BPFI = rec.BPFI;
    b.Ver = rec.Ver;
    return b;
}

int BearingsToRecords(std::vector<BearingLibraryRecord>& records, const std::vector<BearingRec>& bearings)
{
    records.clear();
    records.reserve(bearings.size());
    for (const BearingRec& b : bearings)
        records.push_back(BearingToRecord(b));
    return int(records.size());
}

void RecordsToBearings(std::vector<BearingRec>& bearings, const std::vector<BearingLibraryRecord>& records)
{
    bearings.clear();
    bearings.reserve(records.size());
    for (const BearingLibraryRecord& rec : records)
        bearings.push_back(BearingFromRecord(rec));
}

QString BearingLibraryErrorText(int code)
{
    switch (code) {
    case BLC_FileNotFound:
        return g_strBearings.ErrMsg_FileNotFound;
    case BLC_Corrupted:
        return g_strBearings.ErrMsg_FileCorrupted;
    case BLC_CannotWrite:
        return g_strBearings.ErrMsg_FileCanNotWrite;
    case BLC_CannotRead:
        return g_strBearings.ErrMsg_FileCanNotRead;
    case BLC_ZipError:
        return g_strBearings.ErrMsg_ZipError;
    case BLC_VersionError:
        return g_strBearings.ErrMsg_VersionError;
    // BLC_Ok has no case and lands here too, so ask for a text only after a failure.
    default:
        return g_strBearings.ErrMsg_UndefinedError;
    }
}
