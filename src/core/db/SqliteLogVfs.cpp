/*
 * Registers a SQLite file layer that wraps the default one and joins the small writes to a
 * write-ahead log into larger ones. Open chooses per file: a log gets a LogFile with g_methods in
 * front of the real file, while any other file is opened in place by g_real, so its later reads
 * and writes bypass this layer. Write collects adjoining bytes in the buffer; a gap, a full
 * buffer, a commit header or another use of the contents makes Flush send them. Name has to run
 * first, as its single call of Register fills g_real and both method tables.
 */
#include "db/SqliteLogVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <mutex>

namespace {

// IsCommitHeader knows a frame header by this exact length, which neither the log's own 32-byte
// header nor a page (512 bytes or more) has.
constexpr int kFrameHeaderBytes = 24;

// A log file: ours in front, the library's own file after it in the same
// allocation (the library sizes it by our szOsFile).
struct LogFile
{
    // Must stay the first member: the library passes a pointer to this base, and Of casts it back
    // to the LogFile.
    sqlite3_file base;
    sqlite3_file* real;
    unsigned char* buffer;   // kGatherBytes, made at the first gathered write
    sqlite3_int64 start;     // file offset of buffer[0]
    int length;              // bytes gathered
    bool directNext;         // the page of a commit frame comes next
};

// Static storage, since the library keeps the pointer it gets at registration instead of a copy.
sqlite3_vfs g_vfs;
sqlite3_vfs* g_real = nullptr;
sqlite3_io_methods g_methods;

LogFile* Of(sqlite3_file* file)
{
    return reinterpret_cast<LogFile*>(file);
}

const sqlite3_io_methods* Real(LogFile* f)
{
    return f->real->pMethods;
}

int Flush(LogFile* f)
{
    if (f->length == 0)
        return SQLITE_OK;
    const int length = f->length;
    // Cleared before the write, so the bytes of a failed write are not sent a second time; the
    // caller gets the error.
    f->length = 0;
    return Real(f)->xWrite(f->real, f->buffer, length, f->start);
}

// A frame header whose database size is set: the frame that commits.
bool IsCommitHeader(const unsigned char* bytes, int amount)
{
    // Bytes 4 to 7 are the database size field, zero in a frame that does not commit. The length
    // is tested first, so a shorter write is not read past its end.
    return amount == kFrameHeaderBytes && (bytes[4] | bytes[5] | bytes[6] | bytes[7]) != 0;
}

// What is gathered goes out before any other use of the log but a lock.
template <class Call>
int AfterFlush(sqlite3_file* file, Call call)
{
    LogFile* f = Of(file);
    if (const int rc = Flush(f); rc != SQLITE_OK)
        return rc;
    return call(f);
}

int Close(sqlite3_file* file)
{
    LogFile* f = Of(file);
    // What is left is never committed (a commit flushes), so a failure here
    // loses nothing the library counts on; it is still reported.
    const int flushed = Flush(f);
    // Runs even after a failed flush, or the real file would stay open.
    const int closed = Real(f)->xClose(f->real);
    sqlite3_free(f->buffer);
    f->buffer = nullptr;
    return flushed != SQLITE_OK ? flushed : closed;
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset)
{
    return AfterFlush(file, [&](LogFile* f) { return Real(f)->xRead(f->real, data, amount, offset); });
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    LogFile* f = Of(file);
    const auto* bytes = static_cast<const unsigned char*>(data);
    const bool commit = IsCommitHeader(bytes, amount);
    // True when the write continues the gathered bytes without a gap and still fits. With
    // 4096-byte pages a frame takes 4120 bytes: 15 frames and the next header make 61824, and the
    // page after them would make 65920, over 65536. So the 61824 bytes are flushed and that page
    // starts the buffer anew.
    const bool follows =
        f->length > 0 && offset == f->start + f->length && f->length + amount <= CSqliteLogVfs::kGatherBytes;
    if (f->length > 0 && !follows)
        if (const int rc = Flush(f); rc != SQLITE_OK)
            return rc;
    // Has to be read before the next line replaces the flag, which is meant for the one write
    // right after a commit header.
    const bool direct = f->directNext || amount > CSqliteLogVfs::kGatherBytes;
    f->directNext = commit;
    // When the allocation fails, the buffer stays null and the write goes straight to the file;
    // the next gathered write tries again.
    if (!direct && !f->buffer)
        f->buffer = static_cast<unsigned char*>(sqlite3_malloc(CSqliteLogVfs::kGatherBytes));
    // Nothing is gathered here: a write that follows gathered bytes is never
    // direct (a commit frame's page follows a flush, and it fits).
    if (direct || !f->buffer)
        return Real(f)->xWrite(f->real, data, amount, offset);
    if (f->length == 0)
        f->start = offset;
    // Cannot overrun the buffer: either follows has tested the sum, or the buffer is empty and
    // amount is at most kGatherBytes.
    std::memcpy(f->buffer + f->length, bytes, size_t(amount));
    f->length += amount;
    return commit ? Flush(f) : SQLITE_OK;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size)
{
    return AfterFlush(file, [&](LogFile* f) { return Real(f)->xTruncate(f->real, size); });
}

int Sync(sqlite3_file* file, int flags)
{
    return AfterFlush(file, [&](LogFile* f) { return Real(f)->xSync(f->real, flags); });
}

int FileSize(sqlite3_file* file, sqlite3_int64* size)
{
    // Without the flush the size would fall short by the gathered bytes.
    return AfterFlush(file, [&](LogFile* f) { return Real(f)->xFileSize(f->real, size); });
}

int Lock(sqlite3_file* file, int level)
{
    LogFile* f = Of(file);
    return Real(f)->xLock(f->real, level);
}

int Unlock(sqlite3_file* file, int level)
{
    LogFile* f = Of(file);
    return Real(f)->xUnlock(f->real, level);
}

int CheckReservedLock(sqlite3_file* file, int* out)
{
    LogFile* f = Of(file);
    return Real(f)->xCheckReservedLock(f->real, out);
}

int FileControl(sqlite3_file* file, int op, void* arg)
{
    return AfterFlush(file, [&](LogFile* f) { return Real(f)->xFileControl(f->real, op, arg); });
}

int SectorSize(sqlite3_file* file)
{
    LogFile* f = Of(file);
    return Real(f)->xSectorSize(f->real);
}

int DeviceCharacteristics(sqlite3_file* file)
{
    LogFile* f = Of(file);
    return Real(f)->xDeviceCharacteristics(f->real);
}

// The shared-memory and mapping calls belong to the database file; a log
// passes them on, for completeness.
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out)
{
    LogFile* f = Of(file);
    // g_methods claims version 3 whatever the real file offers, so each optional call tests the
    // version first: an older method table does not have the member at all.
    if (Real(f)->iVersion < 2 || !Real(f)->xShmMap)
        return SQLITE_IOERR;
    return Real(f)->xShmMap(f->real, page, size, extend, out);
}

int ShmLock(sqlite3_file* file, int offset, int n, int flags)
{
    LogFile* f = Of(file);
    if (Real(f)->iVersion < 2 || !Real(f)->xShmLock)
        return SQLITE_IOERR;
    return Real(f)->xShmLock(f->real, offset, n, flags);
}

void ShmBarrier(sqlite3_file* file)
{
    LogFile* f = Of(file);
    if (Real(f)->iVersion >= 2 && Real(f)->xShmBarrier)
        Real(f)->xShmBarrier(f->real);
}

int ShmUnmap(sqlite3_file* file, int deleteFlag)
{
    LogFile* f = Of(file);
    // Success, unlike in ShmMap: where nothing could be mapped, there is nothing to undo.
    if (Real(f)->iVersion < 2 || !Real(f)->xShmUnmap)
        return SQLITE_OK;
    return Real(f)->xShmUnmap(f->real, deleteFlag);
}

int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out)
{
    *out = nullptr;
    // The flush comes first because a mapping would lack the gathered bytes. A null page with
    // SQLITE_OK makes the library read through xRead instead.
    return AfterFlush(file, [&](LogFile* f) {
        if (Real(f)->iVersion < 3 || !Real(f)->xFetch)
            return SQLITE_OK;
        return Real(f)->xFetch(f->real, offset, amount, out);
    });
}

int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page)
{
    LogFile* f = Of(file);
    if (Real(f)->iVersion < 3 || !Real(f)->xUnfetch)
        return SQLITE_OK;
    return Real(f)->xUnfetch(f->real, offset, page);
}

constexpr int RealOffset()
{
    // Rounds up to 16 so that the real file behind the LogFile is aligned: on a 64-bit build 40
    // bytes become 48.
    return int((sizeof(LogFile) + 15) & ~size_t(15));
}

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    if (!(flags & SQLITE_OPEN_WAL))
        return g_real->xOpen(g_real, name, file, flags, outFlags);
    LogFile* f = Of(file);
    f->real = reinterpret_cast<sqlite3_file*>(reinterpret_cast<unsigned char*>(file) + RealOffset());
    f->buffer = nullptr;
    f->start = 0;
    f->length = 0;
    f->directNext = false;
    const int rc = g_real->xOpen(g_real, name, f->real, flags, outFlags);
    // A failed open that left methods behind is still closed by the library.
    f->base.pMethods = f->real->pMethods ? &g_methods : nullptr;
    return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir)
{
    // Here and in the calls below, g_real replaces the layer argument, because the real methods
    // may look up their own data through it.
    return g_real->xDelete(g_real, name, syncDir);
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out)
{
    return g_real->xAccess(g_real, name, flags, out);
}

int FullPathname(sqlite3_vfs*, const char* name, int size, char* out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}

void* DlOpen(sqlite3_vfs*, const char* name)
{
    return g_real->xDlOpen(g_real, name);
}

void DlError(sqlite3_vfs*, int size, char* out)
{
    g_real->xDlError(g_real, size, out);
}

void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void)
{
    return g_real->xDlSym(g_real, handle, symbol);
}

void DlClose(sqlite3_vfs*, void* handle)
{
    g_real->xDlClose(g_real, handle);
}

int Randomness(sqlite3_vfs*, int size, char* out)
{
    return g_real->xRandomness(g_real, size, out);
}

int Sleep(sqlite3_vfs*, int microseconds)
{
    return g_real->xSleep(g_real, microseconds);
}

int CurrentTime(sqlite3_vfs*, double* out)
{
    return g_real->xCurrentTime(g_real, out);
}

int GetLastError(sqlite3_vfs*, int size, char* out)
{
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}

int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out)
{
    // Needs no null test, as Register refuses a real layer without this method.
    return g_real->xCurrentTimeInt64(g_real, out);
}

bool Register()
{
    // Finds the default layer. This call also initializes the library, so CSqliteMemory::Install
    // comes too late once Name has run.
    g_real = sqlite3_vfs_find(nullptr);
    if (!g_real || g_real->iVersion < 2 || !g_real->xCurrentTimeInt64)
        return false;
    g_methods = sqlite3_io_methods{};
    g_methods.iVersion = 3;
    g_methods.xClose = Close;
    g_methods.xRead = Read;
    g_methods.xWrite = Write;
    g_methods.xTruncate = Truncate;
    g_methods.xSync = Sync;
    g_methods.xFileSize = FileSize;
    g_methods.xLock = Lock;
    g_methods.xUnlock = Unlock;
    g_methods.xCheckReservedLock = CheckReservedLock;
    g_methods.xFileControl = FileControl;
    g_methods.xSectorSize = SectorSize;
    g_methods.xDeviceCharacteristics = DeviceCharacteristics;
    g_methods.xShmMap = ShmMap;
    g_methods.xShmLock = ShmLock;
    g_methods.xShmBarrier = ShmBarrier;
    g_methods.xShmUnmap = ShmUnmap;
    g_methods.xFetch = Fetch;
    g_methods.xUnfetch = Unfetch;

    g_vfs = sqlite3_vfs{};
    g_vfs.iVersion = 2; // the system-call overrides of version 3 stay the library's own
    // The library allocates this much per file, room for the LogFile and the real file behind it.
    g_vfs.szOsFile = RealOffset() + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "pvx-log";
    g_vfs.xOpen = Open;
    g_vfs.xDelete = Delete;
    g_vfs.xAccess = Access;
    g_vfs.xFullPathname = FullPathname;
    g_vfs.xDlOpen = DlOpen;
    g_vfs.xDlError = DlError;
    g_vfs.xDlSym = DlSym;
    g_vfs.xDlClose = DlClose;
    g_vfs.xRandomness = Randomness;
    g_vfs.xSleep = Sleep;
    g_vfs.xCurrentTime = CurrentTime;
    g_vfs.xGetLastError = GetLastError;
    g_vfs.xCurrentTimeInt64 = CurrentTimeInt64;
    // The 0 leaves the default layer as it is: only a connection that asks for this name goes
    // through the gathering.
    return sqlite3_vfs_register(&g_vfs, 0) == SQLITE_OK;
}

} // namespace

const char* CSqliteLogVfs::Name()
{
    static std::once_flag once;
    static bool registered = false;
    // Runs once even when threads race here; a failed registration is not tried again, and later
    // calls return nullptr too.
    std::call_once(once, [] { registered = Register(); });
    return registered ? g_vfs.zName : nullptr;
}
