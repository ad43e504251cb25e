#include "model/dbinterface/I_Db.h"

#include "common/DataPaths.h"
#include "platform/Profile.h"

namespace {

// Buffer of a value read from db.ini, terminator included.
constexpr int kIniValueBuffer = 4096;

QString IniBoolText(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

} // namespace

bool I_Db::WriteIniString(const QString& key, const QString& value)
{
    // A null text would delete the key instead of writing an empty value.
    const QString text = value.isNull() ? QStringLiteral("") : value;
    return platform::WriteProfileString(GetDbIniPath(), Name, key, text);
}

void I_Db::ReadIniString(const QString& key, const QString& def, QString& value)
{
    value = platform::ReadProfileString(GetDbIniPath(), Name, key, def, kIniValueBuffer);
}

bool I_Db::WriteIniBool(const QString& key, bool value) { return WriteIniString(key, IniBoolText(value)); }

void I_Db::ReadIniBool(const QString& key, bool def, bool& value)
{
    QString text;
    ReadIniString(key, IniBoolText(def), text);
    value = text == QLatin1String("true");
}

bool I_Db::DeleteIniSection() { return platform::ClearProfileSection(GetDbIniPath(), Name); }
