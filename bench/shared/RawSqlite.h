#pragma once

// Bare SQLite calls of the baselines that write or read a plant file without our
// connection layer.

#include <QString>

#include <sqlite3.h>

// Runs one statement to its end and resets it; true when it finished.
inline bool Step(sqlite3_stmt* stmt)
{
    const int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE;
}

inline void BindText(sqlite3_stmt* stmt, int index, const QString& text)
{
    sqlite3_bind_text16(stmt, index, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
}
