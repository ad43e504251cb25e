/*
 * Packs a measurement's info record and data bytes into one block, reads such a block back, and
 * gives typed reads of the data. A block is the info size, the info record, the data length and
 * then the data, both numbers being little-endian 32-bit. Loading borrows the caller's bytes first
 * and then copies them, and m_valid tells whether the last load succeeded; without it no block is
 * made. The typed getters go by the data size and the count in the info record, not by m_valid.
 */
#include "online/K23Meas.h"

#include <cstring>
#include <new>

namespace {

uint32_t ReadU32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uint8_t(v >> (8 * i));
}

float FloatAt(const QByteArray& data, int index)
{
    float f;
    // Copied because the data need not be aligned for a float; index counts floats, so 1 reads
    // bytes 4 to 7. The caller checks the size.
    std::memcpy(&f, data.constData() + 4 * index, 4);
    return f;
}

} // namespace

namespace {

QString MakeMeasName(const k6200::MeasItem& definition)
{
    char buffer[256] = {};
    definition.MakeName(buffer);
    buffer[255] = 0;
    // Each byte widened to its character: Latin-1.
    return QString::fromLatin1(buffer, qsizetype(std::strlen(buffer)));
}

} // namespace

// The name is made from m_def, so m_def must be declared before m_name in the class.
IK23Meas::IK23Meas(const k6200::MeasItem& definition) : m_def(definition), m_name(MakeMeasName(m_def)) {}

IK23Meas::~IK23Meas() = default;

bool IK23Meas::CopyDefinition(QByteArray& bytes) const
{
    bytes = m_def.ToImage();
    return true;
}

bool IK23Meas::MakeDataBlock(QByteArray& bytes) const
{
    bytes.clear();
    if (!m_valid)
        return false;
    try {
        bytes = QByteArray(kBlockOverhead + m_data.size(), '\0');
    } catch (const std::bad_alloc&) {
        bytes.clear();
        return false;
    }
    auto* p = reinterpret_cast<uint8_t*>(bytes.data());
    WriteU32(p, kInfoSize);
    std::memcpy(p + 4, m_info.data(), kInfoSize);
    WriteU32(p + 4 + kInfoSize, static_cast<uint32_t>(m_data.size()));
    if (!m_data.isEmpty())
        std::memcpy(p + kBlockOverhead, m_data.constData(), m_data.size());
    return true;
}

bool IK23Meas::Serialize(QByteArray& bytes) const
{
    bytes.clear();
    const QString name = GetName();
    // One byte of the field stays free for the terminating zero.
    if (name.size() > kNameField - 1)
        return false;
    QByteArray block;
    if (!MakeDataBlock(block))
        return false;
    QByteArray field(kNameField, '\0');
    for (int i = 0; i < name.size(); ++i)
        field[i] = static_cast<char>(name.at(i).unicode() & 0xFF);
    bytes = field + block;
    return true;
}

// On success m_data points into the caller's bytes, which must stay alive and unchanged until
// OwnData has copied them. Bytes after the stated data length are ignored.
bool IK23Meas::BorrowDataBlock(const uint8_t* bytes, size_t length)
{
    m_valid = false;
    if (!bytes || length < 4)
        return false;
    const uint32_t h = ReadU32(bytes);
    if (h != static_cast<uint32_t>(kInfoSize) || length < size_t(kBlockOverhead))
        return false;
    std::memcpy(m_info.data(), bytes + 4, kInfoSize);
    const uint32_t n = ReadU32(bytes + 4 + kInfoSize);
    // The subtraction cannot wrap, since length was checked against kBlockOverhead above.
    if (n > length - kBlockOverhead)
        return false;
    m_data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes + kBlockOverhead), static_cast<qsizetype>(n));
    m_valid = true;
    return true;
}

bool IK23Meas::OwnData() noexcept
{
    // Data of its own and not shared need no copy (borrowed data are never detached).
    if (m_data.isEmpty() || m_data.isDetached())
        return true;
    try {
        m_data = QByteArray(m_data.constData(), m_data.size());
    } catch (...) {
        // Drops the borrowed view, so no pointer into the caller's buffer outlives a failed copy.
        m_data.clear();
        m_valid = false;
        return false;
    }
    return true;
}

bool IK23Meas::LoadDataBlock(const uint8_t* bytes, size_t length)
{
    return BorrowDataBlock(bytes, length) && OwnData();
}

int32_t IK23Meas::InfoCount() const { return static_cast<int32_t>(ReadU32(m_info.data() + kInfoCount)); }
int32_t IK23Meas::InfoStatusFlags() const { return static_cast<int32_t>(ReadU32(m_info.data() + kInfoStatus)); }
int32_t IK23Meas::InfoSpeedUnit() const { return static_cast<int32_t>(ReadU32(m_info.data() + kInfoSpeedUnit)); }

double IK23Meas::InfoSpeed() const
{
    double d;
    std::memcpy(&d, m_info.data() + kInfoSpeed, 8);
    return d;
}

uint64_t IK23Meas::InfoTime() const
{
    uint64_t t;
    std::memcpy(&t, m_info.data() + kInfoTime, 8);
    return t;
}

// The mask covers bits 0 to 3, 7 and 8: a status of 0x80 counts as invalid, 0x10 does not.
bool IK23Meas::IsMarkedInvalid() const { return (InfoStatusFlags() & 0x18F) != 0; }

bool CK23ClientMeas::GetValue(float& value) const
{
    if (m_data.size() != 4)
        return false;
    value = FloatAt(m_data, 0);
    return true;
}

bool CK23ClientMeas::GetValuePair(float& a, float& b) const
{
    if (m_data.size() < 8)
        return false;
    a = FloatAt(m_data, 0);
    b = FloatAt(m_data, 1);
    return true;
}

bool CK23ClientMeas::GetValueTriple(float& a, float& b, float& c) const
{
    if (m_data.size() < 12)
        return false;
    a = FloatAt(m_data, 0);
    b = FloatAt(m_data, 1);
    c = FloatAt(m_data, 2);
    return true;
}

// The data must be exactly count items long. The division comes first so that the product cannot
// overflow; the product then refuses a remainder: 10 bytes with count 2 and size 4 pass the first
// test but fail 8 == 10.
bool CK23ClientMeas::HasArray(size_t itemSize) const
{
    const int32_t count = InfoCount();
    if (m_data.isEmpty() || count <= 0)
        return false;
    const size_t n = static_cast<size_t>(count);
    return n <= size_t(m_data.size()) / itemSize && n * itemSize == size_t(m_data.size());
}

bool CK23ClientMeas::GetTimeSamples(const uint8_t*& data, int32_t& count) const
{
    if (!HasArray(5))
        return false;
    data = reinterpret_cast<const uint8_t*>(m_data.constData());
    count = InfoCount();
    return true;
}

bool CK23ClientMeas::GetSpectrum(const uint8_t*& data, int32_t& count, int& phase) const
{
    // The exact size decides the form: with count 100, 400 bytes give phase 0 and 800 bytes phase
    // 1.
    if (HasArray(4))
        phase = 0;
    else if (HasArray(8))
        phase = 1;
    else
        return false;
    // Points into m_data, so it holds only until the data are replaced.
    data = reinterpret_cast<const uint8_t*>(m_data.constData());
    count = InfoCount();
    return true;
}

bool CK23ClientMeas::GetOrbitData(const uint8_t*& data, int32_t& count) const
{
    if (!HasArray(8))
        return false;
    data = reinterpret_cast<const uint8_t*>(m_data.constData());
    count = InfoCount();
    return true;
}

bool CK23ClientMeas::GetOrderData(const uint8_t*& data, int32_t& count) const
{
    // Unlike GetOrbitData, a failure here leaves count at 0.
    count = 0;
    return GetOrbitData(data, count);
}
