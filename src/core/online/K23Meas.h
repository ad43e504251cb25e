#pragma once

#include "analyser/k6200/MeasItem.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// A measurement definition of an online unit with the last data block the unit
// delivered for it. Data block: uint32 header length (131), the 131-byte info
// header, uint32 data length n, n data bytes.
class IK23Meas
{
public:
    static constexpr int kInfoSize = 131;
    static constexpr int kBlockOverhead = 4 + kInfoSize + 4; // 139
    static constexpr int kNameField = 128;
    // Offsets in the info header's leading 128-byte information block.
    static constexpr int kInfoTime = 12;
    static constexpr int kInfoSpeed = 41;
    static constexpr int kInfoSpeedUnit = 49;
    static constexpr int kInfoCount = 53;
    static constexpr int kInfoStatus = 61;

    explicit IK23Meas(const k6200::MeasItem& definition);
    virtual ~IK23Meas();
    // Copies take the definition and the info header; the data are duplicated.
    IK23Meas(const IK23Meas&) = default;
    IK23Meas& operator=(const IK23Meas&) = default;

    // The 1504-byte definition image.
    virtual bool CopyDefinition(QByteArray& bytes) const;
    // 128-byte name field, then the data block. False without a valid block or for
    // a name of more than 127 characters (outputs then empty).
    virtual bool Serialize(QByteArray& bytes) const;
    // False (empty output) while no block was loaded completely.
    virtual bool MakeDataBlock(QByteArray& bytes) const;
    // Refuses a header length other than 131 and a data length that does not fit
    // the given bytes; a refused block leaves the object not valid.
    virtual bool LoadDataBlock(const uint8_t* bytes, size_t length);
    // The same, but the data stay in the caller's bytes (not copied): they must
    // outlive every use of the data until OwnData, which copies them (false:
    // no memory for the copy, the data dropped and the object not valid).
    bool BorrowDataBlock(const uint8_t* bytes, size_t length);
    bool OwnData() noexcept;

    // The generated measurement name, widened byte by byte; made once with the
    // object (the definition does not change), as every record's store asks it.
    QString GetName() const { return m_name; }

    const k6200::MeasItem& Definition() const { return m_def; }
    const std::array<uint8_t, kInfoSize>& InfoHeader() const { return m_info; }
    const QByteArray& Data() const { return m_data; }
    bool IsValid() const { return m_valid; }

    // Information block fields.
    int32_t InfoCount() const;
    int32_t InfoStatusFlags() const;
    double InfoSpeed() const;
    int32_t InfoSpeedUnit() const;
    // The 8-byte time field as it stands (a file time of the unit's clock).
    uint64_t InfoTime() const;
    // Any of the status bits 0x1, 0x2, 0x4, 0x8, 0x80, 0x100 set.
    bool IsMarkedInvalid() const;

protected:
    k6200::MeasItem m_def;
    QString m_name;
    std::array<uint8_t, kInfoSize> m_info{};
    QByteArray m_data;
    bool m_valid = false;
};

// Typed views of the data of the last block. Each returns false when the data do
// not have the shape of its kind: a length of exactly count x item size for every
// array kind, with a count that is positive. Pointers stay valid until the next load.
class CK23ClientMeas : public IK23Meas
{
public:
    explicit CK23ClientMeas(const k6200::MeasItem& definition) : IK23Meas(definition) {}

    bool GetValue(float& value) const;
    bool GetValuePair(float& a, float& b) const;
    bool GetValueTriple(float& a, float& b, float& c) const;
    bool GetCentreLineValues(float& u, float& v) const { return GetValuePair(u, v); }
    // count float samples, then count flag bytes.
    bool GetTimeSamples(const uint8_t*& data, int32_t& count) const;
    // count amplitudes, then count phases when phase is 1.
    bool GetSpectrum(const uint8_t*& data, int32_t& count, int& phase) const;
    // count x-values, then count y-values.
    bool GetOrbitData(const uint8_t*& data, int32_t& count) const;
    // count amplitudes, then count phases.
    bool GetOrderData(const uint8_t*& data, int32_t& count) const;
    bool GetKRYLData(const uint8_t*& data, int32_t& count) const { return GetOrbitData(data, count); }

private:
    // Data length equals count x itemSize with count > 0, in size_t without wrap-around.
    bool HasArray(size_t itemSize) const;
};
