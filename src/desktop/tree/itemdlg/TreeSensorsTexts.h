#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "TreeSensorsDlg": the sensor placements pages.
class strTreeSensorsDlg : public CStrSection
{
public:
    strTreeSensorsDlg();
    QString Property, Value, SensorUser, SensorNone, SensorIgnore, Inherited, Name, Type, Type_Voltage, Type_Current,
        Sensor, Channel, SensitivityFmt, OffsetFmt, ICP, ICPOn, ICPOff, InheritedFrom, Unit, Direction, Undefined,
        Horizontal, Vertical, Axial, Radial, Other, Angle, InvalidValue_Fmt, EnableInOnline;
};
extern strTreeSensorsDlg g_strTreeSensorsDlg;

// A sensor's number as typed (sensitivity, offset, angle): one number alone in
// the user's format that the analyser's float fields still hold; the value
// keeps the precision of a double, as placements and the library store it.
bool ReadSensorNumber(const QString& text, double& value);
