#include "model/dbinterface/I_Db.h"

#include <memory>

int I_Db::IsOnlineDb()
{
    if (InfoRecord)
        return InfoRecord->IsOnlineDb;
    QString text;
    if (!ReadXmlInfo(text))
        return 0;
    auto record = std::make_unique<XmlDbInfoParams>();
    record->FromText(text);
    InfoRecord = std::move(record);
    return InfoRecord->IsOnlineDb;
}

bool I_Db::SetOnlineDb(int value)
{
    // Reading first keeps the record's other members; writing a fresh record
    // would reset them to their defaults. A text that cannot be read (no info
    // row yet) leaves the defaults.
    if (!InfoRecord)
        IsOnlineDb();
    if (!InfoRecord)
        InfoRecord = std::make_unique<XmlDbInfoParams>();
    // A record the database did not take keeps the stored value: the program
    // goes on as the database says it is.
    const int before = InfoRecord->IsOnlineDb;
    InfoRecord->IsOnlineDb = value;
    if (WriteXmlInfo(InfoRecord->ToText()))
        return true;
    InfoRecord->IsOnlineDb = before;
    return false;
}

bool I_Db::SetDebugDbFlag() { return SetOnlineDb(1); }

bool I_Db::SetOnlineLock(const QString& lock) { return WriteOnlineLock(lock); }

bool I_Db::IsOnlineLocked()
{
    QString lock;
    if (!ReadOnlineLock(lock))
        return true;
    return !lock.isEmpty();
}

void I_Db::GetCollectorServiceName(QString& name) const { name = QStringLiteral("VelkoJX_") + Name; }

void I_Db::GetCollectorPipeName(QString& name) const { name = QStringLiteral("\\\\.\\pipe\\") + Name; }
