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
