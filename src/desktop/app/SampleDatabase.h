#pragma once

#include <QString>

#include <cstdint>

// The sample database "PVX_2014.wqd" of the database folder and the database
// list db.ini of the data folder, restored from the copies the program ships
// in its own data folder ("demoDbBckp.wqd", "dbIniBckp.ini").

// Creates a missing folder with its parents; folders made here are the
// owner's alone (0700). True when the folder exists afterwards.
bool EnsureOwnerFolder(const QString& path);

// True when the sample database exists or was restored (its size in bytes
// then in size), false when neither it nor its backup exists or the copy
// failed. Either way the database list is restored when missing.
bool RestoreSampleDatabase(std::uint64_t& size);
// True when db.ini exists or was copied from its backup.
bool RestoreDbIniFromBackup();
// True when the user's bearing library exists or was copied from the one the
// program ships ("UserBearings.lbr" of its data folder); a library of the
// user's own is never replaced.
bool RestoreBearingLibraryFromBackup();
