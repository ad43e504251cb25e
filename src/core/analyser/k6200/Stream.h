#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// Byte streams of the analyser formats: a file and a caller's memory block behind one
// interface. A failing operation leaves its code in the stream; a successful one
// leaves the code as it was, so the code names the cause of the latest failure.
// One thread uses a stream at a time.
namespace k6200 {

// The one code space of streams, record readers and writers and the file loaders.
enum ErrorCode : int32_t {
    ErrNone = 0,
    ErrEndOfData = 2,      // fewer bytes than asked for, or a seek outside a memory block
    ErrUnknownVersion = 3, // a script of a version that is not read
    ErrOldVersion = 4,     // a script of version 3 or 4
    ErrBadLevel = 6,       // an item level outside 0..3
    ErrBadMeasType = 7,    // a measurement type outside 1..25
    ErrLength = 20,        // a record's stored size does not match its fields
    ErrNoItems = 21,       // a script without a measurement definition
    ErrWrite = 24,
    ErrRead = 25,
    ErrOpen = 26,
};

class Stream
{
public:
    virtual ~Stream();
    virtual bool Write(const void* data, uint32_t count) = 0;
    virtual bool Read(void* data, uint32_t count) = 0;
    virtual int64_t Size() = 0;
    virtual bool Seek(int64_t position) = 0;
    virtual bool SeekRelative(int64_t offset) = 0;
    virtual bool SeekFromEnd(int64_t offset) = 0;
    virtual bool Rewind() { return Seek(0); }
    // Negative when the position cannot be queried.
    virtual int64_t Tell() = 0;
    virtual bool Truncate(int64_t size) = 0;

    int32_t GetError() const { return m_error; }
    void SetError(int32_t code) { m_error = code; }

private:
    int32_t m_error = ErrNone;
};

// A stream over an operating-system file. Reads and writes go through a buffer of
// its own; positions, sizes and codes are those of unbuffered calls. Buffered
// bytes reach the file on Seek, Size, Truncate, Flush, a read after writing, and
// Close (also from the destructor). A write the system refuses while flushing
// fails the operation that flushed, with code 24.
class StreamFile : public Stream
{
public:
    StreamFile() = default;
    ~StreamFile() override;
    StreamFile(const StreamFile&) = delete;
    StreamFile& operator=(const StreamFile&) = delete;

    // Created when missing, emptied when present; read and write (mode 0644).
    bool OpenWrite(const QString& path);
    bool OpenRead(const QString& path);
    // Writes what is buffered and closes; false when the buffered bytes could not be written.
    bool Close();
    bool Flush();
    bool IsOpen() const { return m_fd >= 0; }

    bool Write(const void* data, uint32_t count) override;
    bool Read(void* data, uint32_t count) override;
    int64_t Size() override;
    bool Seek(int64_t position) override;
    bool SeekRelative(int64_t offset) override;
    bool SeekFromEnd(int64_t offset) override;
    int64_t Tell() override;
    bool Truncate(int64_t size) override;

    // Read and write calls made to the operating system so far.
    uint64_t SystemCalls() const { return m_systemCalls; }

private:
    bool Open(const QString& path, int flags);
    bool FlushWrites();
    // One read of up to n bytes at the position, again after an interrupt; the
    // bytes read, or 0 with ErrRead or ErrEndOfData.
    size_t ReadFile(void* to, size_t n);

    int m_fd = -1;
    int64_t m_pos = 0;         // logical position
    std::vector<char> m_buffer;
    int64_t m_bufferStart = 0; // file position of m_buffer[0]
    size_t m_bufferLength = 0; // valid (read) or pending (write) bytes
    bool m_writing = false;    // the buffer holds pending writes
    uint64_t m_systemCalls = 0;
};

// A stream over a block the creator owns and keeps; it never grows the block.
class StreamMem : public Stream
{
public:
    // A null block leaves code 26.
    StreamMem(void* block, uint32_t capacity);
    ~StreamMem() override;

    bool Write(const void* data, uint32_t count) override;
    bool Read(void* data, uint32_t count) override;
    int64_t Size() override { return m_capacity; }
    bool Seek(int64_t position) override;
    bool SeekRelative(int64_t offset) override;
    bool SeekFromEnd(int64_t offset) override;
    bool Rewind() override;
    int64_t Tell() override { return m_position; }
    // Leaves block, capacity and position as they are.
    bool Truncate(int64_t size) override { return true; }

private:
    bool SeekTo(int64_t target);
    // Write and Read alike: copy(at, part) moves the part of count bytes the block
    // holds from the position; a short part fails with ErrEndOfData.
    template <class Copy>
    bool Exchange(uint32_t count, Copy copy);

    unsigned char* m_block = nullptr;
    uint32_t m_capacity = 0;
    uint32_t m_position = 0;
};

} // namespace k6200
