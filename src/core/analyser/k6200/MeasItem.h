#pragma once

#include "analyser/k6200/ByteOrder.h"
#include "analyser/k6200/MeasParams.h"
#include "analyser/k6200/Record.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// The measurement definition: one node of an analyser project's item tree or one
// measurement of an online unit. Kept as its 1504-byte image (the form exchanged
// with the online units, offsets exact) plus the extension entry list; the record
// form writes the same fields through the record framing. The parts below are
// value copies of regions of that image.
namespace k6200 {

extern const Layout kChannelSensorLayout;   // 54 bytes
extern const Layout kChannelInputLayout;    // 52 bytes
extern const Layout kSpeedInputLayout;      // 20 bytes
extern const Layout kPlaceOptionsLayout;    // 41 bytes
extern const Layout kPlaceFlagsLayout;      // 6 bytes
extern const Layout kAcqOptionsLayout;      // 113 bytes
extern const Layout kMeasStateLayout;       // 45 bytes
extern const Layout kExtensionEntryLayout;  // 13 bytes
extern const Layout kExtensionValuesLayout; // 36 bytes

// Measuring point: four sensor and four input rows (row = channel mod 4), the
// speed input, options, flags and four components with a short text each.
class MeasPlace : public StoredBlock<MeasPlace, 1365>
{
public:
    static constexpr int kSensors = 8;
    static constexpr int kInputs = 228;
    static constexpr int kSpeed = 440;
    static constexpr int kOptions = 460;
    static constexpr int kFlags = 501;
    static constexpr int kComponents = 525;
    static constexpr int kComponentSize = 210;
    static constexpr int kComponentText = 18; // within a component

    // The default measuring point: channel 1 ICP-powered at 100 per g.
    MeasPlace();

    static constexpr int SensorOffset(int row) { return kSensors + 54 * row; }
    static constexpr int InputOffset(int row) { return kInputs + 52 * row; }
    static constexpr int ComponentOffset(int c) { return kComponents + kComponentSize * c; }
    QString GetComponentText(int c) const;
    void SetComponentText(int c, const QString& text);

    // The stored form of a 1365-byte image, also inside a larger one.
    static uint32_t StoredSizeAt(const uint8_t* image);
    static bool WriteAt(Stream& stream, uint8_t* image);
    static bool ReadAt(Stream& stream, uint8_t* image);
};

// Measurement: flag byte, a byte, parameters, acquisition options, two words and
// the data state.
class MeasSetup : public StoredBlock<MeasSetup, 271>
{
public:
    static constexpr int kParams = 6;
    static constexpr int kAcq = 105;
    static constexpr int kState = 226;
    static constexpr int kDetection = kAcq + 77; // display detection code

    // Zero flag bytes, parameters of type 1, the option and state defaults.
    MeasSetup();

    MeasParams GetParams() const;
    void SetParams(const MeasParams& params);
    uint32_t GetDetectionCode() const { return U32(kDetection); }
    void SetDetectionCode(uint32_t code) { SetU32(kDetection, code); }

    // The stored form of a 271-byte image, also inside a larger one.
    static uint32_t StoredSizeAt(const uint8_t* image);
    static bool WriteAt(Stream& stream, uint8_t* image);
    static bool ReadAt(Stream& stream, uint8_t* image);
};

class MeasItem
{
public:
    static constexpr int kImageSize = 1504;
    static constexpr int kNameSize = 50;
    static constexpr int kLevelBlock = 0x04A;
    static constexpr int kLevelRecord = 0x052;
    static constexpr int kLastRecordFlags = 0x161;
    static constexpr int kCodePage = 0x5A7;
    static constexpr int kExtFlag = 0x5AB;
    static constexpr int kExtSize = 0x5AC;
    static constexpr int kExtList = 0x5B0;
    static constexpr int kExtValues = 0x5BC;

    // All zero (also the level block), extension values record of size 36.
    MeasItem();

    uint32_t GetRecordSize() const { return m_img.U32(0); }
    void SetRecordSize(uint32_t size) { m_img.SetU32(0, size); }
    uint32_t GetItemNumber() const { return m_img.U32(4); }
    void SetItemNumber(uint32_t n) { m_img.SetU32(4, n); }
    // The name decoded with the item's code page.
    QString GetName() const;
    // Encoded with the item's code page and cut to 49 bytes at a character boundary.
    void SetName(const QString& name);
    QByteArray GetNameBytes() const;
    int32_t GetParentNumber() const { return m_img.I32(0x03A); }
    void SetParentNumber(int32_t n) { m_img.SetI32(0x03A, n); }
    int32_t GetDbId() const { return m_img.I32(0x03E); }
    void SetDbId(int32_t id) { m_img.SetI32(0x03E, id); }
    int32_t GetTreeItemId() const { return m_img.I32(0x042); }
    void SetTreeItemId(int32_t id) { m_img.SetI32(0x042, id); }
    int32_t GetPositionCode() const { return m_img.I32(0x046); }
    void SetPositionCode(int32_t code) { m_img.SetI32(0x046, code); }
    uint32_t GetLevel() const { return m_img.U32(kLevelBlock + 4); }
    // Sets the level and puts the level's default record in place.
    void InitLevel(uint32_t level);
    // Sets the level alone (the level record stays as it is).
    void SetLevel(uint32_t level) { m_img.SetU32(kLevelBlock + 4, level); }
    uint32_t GetCodePage() const { return m_img.U32(kCodePage); }
    void SetCodePage(uint32_t codePage) { m_img.SetU32(kCodePage, codePage); }
    uint8_t GetExtensionFlag() const { return m_img.U8(kExtFlag); }
    void SetExtensionFlag(uint8_t flag) { m_img.SetU8(kExtFlag, flag); }
    double GetExtensionValue(int i) const { return m_img.F64(kExtValues + 4 + 8 * i); }
    void SetExtensionValue(int i, double v) { m_img.SetF64(kExtValues + 4 + 8 * i, v); }
    uint32_t GetLastRecordFlags() const { return m_img.U32(kLastRecordFlags); }
    void SetLastRecordFlags(uint32_t flags) { m_img.SetU32(kLastRecordFlags, flags); }

    MeasSetup GetSetup() const;
    void SetSetup(const MeasSetup& setup);
    MeasParams GetParams() const;
    void SetParams(const MeasParams& params);
    MeasPlace GetPlace() const;
    void SetPlace(const MeasPlace& place);

    // The extension's 13-byte entries (size 13, a word, five bytes each).
    std::vector<ByteBlock<13>> Entries;

    // Stored sizes as the writer computes them.
    uint32_t LevelBlockSize() const;
    uint32_t ExtensionPartSize() const;
    uint32_t StoredSize() const;

    bool Write(Stream& stream);
    bool Read(Stream& stream);

    // The image sent to an online unit: size 1504 and the list bytes zero.
    void ToImage(uint8_t* out) const;
    QByteArray ToImage() const;
    // A received image; its list bytes mean nothing, the list is empty.
    void FromImage(const uint8_t* in);

    // The item's name: at most 255 bytes in the item's code page, the micro and
    // degree signs written as "u" and "o". A level above 3 leaves buffer as it is.
    void MakeName(char* buffer /* 256 bytes */) const;
    QByteArray MakeName() const;

    bool operator==(const MeasItem& other) const = default;

private:
    bool WriteLevelBlock(Stream& stream);
    bool ReadLevelBlock(Stream& stream);
    bool WriteExtension(Stream& stream);
    bool ReadExtension(Stream& stream);

    ByteBlock<kImageSize> m_img;
};

// In-memory sizes of the format tables.
static_assert(MeasPlace::ComponentOffset(4) == MeasPlace::kSize);
static_assert(MeasItem::kLevelRecord + MeasSetup::kSize == MeasItem::kLastRecordFlags);
static_assert(MeasItem::kLevelBlock + 1373 == MeasItem::kCodePage);
static_assert(MeasItem::kLevelRecord + MeasPlace::kSize == MeasItem::kCodePage);
static_assert(MeasItem::kExtValues + 36 == MeasItem::kImageSize);

// Longest prefix of text whose encoding in codePage fits maxBytes.
QByteArray EncodeCut(const QString& text, unsigned codePage, int maxBytes);

} // namespace k6200
