#pragma once

#include <QString>

#include <cstdint>

// The sample database "PVX_2014.wqd" of the database folder and the database
// list db.ini of the data folder, restored from the copies the program ships
// in its own data folder ("demoDbBckp.wqd", "dbIniBckp.ini").

// Creates a missing folder with its parents; folders made here are the
// owner's alone (0700). True when the folder exists afterwards.
bool EnsureOwnerFolder(const QString& path);

// A copy that fails leaves nothing behind (no part of the file) and puts its
// reason, naming the file, into error when given; a missing backup is no
// failure to tell about (error stays as it is).

// True when the sample database exists or was restored (its size in bytes
// then in size), false when neither it nor its backup exists or the copy
// failed. Either way the database list is restored when missing (a failure
// of that copy gives its reason in error too).
bool RestoreSampleDatabase(std::uint64_t& size, QString* error = nullptr);
// True when db.ini exists or was copied from its backup.
bool RestoreDbIniFromBackup(QString* error = nullptr);
// True when the user's bearing library exists or was copied from the one the
// program ships ("UserBearings.lbr" of its data folder); a library of the
// user's own is never replaced.
bool RestoreBearingLibraryFromBackup(QString* error = nullptr);
