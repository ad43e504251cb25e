#include "tree/libraries/SensorLibrary.h"

#include "tree/itemdlg/TreeSensorsTexts.h"

#include "common/NumberText.h"
#include "common/TextHelpers.h"
#include "model/dbinterface/I_Db.h"
#include "platform/CodePage.h"
#include "settings/UserAccounts.h"

#include <algorithm>
#include <limits>

namespace {

const StrTextRow<strSensorDlg> kTexts[] = {
    {u"Title", &strSensorDlg::Title, u"Sensors Setting"},
    {u"Add", &strSensorDlg::Add, u"Add"},
    {u"Remove", &strSensorDlg::Remove, u"Remove"},
    {u"Name", &strSensorDlg::Name, u"Name"},
    {u"Settings", &strSensorDlg::Settings, u"Settings"},
    {u"TitleEdit", &strSensorDlg::TitleEdit, u"Sensor"},
    {u"Undefined", &strSensorDlg::Undefined, u"< None >"},
    {u"Type", &strSensorDlg::Type, u"Type"},
    {u"Type_Volt", &strSensorDlg::Type_Volt, u"Voltage"},
    {u"Type_Current", &strSensorDlg::Type_Current, u"Current"},
    {u"Sensitivity", &strSensorDlg::Sensitivity, u"Sensitivity"},
    {u"Offset", &strSensorDlg::Offset, u"Offset"},
    {u"Unit", &strSensorDlg::Unit, u"Unit"},
    {u"ICP", &strSensorDlg::ICP, u"ICP"},
    {u"NewName", &strSensorDlg::NewName, u"New Sensor"},
    {u"DeleteConfirm", &strSensorDlg::DeleteConfirm, u"Do you really want to delete following sensors?"},
    {u"EmptySensorName", &strSensorDlg::EmptySensorName, u"Empty sensor name!!"},
};

constexpr double kNone = std::numeric_limits<double>::max();

QString InvalidValue(const QString& text, const QString& property)
{
    return FormatPrintf(g_strTreeSensorsDlg.InvalidValue_Fmt, {text, property});
}

} // namespace

strSensorDlg g_strSensorDlg;

strSensorDlg::strSensorDlg() : CStrSection(QStringLiteral("SensorDlg")) { AddTexts(this, kTexts); }

namespace SensorEditRules {

std::vector<UnitDesc> SensorUnits()
{
    std::vector<UnitDesc> units;
    GetSensorUnitDescs(units);
    return units;
}

QStringList SensorUnitTexts()
{
    QStringList texts;
    for (const UnitDesc& unit : SensorUnits())
        texts << GetUnitText(unit);
    return texts;
}

SensorEditState Init(const SensorRec& sensor)
{
    SensorEditState state;
    state.name = sensor.Name;
    state.current = sensor.Type != 0;
    state.sensitivity = FormatNumber(sensor.K, 10);
    state.offset = sensor.Q == kNone ? g_strSensorDlg.Undefined : FormatNumber(sensor.Q, 10);
    state.icp = sensor.Powering == 1;
    // The first item that begins with the unit's text, from the second item on
    // and the first one last.
    const QString text = GetUnitText(sensor.Unit);
    const QStringList items = SensorUnitTexts();
    for (int n = 1; n <= items.size() && state.unit < 0; ++n) {
        const int i = n % int(items.size());
        if (items[i].startsWith(text))
            state.unit = i;
    }
    state.unitText = state.unit >= 0 ? items[state.unit] : text;
    return state;
}

UnitDesc ChosenUnit(const SensorEditState& state)
{
    const std::vector<UnitDesc> units = SensorUnits();
    if (state.unit >= 0 && state.unit < int(units.size()))
        return units[size_t(state.unit)];
    UnitDesc user;
    user.SetUserUnit(platform::WideToMultiByte(state.unitText, platform::CP_ACP), 0);
    return user;
}

QString OffsetUnitLabel(const SensorEditState& state)
{
    return GetUnitText(SensorRec::OutputUnit(state.current ? 1 : 0));
}

QString SensitivityUnitLabel(const SensorEditState& state)
{
    return OffsetUnitLabel(state) + QLatin1Char('/') + GetUnitText(ChosenUnit(state));
}

Refusal Apply(const SensorEditState& state, SensorRec& sensor, QString& message)
{
    message.clear();
    if (IsBlankText(state.name)) {
        message = g_strSensorDlg.EmptySensorName;
        return Refusal::BlankName;
    }
    // A sensor's signal grows with what it measures: a sensitivity that is no
    // number, 0 or below would make every value of the sensor infinite or of
    // the wrong sign; such texts are refused instead of stored.
    double k = 0;
    if (!ReadSensorNumber(state.sensitivity, k) || k <= 0) {
        message = InvalidValue(state.sensitivity, g_strSensorDlg.Sensitivity);
        return Refusal::BadSensitivity;
    }
    double q = kNone;
    if (state.offset != g_strSensorDlg.Undefined && !ReadSensorNumber(state.offset, q)) {
        message = InvalidValue(state.offset, g_strSensorDlg.Offset);
        return Refusal::BadOffset;
    }
    sensor.Name = state.name;
    sensor.Unit = ChosenUnit(state);
    sensor.Powering = state.icp ? 1 : 0;
    sensor.Type = state.current ? 1 : 0;
    sensor.K = k;
    sensor.Q = q;
    return Refusal::None;
}

} // namespace SensorEditRules

SensorLibrary::SensorLibrary(I_Db* db, RightFn hasRight) : m_db(db), m_hasRight(std::move(hasRight))
{
    if (!m_hasRight)
        m_hasRight = [] { return HasWriteRight(RIGHT_DATA); };
}

bool SensorLibrary::MayWrite() const
{
    return m_hasRight();
}

SensorRec SensorLibrary::NewSensor()
{
    SensorRec sensor;
    sensor.Q = kNone;
    return sensor;
}

std::vector<SensorLibrary::Row> SensorLibrary::Rows() const
{
    std::vector<Row> rows;
    if (!m_db)
        return rows;
    for (const SensorRec& sensor : m_db->SensorCache)
        rows.push_back({sensor.Name, SensorRec::FormatDescription(sensor)});
    return rows;
}

bool SensorLibrary::Add(const EditFn& edit)
{
    SensorRec sensor = NewSensor();
    return m_db && MayWrite() && edit(sensor) && m_db->SaveSensor(sensor);
}

bool SensorLibrary::Edit(int row, const EditFn& edit)
{
    if (!m_db || row < 0 || row >= int(m_db->SensorCache.size()) || !MayWrite())
        return false;
    SensorRec sensor = m_db->SensorCache[size_t(row)];
    return edit(sensor) && m_db->SaveSensor(sensor);
}

QString SensorLibrary::RemoveQuestion(const QStringList& names)
{
    QString question = g_strSensorDlg.DeleteConfirm + QLatin1Char('\n');
    for (const QString& name : names)
        question += QLatin1Char('\n') + name;
    return question;
}

bool SensorLibrary::Remove(std::vector<int> rows, const ConfirmFn& confirm)
{
    if (!m_db)
        return false;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    std::erase_if(rows, [this](int row) { return row < 0 || row >= int(m_db->SensorCache.size()); });
    if (rows.empty() || !MayWrite())
        return false;
    QStringList names;
    std::vector<int> ids;
    for (int row : rows) {
        names << m_db->SensorCache[size_t(row)].Name;
        ids.push_back(m_db->SensorCache[size_t(row)].ID);
    }
    if (!confirm(RemoveQuestion(names)))
        return false;
    // The first sensor the database keeps ends the removal: it said why once.
    for (auto it = ids.rbegin(); it != ids.rend(); ++it)
        if (!m_db->DeleteSensor(&*it))
            break;
    return true;
}
