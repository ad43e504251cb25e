#pragma once

#include "model/dbinterface/SensorRec.h"
#include "settings/StrManager.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class I_Db;

// Section "SensorDlg": the sensor library and the dialog of one sensor.
class strSensorDlg : public CStrSection
{
public:
    strSensorDlg();
    QString Title, Add, Remove, Name, Settings, TitleEdit, Undefined, Type, Type_Volt, Type_Current, Sensitivity,
        Offset, Unit, ICP, NewName, DeleteConfirm, EmptySensorName;
};
extern strSensorDlg g_strSensorDlg;

// What the sensor dialog shows, without its controls. Texts are as typed; the
// unit is the index of a choice of SensorUnits(), or -1 with unitText typed.
struct SensorEditState
{
    QString name;
    bool current = false; // the type list shows "Current"
    QString sensitivity;
    QString offset;       // "< None >" for no offset
    int unit = -1;
    QString unitText;
    bool icp = true;
};

namespace SensorEditRules {

// The 15 units offered for sensors, in their order.
std::vector<UnitDesc> SensorUnits();
QStringList SensorUnitTexts();

SensorEditState Init(const SensorRec& sensor);
// The measured unit: the chosen one, or a user-defined unit of the typed text.
UnitDesc ChosenUnit(const SensorEditState& state);
// The sensitivity's unit ("mV/g") and the offset's unit ("mV").
QString SensitivityUnitLabel(const SensorEditState& state);
QString OffsetUnitLabel(const SensorEditState& state);

enum class Refusal { None, BlankName, BadSensitivity, BadOffset };
// Fills sensor (its ID kept) or refuses, leaving it untouched; message is the
// text to show for a refusal.
Refusal Apply(const SensorEditState& state, SensorRec& sensor, QString& message);

} // namespace SensorEditRules

// The library dialog's work on the database's cached sensor list; every change
// is stored at once. Questions and the sensor dialog come through callbacks.
class SensorLibrary
{
public:
    using EditFn = std::function<bool(SensorRec& sensor)>;   // the sensor dialog: true on OK
    using ConfirmFn = std::function<bool(const QString& question)>;

    // The data write right, asked by every change; tests refuse it.
    using RightFn = std::function<bool()>;
    explicit SensorLibrary(I_Db* db, RightFn hasRight = {});

    // False (and nothing written) without the right: the caller says so.
    bool MayWrite() const;

    struct Row
    {
        QString name;
        QString settings;
    };
    std::vector<Row> Rows() const;

    // Each change first asks the right; refused, it opens nothing and writes nothing.
    // A new sensor with the library's defaults (no offset) through edit, then stored.
    bool Add(const EditFn& edit);
    // A copy of the sensor of that row through edit, then stored under its id.
    bool Edit(int row, const EditFn& edit);
    // rows in any order; asks once with every name in row order, deletes from
    // the last row to the first. True when the question was answered Yes.
    bool Remove(std::vector<int> rows, const ConfirmFn& confirm);
    static QString RemoveQuestion(const QStringList& names);

    static SensorRec NewSensor();

private:
    I_Db* m_db;
    RightFn m_hasRight;
};
