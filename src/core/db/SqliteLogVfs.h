#pragma once

// A file layer over the library's own (unix) that gathers the writes into a
// file's write-ahead log. The library writes each logged page as two writes, a
// 24-byte frame header and the page, so a commit of a few hundred pages cost
// twice as many system calls, each crossing a page of the file. The frames
// before a transaction's commit frame are gathered into writes of up to
// kGatherBytes; the commit frame flushes them and goes out itself before the
// library makes the transaction visible, so a committed transaction is in the
// file, as before, once its commit returns (a killed process loses nothing
// committed). Any read, sync, size, truncate or close of the log flushes first.
// Files other than logs are the library's own, untouched.
class CSqliteLogVfs
{
public:
    static constexpr int kGatherBytes = 64 * 1024; // the library writes at most 128 KiB - 1 in one call

    // The name to open a connection with (sqlite3_open_v2), registered at the
    // first call on any thread; nullptr, the library's default, when it could
    // not be registered.
    static const char* Name();
};
