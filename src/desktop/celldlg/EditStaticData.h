#pragma once

#include "model/dbinterface/StatValue.h"

#include <QDialog>
#include <QString>

class CDataCell;
class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QTimeEdit;

// What the static-value editor shows and how its OK turns the texts back into
// a value, without the controls. Values show in the user's display unit, the
// speed in the default speed unit.
struct EditStaticDataState
{
    bool several = false;
    bool showValue = false;     // single row of a static cell
    QString valueLabel;
    QString valueText;
    QString speedLabel;
    QString speedText;
    int speedCheck = 0;         // 0 unchecked, 1 checked, 2 third state (several rows: keep)
    bool speedEnabled = false;
    bool timeBoxShown = false;  // several rows only
    QString timeBoxText;
    bool pickersEnabled = true;
    int64_t ticks = 0;
};

namespace EditStaticDataRules {

EditStaticDataState Init(const CDataCell* cell, const StatValue& value, bool several);

// The editor's OK. The value and the speed are taken only when their text
// differs from the one shown at opening, so an untouched text never rounds the
// stored number; a changed text that is no number is refused with message.
// speedCheck 1 takes the speed text, 0 gives no speed, 2 leaves it.
bool Apply(const CDataCell* cell, const EditStaticDataState& shown, const QString& valueText, int speedCheck,
           const QString& speedText, int64_t ticks, StatValue& value, QString& message);

} // namespace EditStaticDataRules

// "Edit Data": one row, or the common fields of several rows, of the
// stored-records page. The value is edited in place on OK.
class EditStaticData_Dlg : public QDialog
{
    Q_OBJECT
public:
    EditStaticData_Dlg(const CDataCell* cell, StatValue* value, QWidget* parent, bool several);

    void accept() override;
    int SpeedCheckState() const;
    bool TimeChecked() const;

    QLineEdit* ValueEdit() const { return m_value; }
    QLineEdit* SpeedEdit() const { return m_speed; }
    QCheckBox* SpeedBox() const { return m_speedBox; }
    QCheckBox* TimeBox() const { return m_timeBox; }
    QDateEdit* DatePicker() const { return m_date; }
    QTimeEdit* TimePicker() const { return m_time; }

private:
    int64_t PickedTicks() const;

    const CDataCell* m_cell;
    StatValue* m_target;
    EditStaticDataState m_shown;
    QDateEdit* m_date;
    QTimeEdit* m_time;
    QLabel* m_valueLabel;
    QLineEdit* m_value;
    QCheckBox* m_speedBox;
    QLineEdit* m_speed;
    QCheckBox* m_timeBox;
};
