#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

class IDbError;

// A SQLite plant for the collection service: one measuring point on an online
// unit with one wideband cell, the unit's row, and the queue record the unit
// sends for that cell.
struct ServicePlant
{
    // Makes the file (closed afterwards). unitAddress: the unit's host.
    bool Make(const QString& path, const QString& dbName, const QByteArray& unitAddress, IDbError* sink);

    // One queue record of the wideband cell with that value and second.
    QByteArray Record(float value, uint32_t second) const;
    // A queue scenario file of blocks for the stand-in.
    static bool WriteQueue(const QString& path, const QList<QByteArray>& blocks);

    bool Fail(const char* why)
    {
        error = QString::fromLatin1(why);
        return false;
    }
    QString error;
    QString measName;  // the generated measurement name of the cell
    int cellId = 0;
};

// UTF-16LE bytes of a lock file.
QByteArray LockText(const QString& text);
