/*
 * Serialises a unit configuration into one stream image: a leading word, a header record with
 * options and lists, then the point blocks and the measurement entries. Each record states its
 * size in front, so the sizes are computed from the contents before anything is written, and each
 * size method must match its writer byte for byte. AllocateArrays has to run before blocks or
 * entries can be written. Write goes through the list helpers in the order that HeaderSize adds
 * up.
 */
#include "analyser/k6200/K23CellConfig.h"

#include "analyser/k6200/Record.h"

#include <algorithm>
#include <cstdint>
#include <new>

using k6200::RecordWriter;
using k6200::Stream;

namespace {

// Takes the options by non-const reference because ByteCount is put right in the caller's object,
// so that the count always matches the bytes that follow.
bool WriteOptions(Stream& stream, K23Options& o)
{
    o.ByteCount = K23Options::kBytes;
    RecordWriter w;
    return w.Begin(stream, K23Options::kStoredSize) && w.WriteI32(o.Word1) && w.WriteU32(o.Word2) &&
           w.WriteU8(o.Byte1) && w.WriteU32(o.Word3) && w.WriteU8(o.Byte2) && w.WriteU8(o.Byte3) &&
           w.WriteU32(o.ByteCount) && w.WriteBytes(o.Bytes.data(), int(o.Bytes.size())) && w.End();
}

bool WriteRelay(Stream& stream, const K23RelayEntry& e)
{
    RecordWriter w;
    return w.Begin(stream, e.StoredSize()) && w.WriteU32(e.Index) && w.WriteU32(e.Word1) &&
           w.WriteU32(e.Word2) && w.WriteU8(e.Byte) && w.WriteU32(e.Word3) && w.WriteU32(e.Word4) &&
           w.WriteText(e.Text) && w.End();
}

bool WriteLoop(Stream& stream, const K23LoopEntry& e)
{
    RecordWriter w;
    if (!w.Begin(stream, e.StoredSize()) || !w.WriteU8(e.Byte) || !w.WriteU32(e.Index) || !w.WriteU32(e.Word))
        return false;
    for (double v : e.Values)
        if (!w.WriteF64(v))
            return false;
    return w.WriteText(e.Text) && w.End();
}

// Two nested records: the tail is finished before the outer one, whose size already covers both.
// Writing the item updates size words in its image, hence the non-const entry.
bool WriteDefinition(Stream& stream, K23DefEntry& e)
{
    RecordWriter w;
    if (!w.Begin(stream, e.StoredSize()) || !e.Item.Write(stream))
        return false;
    RecordWriter tail;
    return tail.Begin(stream, e.Tail.StoredSize()) && tail.WriteText(e.Tail.Text) && tail.WriteF64(e.Tail.Value) &&
           tail.WriteU32(e.Tail.Word) && tail.End() && w.End();
}

bool WritePointBlock(Stream& stream, K23PointBlock& p)
{
    RecordWriter w;
    return w.Begin(stream, p.StoredSize()) && p.Place.Write(stream) && w.WriteBytes(p.Flags1.data(), 4) &&
           w.WriteBytes(p.Flags2.data(), 4) && w.WriteU8(p.Byte) && w.WriteBytes(p.Bytes.data(), 32) && w.End();
}

// The count word comes first, so an empty list still takes the 4 bytes that ListSize starts from.
template <class T, class F>
bool WriteList(Stream& stream, std::vector<T>& list, F write)
{
    uint8_t count[4];
    k6200::PutU32(count, uint32_t(list.size()));
    if (!stream.Write(count, 4))
        return false;
    for (auto& e : list)
        if (!write(stream, e))
            return false;
    return true;
}

template <class T>
uint32_t ListSize(const std::vector<T>& list)
{
    uint32_t size = 4;
    for (const auto& e : list)
        size += e.StoredSize();
    return size;
}

} // namespace

K23CellConfig::K23CellConfig() = default;

K23CellConfig::~K23CellConfig() { FreeArrays(); }

bool K23CellConfig::AllocateArrays(uint32_t entryCount)
{
    // The old arrays go first, so a refused or failed call leaves none. A count of 0 succeeds,
    // since a new array of length zero is not null.
    FreeArrays();
    if (entryCount >= kMaxEntries)
        return false;
    // Value-initialised: every byte of a block is defined before the unit code fills it.
    PointBlocks.reset(new (std::nothrow) K23PointBlock[4]());
    Entries.reset(new (std::nothrow) K23MeasEntry[entryCount]());
    if (!PointBlocks || !Entries) {
        FreeArrays();
        return false;
    }
    // A new Place carries the default measuring point, which is cleared here. Its size and count
    // words are set when it is written.
    for (int i = 0; i < 4; ++i)
        PointBlocks[i].Place.b.fill(0);
    PointBlockCount = 4;
    EntryCount = entryCount;
    m_allocated = entryCount;
    return true;
}

void K23CellConfig::FreeArrays()
{
    Entries.reset();
    PointBlocks.reset();
    PointBlockCount = 0;
    EntryCount = 0;
    m_allocated = 0;
}

// Two bytes per UTF-16 unit of Text. With empty lists and no text this is 280 + 3 x 4 = 292.
uint32_t K23CellConfig::HeaderSize() const
{
    return kHeaderFixed + ListSize(Relays) + ListSize(Loops) + ListSize(Definitions) + 2 * uint32_t(Text.size());
}

uint32_t K23CellConfig::StoredSize() const
{
    // The leading 4 is the word in front of the header. The sum is kept in 64 bits and capped, so
    // it cannot wrap.
    uint64_t size = 4 + uint64_t(HeaderSize());
    const uint32_t blocks = PointBlocks ? std::min(PointBlockCount, 4u) : 0;
    for (uint32_t i = 0; i < blocks; ++i)
        size += PointBlocks[i].StoredSize();
    const uint32_t entries = Entries ? std::min(EntryCount, m_allocated) : 0;
    for (uint32_t i = 0; i < entries; ++i)
        size += Entries[i].StoredSize();
    return uint32_t(std::min<uint64_t>(size, UINT32_MAX));
}

int K23CellConfig::Write(Stream& stream)
{
    // Falls back to ErrWrite when the stream has recorded no code of its own.
    auto fail = [&] { return stream.GetError() != 0 ? int(stream.GetError()) : int(k6200::ErrWrite); };
    uint8_t one[4];
    k6200::PutU32(one, 1);
    if (!stream.Write(one, 4))
        return fail();
    RecordWriter w;
    if (!w.Begin(stream, HeaderSize()) || !w.WriteU32(PointBlockCount) || !w.WriteU32(EntryCount) ||
        !w.WriteU32(Word) || !w.WriteBytes(Bytes4.data(), 4) || !w.WriteBytes(Bytes32.data(), 32) ||
        !WriteOptions(stream, Options) || !WriteList(stream, Relays, WriteRelay) ||
        !WriteList(stream, Loops, WriteLoop) || !WriteList(stream, Definitions, WriteDefinition) ||
        !w.WriteU8(Byte) || !w.WriteText(Text) || !w.End())
        return fail();
    // The counts say what is written; never more than the arrays hold.
    if ((PointBlockCount > 0 && !PointBlocks) || PointBlockCount > 4 || EntryCount > m_allocated) {
        stream.SetError(k6200::ErrWrite);
        return fail();
    }
    // A null array gets this far only with a count of 0.
    const uint32_t blocks = PointBlocks ? PointBlockCount : 0;
    for (uint32_t i = 0; i < blocks; ++i)
        if (!WritePointBlock(stream, PointBlocks[i]))
            return fail();
    const uint32_t entries = Entries ? EntryCount : 0;
    for (uint32_t i = 0; i < entries; ++i) {
        RecordWriter e;
        if (!e.Begin(stream, Entries[i].StoredSize()) || !Entries[i].Item.Write(stream) || !e.End())
            return fail();
    }
    return 0;
}
