/*
 * Implements the byte streams under the records: StreamFile over a file descriptor and StreamMem
 * over a caller's block. StreamFile has one buffer that holds either bytes read ahead or one run
 * of pending writes, told apart by m_writing. The logical position m_pos is kept apart from the
 * system's file offset, and all transfers name their offset through pread and pwrite. Operations
 * that need the real file contents flush pending writes first. Failures are reported as false, 0
 * or -1, mostly with an error code set on the stream.
 */
#include "analyser/k6200/Stream.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace k6200 {

namespace {
constexpr size_t kBufferSize = 64 * 1024;
}

Stream::~Stream() = default;

StreamFile::~StreamFile() { Close(); }

bool StreamFile::Open(const QString& path, int flags)
{
    // A file still open is flushed and closed first, so one object can be used for several files
    // in turn.
    Close();
    const QByteArray native = QFile::encodeName(path);
    int fd = -1;
    do {
        fd = ::open(native.constData(), flags | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        SetError(ErrOpen);
        return false;
    }
    m_fd = fd;
    m_pos = 0;
    m_bufferStart = 0;
    m_bufferLength = 0;
    m_writing = false;
    m_buffer.resize(kBufferSize);
    return true;
}

bool StreamFile::OpenWrite(const QString& path) { return Open(path, O_RDWR | O_CREAT | O_TRUNC); }

bool StreamFile::OpenRead(const QString& path) { return Open(path, O_RDONLY); }

// Pending bytes are written before the descriptor goes, and the result tells whether that worked.
// The descriptor is given up either way; closing a closed stream succeeds.
bool StreamFile::Close()
{
    if (m_fd < 0)
        return true;
    const bool flushed = FlushWrites();
    ::close(m_fd);
    m_fd = -1;
    m_bufferLength = 0;
    return flushed;
}

bool StreamFile::Flush() { return m_fd >= 0 && FlushWrites(); }

bool StreamFile::FlushWrites()
{
    if (!m_writing || m_bufferLength == 0) {
        m_writing = false;
        return true;
    }
    size_t done = 0;
    bool ok = true;
    // pwrite may take only part of the run, so the loop continues at the first unwritten byte.
    // m_pos is not involved and stays where it is.
    while (done < m_bufferLength) {
        ++m_systemCalls;
        const ssize_t n = ::pwrite(m_fd, m_buffer.data() + done, m_bufferLength - done, m_bufferStart + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += size_t(n);
    }
    // The run is emptied after a failure too, so a later flush or Close does not try the same
    // bytes again.
    m_bufferLength = 0;
    m_writing = false;
    if (!ok)
        SetError(ErrWrite);
    return ok;
}

bool StreamFile::Write(const void* data, uint32_t count)
{
    if (m_fd < 0) {
        SetError(ErrWrite);
        return false;
    }
    // Coming from reading, the buffer holds read-ahead data; it is dropped, or it would be written
    // back as part of the run.
    if (!m_writing) {
        m_bufferLength = 0;
        m_writing = true;
        m_bufferStart = m_pos;
    }
    // Pending bytes must stay one run ending at the position.
    if (m_bufferStart + int64_t(m_bufferLength) != m_pos && !FlushWrites())
        return false;
    if (!m_writing) {
        m_writing = true;
        m_bufferStart = m_pos;
    }
    const char* in = static_cast<const char*>(data);
    uint32_t left = count;
    while (left > 0) {
        // Flushing clears m_writing, so a new run is started at m_pos, which has already moved
        // past the flushed bytes. Writing 70000 bytes from 0 flushes 65536 and leaves 4464 pending
        // in a run that starts at 65536.
        if (m_bufferLength == m_buffer.size()) {
            if (!FlushWrites())
                return false;
            m_writing = true;
            m_bufferStart = m_pos;
        }
        const size_t part = std::min<size_t>(left, m_buffer.size() - m_bufferLength);
        std::copy_n(in, part, m_buffer.data() + m_bufferLength);
        m_bufferLength += part;
        m_pos += int64_t(part);
        in += part;
        left -= uint32_t(part);
    }
    return true;
}

// Bytes copied before a failure stay in the caller's memory and the position has moved past them;
// ReadLayout therefore seeks back before it tries again.
bool StreamFile::Read(void* data, uint32_t count)
{
    if (m_fd < 0) {
        SetError(ErrRead);
        return false;
    }
    // pread would not see bytes that are still pending, and the buffer is needed for read-ahead.
    if (m_writing && !FlushWrites())
        return false;
    char* out = static_cast<char*>(data);
    uint32_t left = count;
    while (left > 0) {
        const int64_t bufferEnd = m_bufferStart + int64_t(m_bufferLength);
        // The buffer may cover only part of the request: with bytes 1000 to 1499 held and 200
        // wanted at 1400, 100 are copied and the next round refills at 1500.
        if (m_pos >= m_bufferStart && m_pos < bufferEnd) {
            const size_t offset = size_t(m_pos - m_bufferStart);
            const size_t part = std::min<size_t>(left, m_bufferLength - offset);
            std::copy_n(m_buffer.data() + offset, part, out);
            out += part;
            left -= uint32_t(part);
            m_pos += int64_t(part);
            continue;
        }
        if (left >= m_buffer.size()) {
            // A large read goes straight into the caller's memory.
            const size_t n = ReadFile(out, left);
            if (n == 0)
                return false;
            out += n;
            left -= uint32_t(n);
            m_pos += int64_t(n);
            continue;
        }
        const size_t n = ReadFile(m_buffer.data(), m_buffer.size());
        m_bufferStart = m_pos;
        m_bufferLength = n;
        if (n == 0)
            return false;
    }
    return true;
}

// Reads at m_pos without moving it; the caller advances. Both failure and end of file return 0,
// and only the error code tells them apart.
size_t StreamFile::ReadFile(void* to, size_t n)
{
    for (;;) {
        ++m_systemCalls;
        const ssize_t got = ::pread(m_fd, to, n, m_pos);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            SetError(ErrRead);
            return 0;
        }
        if (got == 0)
            SetError(ErrEndOfData);
        return size_t(got);
    }
}

int64_t StreamFile::Size()
{
    // Flushed first so that fstat counts the pending bytes.
    if (m_fd < 0 || !FlushWrites())
        return -1;
    struct stat st;
    if (::fstat(m_fd, &st) != 0)
        return -1;
    return int64_t(st.st_size);
}

bool StreamFile::Seek(int64_t position)
{
    if (m_fd < 0 || position < 0) {
        SetError(ErrRead);
        return false;
    }
    // Seeking to the current position keeps the pending run whole. Read-ahead data stays valid
    // after any seek, since Read checks it against m_pos. A position past the end is accepted; a
    // read there reports ErrEndOfData.
    if (m_writing && position != m_pos && !FlushWrites())
        return false;
    m_pos = position;
    return true;
}

bool StreamFile::SeekRelative(int64_t offset)
{
    if (m_fd < 0 || m_pos + offset < 0) {
        SetError(ErrRead);
        return false;
    }
    return Seek(m_pos + offset);
}

bool StreamFile::SeekFromEnd(int64_t offset)
{
    const int64_t size = Size();
    if (size < 0 || size + offset < 0) {
        SetError(ErrRead);
        return false;
    }
    // The offset is added to the size, so going back takes a negative one: -4 in a file of 100
    // bytes leads to 96.
    return Seek(size + offset);
}

int64_t StreamFile::Tell() { return m_fd < 0 ? -1 : m_pos; }

bool StreamFile::Truncate(int64_t size)
{
    if (m_fd < 0 || size < 0 || !FlushWrites())
        return false;
    // Read-ahead data may reach past the new end and must not be served again. The position itself
    // is not moved.
    m_bufferLength = 0;
    return ::ftruncate(m_fd, size) == 0;
}

// The block stays the caller's: it is neither copied nor freed, and must outlive the stream's use.
StreamMem::StreamMem(void* block, uint32_t capacity)
    : m_block(static_cast<unsigned char*>(block)), m_capacity(block ? capacity : 0)
{
    if (!block)
        SetError(ErrOpen);
}

StreamMem::~StreamMem()
{
    m_block = nullptr;
    m_capacity = 0;
    m_position = 0;
}

// Shared by Write and Read, which differ only in the direction of the copy. A request that does
// not fit is carried out as far as possible: 4 bytes at position 8 of 10 move 2, leave the
// position at 10 and fail with ErrEndOfData.
template <class Copy>
bool StreamMem::Exchange(uint32_t count, Copy copy)
{
    if (!m_block) {
        SetError(ErrWrite);
        return false;
    }
    if (m_position >= m_capacity) {
        SetError(ErrEndOfData);
        return false;
    }
    const uint32_t part = std::min(m_capacity - m_position, count);
    copy(m_block + m_position, part);
    m_position += part;
    if (part < count) {
        SetError(ErrEndOfData);
        return false;
    }
    return true;
}

bool StreamMem::Write(const void* data, uint32_t count)
{
    return Exchange(count, [data](unsigned char* at, uint32_t part) {
        std::copy_n(static_cast<const unsigned char*>(data), part, at);
    });
}

bool StreamMem::Read(void* data, uint32_t count)
{
    return Exchange(count, [data](const unsigned char* at, uint32_t part) {
        std::copy_n(at, part, static_cast<unsigned char*>(data));
    });
}

bool StreamMem::SeekTo(int64_t target)
{
    // The capacity itself is a valid target, which RecordReader::End needs when a record fills the
    // block. Any target outside the block parks the position at the end.
    if (target < 0 || target > int64_t(m_capacity)) {
        m_position = m_capacity;
        SetError(ErrEndOfData);
        return false;
    }
    m_position = uint32_t(target);
    return true;
}

bool StreamMem::Seek(int64_t position) { return SeekTo(position); }
bool StreamMem::SeekRelative(int64_t offset) { return SeekTo(int64_t(m_position) + offset); }
bool StreamMem::SeekFromEnd(int64_t offset) { return SeekTo(int64_t(m_capacity) + offset); }

// Moves the position only; an error code set earlier stays.
bool StreamMem::Rewind()
{
    m_position = 0;
    return true;
}

} // namespace k6200
