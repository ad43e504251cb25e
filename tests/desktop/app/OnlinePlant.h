#pragma once

#include "core/collector/ServicePlant.h"
#include "support/DbTestSupport.h"

#include "common/DataPaths.h"
#include "db/DbSqlite.h"
#include "platform/Profile.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <gtest/gtest.h>

// An online plant of the units at those addresses (Motor N with its cell
// Overall each) as Plant.wqd in the program's data folder, registered and made
// an online database as the new-database dialog makes one; the data folder is
// named in the program's paths.ini and the collection service copied beside the
// program, so the service the program starts finds the same registry.
inline void MakeOnlinePlant(ServicePlant& plant, const QString& programFolder, const QString& qox,
                            const QList<QByteArray>& addresses)
{
    const QString file = GetDbFolder() + QStringLiteral("/Plant.wqd");
    ASSERT_TRUE(QDir().mkpath(GetDbFolder()));
    ASSERT_TRUE(platform::WriteProfileString(programFolder + QStringLiteral("/paths.ini"), QStringLiteral("Paths"),
                                             QStringLiteral("Data"), GetDataFolder()));
    ASSERT_TRUE(QFile::copy(qox, programFolder + QStringLiteral("/QOX")));
    QFile::setPermissions(programFolder + QStringLiteral("/QOX"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    dbtest::RecordingSink sink;
    ASSERT_TRUE(plant.Make(file, QStringLiteral("Plant"), addresses, &sink)) << plant.error.toStdString();
    {
        auto online = dbtest::OpenDbFile(QStringLiteral("Plant"), file, &sink);
        ASSERT_TRUE(online && online->SetOnlineDb(1));
    }
    DB_SQLite entry(QStringLiteral("Plant"), &sink);
    entry.SetDbFilePath(file);
    ASSERT_TRUE(entry.SaveSettings());
}
