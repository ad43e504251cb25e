#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

class IDbError;
class I_Db;

// A SQLite plant for the collection service: one measuring point on an online
// unit with one wideband cell, the unit's row, and the queue record the unit
// sends for that cell.
struct ServicePlant
{
    // Makes the file (closed afterwards), one unit, point and cell per address.
    bool Make(const QString& path, const QString& dbName, const QList<QByteArray>& unitAddresses, IDbError* sink);
    bool Make(const QString& path, const QString& dbName, const QByteArray& unitAddress, IDbError* sink)
    {
        return Make(path, dbName, QList<QByteArray>{unitAddress}, sink);
    }

    // The same into an open database of any back end (with its tables and no tree yet).
    bool Populate(I_Db& db, const QList<QByteArray>& unitAddresses);

    // One queue record of the wideband cell of unit `unit` with that value and second.
    QByteArray Record(float value, uint32_t second, int unit = 0) const;
    // A queue scenario file of blocks for the stand-in.
    static bool WriteQueue(const QString& path, const QList<QByteArray>& blocks);

    bool Fail(const char* why)
    {
        error = QString::fromLatin1(why);
        return false;
    }
    QString error;
    QStringList measNames; // per unit: the generated measurement name of its cell
    std::vector<int> cellIds;
    int cellId = 0; // of the first unit
};

// UTF-16LE bytes of a lock file.
QByteArray LockText(const QString& text);
