#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class I_Db;
class IDbError;

// The process-wide list of known databases and the back ends that make them.
//
// db.ini in the data folder has one section per database, named exactly like the
// database, holding "Type" (the back end's type name) and the back end's own keys,
// and the section "General" with "DefaultDB" (the default database's name) and
// "Version" (only read: a file above 1 is ignored).
//
// Used from one thread at a time (the user-interface thread of the desktop
// program, the worker of the collection service); nothing here is locked.

// Appends a back end to the list (after SQLite, in the order of the calls); called
// before InitDbRegistry. needsDriver: offered only while its prototype's Exists says
// its ODBC driver is installed.
void RegisterDbBackendKind(I_Db* (*makePrototype)(IDbError* errorSink), bool needsDriver);

// At process start: makes the error sink that every database object shares (the
// message-box sink) and one prototype per back end, each with an empty name and
// that sink. Calling it again starts over as FreeDbRegistry does.
void InitDbRegistry();
// The same with a sink of the caller's choice (the collection service's log sink),
// which the registry then owns; null gives the message-box sink.
void InitDbRegistry(std::unique_ptr<IDbError> errorSink);
// At process exit: deletes the registered databases, the prototypes and the sink.
void FreeDbRegistry();
// The shared sink; null before InitDbRegistry.
IDbError* GetDbErrorSink();

// Fills the back-end list offered for new databases: SQLite, then each server back
// end whose ODBC driver is installed. Returns its length.
int GetDbBackendList();
// The back-end list as GetDbBackendList left it; the registry owns the prototypes.
const std::vector<I_Db*>& GetDbBackends();
// The listed prototype whose type name equals the text exactly, else null.
I_Db* FindDbBackendByType(const QString& typeName);
// The listed prototype whose new-database command id equals the id, else null.
I_Db* FindDbBackendByCommand(int commandId);

// Rebuilds the registered list from db.ini (creating the data and database
// folders, and db.ini from the legacy registry or empty when it is missing);
// sections of unlisted back ends and databases that do not exist are skipped.
// Returns the number of registered databases.
int LoadDbRegistry();
// Deletes every registered object and empties the list.
void DeleteRegisteredDbs();
// Appends the object, which the registry then owns, unless it is registered
// already; db.ini is not touched. Null is ignored.
void RegisterDb(I_Db* db);
// Takes the first entry holding the object out of the list; the caller owns the
// object again and db.ini is not touched.
void UnregisterDb(I_Db* db);
// Registered databases in db.ini order, then in the order of later registration.
const std::vector<I_Db*>& GetRegisteredDbs();
// The first registered database of exactly that name (letter case counts), else null.
I_Db* FindRegisteredDb(const QString& name);

// The name hash that identifies a database in the routes exchanged with the
// instruments: h = 0x518a96b3, then for each UTF-16 code unit c at index i,
// h ^= c << (3 * (i mod 9)) in 32 bits (bits shifted out are lost).
std::int32_t GetDbNameHash(const QString& name);
// The hash of the database's name; that of an empty name for null.
std::int32_t GetDbNameHash(const I_Db* db);
// The first registered database whose name hash equals the hash, else null.
I_Db* FindRegisteredDbByHash(std::int32_t hash);

// Empty when there is no default database.
QString GetDefaultDbName();
// Makes the database the default and writes its name as "DefaultDB" of "General";
// when it is the default already nothing is written and the result is true. Null
// clears the default and writes an empty value. Otherwise the result is the
// profile layer's write result.
bool SetDefaultDb(I_Db* db);
