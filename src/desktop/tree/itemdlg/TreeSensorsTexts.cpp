/*
 * Supplies the texts of the sensor placements page and reads the numbers typed there. A table
 * joins a key, a member and an English text for each entry, and the constructor passes it to
 * AddTexts.
 */
#include "tree/itemdlg/TreeSensorsTexts.h"

#include "common/NumberText.h"

namespace {

// The model also compares choices by these texts, so the entries of one list must differ: if the
// user and none sensor texts were equal, IdOfChoice could not tell them apart. The placeholders
// must match the calls, with SensitivityFmt taking the output unit and then the measured unit.
const StrTextRow<strTreeSensorsDlg> kTexts[] = {
    {u"Property", &strTreeSensorsDlg::Property, u"Property"},
    {u"Value", &strTreeSensorsDlg::Value, u"Value"},
    {u"SensorUser", &strTreeSensorsDlg::SensorUser, u"< User >"},
    {u"SensorNone", &strTreeSensorsDlg::SensorNone, u"< None >"},
    {u"SensorIgnore", &strTreeSensorsDlg::SensorIgnore, u"< Ignore >"},
    {u"Inherited", &strTreeSensorsDlg::Inherited, u"< Inherited >"},
    {u"Name", &strTreeSensorsDlg::Name, u"Name"},
    {u"Type", &strTreeSensorsDlg::Type, u"Type"},
    {u"Type_Voltage", &strTreeSensorsDlg::Type_Voltage, u"Voltage"},
    {u"Type_Current", &strTreeSensorsDlg::Type_Current, u"Current"},
    {u"Sensor", &strTreeSensorsDlg::Sensor, u"Sensor"},
    {u"Channel", &strTreeSensorsDlg::Channel, u"Channel"},
    {u"SensitivityFmt", &strTreeSensorsDlg::SensitivityFmt, u"Sensitivity [%s/%s]"},
    {u"OffsetFmt", &strTreeSensorsDlg::OffsetFmt, u"Offset [%s]"},
    {u"ICP", &strTreeSensorsDlg::ICP, u"ICP"},
    {u"ICPOn", &strTreeSensorsDlg::ICPOn, u"On"},
    {u"ICPOff", &strTreeSensorsDlg::ICPOff, u"Off"},
    {u"InheritedFrom", &strTreeSensorsDlg::InheritedFrom, u"Inherited from: "},
    {u"Unit", &strTreeSensorsDlg::Unit, u"Unit"},
    {u"Direction", &strTreeSensorsDlg::Direction, u"Direction"},
    {u"Undefined", &strTreeSensorsDlg::Undefined, u"< None >"},
    {u"Horizontal", &strTreeSensorsDlg::Horizontal, u"Horizontal"},
    {u"Vertical", &strTreeSensorsDlg::Vertical, u"Vertical"},
    {u"Axial", &strTreeSensorsDlg::Axial, u"Axial"},
    {u"Radial", &strTreeSensorsDlg::Radial, u"Radial"},
    {u"Other", &strTreeSensorsDlg::Other, u"Other"},
    {u"Angle", &strTreeSensorsDlg::Angle, u"Angle [°]"},
    {u"InvalidValue_Fmt", &strTreeSensorsDlg::InvalidValue_Fmt, u"Not a valid value '%s' in property '%s'."},
    {u"EnableInOnline", &strTreeSensorsDlg::EnableInOnline, u"Online chanell (On/Off)"},
};

} // namespace

// Defined below kTexts so that the table is ready when this constructor runs.
strTreeSensorsDlg g_strTreeSensorsDlg;

strTreeSensorsDlg::strTreeSensorsDlg() : CStrSection(QStringLiteral("TreeSensorsDlg")) { AddTexts(this, kTexts); }

// The float parse is only a test that the number fits; its result is dropped and the double is
// returned, so 0.1 keeps its full precision. On failure value is not changed.
bool ReadSensorNumber(const QString& text, double& value)
{
    float narrowed = 0;
    double read = 0;
    if (!TryParseFieldFloat(text, narrowed) || !TryParseFieldDouble(text, read))
        return false;
    value = read;
    return true;
}
