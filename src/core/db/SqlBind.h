#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <type_traits>
#include <vector>

struct DbTimestamp;
class ISDStructure;

// Type of one binding; a code outside 1..6 leaves a parameter NULL, one outside
// 1..7 skips a result column.
enum class SqlBindType : int {
    None = 0,
    Text = 1,      // QString, UTF-16 text; SQL NULL reads as an empty text
    Int = 2,       // int32
    Real = 3,      // double
    Blob = 4,      // byte buffer of `size` bytes
    Timestamp = 5, // DbTimestamp, stored as a REAL time value
    Record = 6,    // ISDStructure, stored as its text form
    Image = 7,     // result only: SqlImage, the 8 bytes of a REAL or of an 8-byte BLOB
    HeapBlob = 8,  // result only: SqlHeapBlob, a malloc'ed copy of the column's bytes
};

// The 8-byte image of a column that holds a REAL (its bits, little-endian; NULL
// reads as 0.0) or, where a REAL could not keep the bits, an 8-byte BLOB.
struct SqlImage
{
    static constexpr std::int32_t kReal = 0;
    static constexpr std::int32_t kBlob = 1;
    static constexpr std::int32_t kDamaged = 2; // a BLOB of another length

    unsigned char bytes[8] = {};
    std::int32_t kind = kReal;
};

// Target of a HeapBlob result column. The column's bytes are copied into a new
// malloc'ed block of their exact length (at least 1 byte, so an empty blob is
// still a block to free), which the caller frees. A column longer than limit
// bytes is not copied: bytes stays null and size gives its length. A block
// the target held before is freed first.
struct SqlHeapBlob
{
    unsigned char* bytes = nullptr;
    int size = 0;
    int limit = 0;
};

// One typed binding of a statement parameter (data addresses the value) or of a
// result column (data addresses the target to fill). size counts only for Blob.
// The constructors take the exact types only, so that no temporary copy made by a
// conversion can be bound by mistake.
struct SqlBind
{
    void* data = nullptr;
    int size = 0;
    SqlBindType type = SqlBindType::None;

    constexpr SqlBind() = default;
    constexpr SqlBind(void* d, int bytes, SqlBindType t) : data(d), size(bytes), type(t) {}

    SqlBind(const QString& v) : SqlBind(const_cast<QString*>(&v), 0, SqlBindType::Text) {}
    SqlBind(const std::int32_t& v) : SqlBind(const_cast<std::int32_t*>(&v), 4, SqlBindType::Int) {}
    SqlBind(const double& v) : SqlBind(const_cast<double*>(&v), 8, SqlBindType::Real) {}
    SqlBind(const DbTimestamp& v) : SqlBind(const_cast<DbTimestamp*>(&v), 16, SqlBindType::Timestamp) {}
    SqlBind(const ISDStructure& v) : SqlBind(const_cast<ISDStructure*>(&v), 0, SqlBindType::Record) {}
    template <class T>
        requires std::is_base_of_v<ISDStructure, T>
    SqlBind(const T& v) : SqlBind(static_cast<const ISDStructure&>(v))
    {
    }
    template <class T>
        requires(!std::is_base_of_v<ISDStructure, T>)
    SqlBind(const T&) = delete;

    // A blob parameter of bytes bytes, bound without copying, or a result buffer
    // that receives at most bytes bytes.
    static SqlBind Blob(const void* buffer, int bytes)
    {
        return SqlBind(const_cast<void*>(buffer), bytes, SqlBindType::Blob);
    }
    static SqlBind Image(SqlImage& image) { return SqlBind(&image, int(sizeof(SqlImage)), SqlBindType::Image); }
    static SqlBind HeapBlob(SqlHeapBlob& target) { return SqlBind(&target, 0, SqlBindType::HeapBlob); }
};

// The bindings of one call, in order, held by value (at most kMaxCount; further
// ones are dropped, as the connection uses at most 20 parameters and 21 columns).
class SqlBindList
{
public:
    static constexpr std::size_t kMaxCount = 21;

    SqlBindList() = default;
    SqlBindList(std::initializer_list<SqlBind> list) { Assign(list.begin(), list.size()); }
    SqlBindList(const std::vector<SqlBind>& list) { Assign(list.data(), list.size()); }
    SqlBindList(const SqlBind* data, std::size_t size) { Assign(data, size); }

    const SqlBind* begin() const { return m_items; }
    const SqlBind* end() const { return m_items + m_size; }
    std::size_t size() const { return m_size; }
    const SqlBind& operator[](std::size_t i) const { return m_items[i]; }

private:
    void Assign(const SqlBind* data, std::size_t size)
    {
        m_size = size < kMaxCount ? size : kMaxCount;
        for (std::size_t i = 0; i < m_size; ++i)
            m_items[i] = data[i];
    }

    SqlBind m_items[kMaxCount];
    std::size_t m_size = 0;
};
