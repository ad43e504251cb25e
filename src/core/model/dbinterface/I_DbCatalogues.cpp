/*
 * Looks up, saves and deletes sensors, keeping the in-memory SensorCache in step with the sensor
 * table, and loads images by name. Each sensor change goes to the table first and reaches the
 * cache only when that succeeded.
 */
#include "model/dbinterface/I_Db.h"

#include <algorithm>

// Treat the pointer as short-lived: it points into SensorCache, which SaveSensor appends to and
// DeleteSensor erases from.
SensorRec* I_Db::FindSensor(int id)
{
    for (SensorRec& sensor : SensorCache) {
        if (sensor.ID == id)
            return &sensor;
    }
    return nullptr;
}

bool I_Db::SaveSensor(SensorRec& sensor)
{
    if (sensor.ID < 1) {
        if (!SaveSensorRow(sensor))
            return false;
        SensorCache.push_back(sensor);
        return true;
    }
    // The cache follows the table only once the row was written, so that a
    // failed save does not show values the database does not hold.
    if (!SaveSensorRow(sensor))
        return false;
    if (SensorRec* cached = FindSensor(sensor.ID))
        *cached = sensor;
    return true;
}

bool I_Db::DeleteSensor(const int* id)
{
    if (!id || *id <= 0)
        return false;
    const int sensorId = *id;
    if (!DeleteSensorRow(sensorId))
        return false;
    const auto it = std::find_if(SensorCache.begin(), SensorCache.end(),
                                 [sensorId](const SensorRec& s) { return s.ID == sensorId; });
    if (it != SensorCache.end())
        SensorCache.erase(it);
    return true;
}

bool I_Db::FindImageId(const QString& name, int& id) { return FindImageIdByName(name, id); }

bool I_Db::LoadImageByName(const QString& name, QImage*& picture)
{
    int id = 0;
    // An unknown name returns before picture is touched.
    if (!FindImageIdByName(name, id))
        return false;
    return ReadImageData(id, picture);
}
