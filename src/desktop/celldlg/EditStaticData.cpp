#include "celldlg/EditStaticData.h"

#include "tree/itemdlg/TreeSensorsTexts.h"

#include "app/controls/OneValueDialogs.h"
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "common/Units.h"
#include "model/DataCell.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"
#include "settings/StrManager.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace {

constexpr double kNoValue = std::numeric_limits<double>::max();

struct Conversion
{
    UnitDesc shown;
    double factor = 1.0;
    double offset = 0.0;
};

Conversion ValueConversion(const CDataCell* cell)
{
    Conversion c;
    UnitDesc unit;
    if (cell) {
        cell->GetUnit(unit);
        GetCellDisplayUnit(cell, c.shown);
    }
    if (!GetUnitConversion(unit, c.shown, c.factor, c.offset)) {
        c.factor = 1.0;
        c.offset = 0.0;
        c.shown = unit;
    }
    return c;
}

Conversion SpeedConversion()
{
    Conversion c;
    GetDefaultSpeedUnit(c.shown);
    if (!GetUnitConversion(UnitDesc(UR_Hz, UP_None), c.shown, c.factor, c.offset)) {
        c.factor = 1.0;
        c.offset = 0.0;
        c.shown = UnitDesc(UR_Hz, UP_None);
    }
    return c;
}

double Amplitude(const StatValue& v)
{
    return v.Value2 == 0 ? v.Value : std::sqrt(v.Value * v.Value + v.Value2 * v.Value2);
}

QString Invalid(const QString& text, const QString& property)
{
    return FormatPrintf(g_strTreeSensorsDlg.InvalidValue_Fmt, {text, property});
}

} // namespace

namespace EditStaticDataRules {

EditStaticDataState Init(const CDataCell* cell, const StatValue& value, bool several)
{
    EditStaticDataState s;
    s.several = several;
    s.ticks = value.Time;
    s.showValue = !several && cell && cell->IsStatic();
    const Conversion vc = ValueConversion(cell);
    s.valueLabel = g_strCommon.Value + QStringLiteral(" [") + GetUnitText(vc.shown) + QLatin1Char(']');
    if (s.showValue) {
        const double amplitude = Amplitude(value);
        s.valueText = FormatNumber(amplitude == kNoValue ? amplitude : amplitude * vc.factor + vc.offset, 5);
    }
    const Conversion sc = SpeedConversion();
    s.speedLabel = g_strUnits.Speed + QStringLiteral(" [") + GetUnitText(sc.shown) + QLatin1Char(']');
    if (several) {
        s.timeBoxShown = true;
        s.timeBoxText = g_strCommon.Date + QStringLiteral(", ") + g_strCommon.Time;
        s.pickersEnabled = false;
        s.speedCheck = 2;
        s.speedEnabled = false;
    } else {
        s.speedCheck = value.SpeedHz == kNoValue ? 0 : 1;
        s.speedEnabled = s.speedCheck == 1;
    }
    if (value.SpeedHz != kNoValue)
        s.speedText = FormatNumber(value.SpeedHz * sc.factor + sc.offset, 10);
    return s;
}

bool Apply(const CDataCell* cell, const EditStaticDataState& shown, const QString& valueText, int speedCheck,
           const QString& speedText, int64_t ticks, StatValue& value, QString& message)
{
    message.clear();
    StatValue result = value;
    result.Time = ticks;
    if (shown.showValue && valueText != shown.valueText) {
        double typed = 0;
        if (!TryParseFieldDouble(valueText, typed)) {
            message = Invalid(valueText, g_strCommon.Value);
            return false;
        }
        const Conversion vc = ValueConversion(cell);
        const double amplitude = (typed - vc.offset) / vc.factor;
        if (amplitude == kNoValue || !std::isfinite(amplitude)) {
            result.Value = kNoValue;
            result.Value2 = result.Value2 == 0 ? 0 : kNoValue;
        } else if (result.Value2 == 0) {
            result.Value = amplitude;
        } else {
            // The phase stays; only the amplitude is replaced.
            const double phase = std::atan2(result.Value2, result.Value);
            result.Value = amplitude * std::cos(phase);
            result.Value2 = amplitude * std::sin(phase);
        }
    }
    if (speedCheck == 0) {
        result.SpeedHz = kNoValue;
    } else if (speedCheck == 1 && (speedText != shown.speedText || value.SpeedHz == kNoValue)) {
        double typed = 0;
        const Conversion sc = SpeedConversion();
        // A machine runs at 0 or more; "no speed" is the unticked box.
        if (!TryParseFieldDouble(speedText, typed) || typed < 0 || !std::isfinite((typed - sc.offset) / sc.factor)) {
            message = Invalid(speedText, g_strUnits.Speed);
            return false;
        }
        result.SpeedHz = (typed - sc.offset) / sc.factor;
    }
    value = result;
    return true;
}

} // namespace EditStaticDataRules

EditStaticData_Dlg::EditStaticData_Dlg(const CDataCell* cell, StatValue* value, QWidget* parent, bool several)
    : QDialog(parent)
    , m_cell(cell)
    , m_target(value)
    , m_shown(EditStaticDataRules::Init(cell, *value, several))
    , m_date(new QDateEdit(this))
    , m_time(new QTimeEdit(this))
    , m_valueLabel(new QLabel(m_shown.valueLabel, this))
    , m_value(new QLineEdit(m_shown.valueText, this))
    , m_speedBox(new QCheckBox(m_shown.speedLabel, this))
    , m_speed(new QLineEdit(m_shown.speedText, this))
    , m_timeBox(new QCheckBox(m_shown.timeBoxText, this))
{
    setWindowTitle(g_strCommon.EditData);
    m_date->setCalendarPopup(true);
    m_time->setDisplayFormat(QStringLiteral("HH:mm:ss.zzz"));
    SYSTEMTIME st;
    if (FileTimeToSystemTime(TicksToFileTime(uint64_t(m_shown.ticks)), st)) {
        m_date->setDate(QDate(st.wYear, st.wMonth, st.wDay));
        m_time->setTime(QTime(st.wHour, st.wMinute, st.wSecond, st.wMilliseconds));
    }
    auto* dateLabel = new QLabel(g_strCommon.Date, this);
    auto* timeLabel = new QLabel(g_strCommon.Time, this);
    auto* grid = new QGridLayout;
    grid->addWidget(m_timeBox, 0, 0, 1, 2);
    grid->addWidget(dateLabel, 1, 0);
    grid->addWidget(m_date, 1, 1);
    grid->addWidget(timeLabel, 2, 0);
    grid->addWidget(m_time, 2, 1);
    grid->addWidget(m_valueLabel, 3, 0);
    grid->addWidget(m_value, 3, 1);
    grid->addWidget(m_speedBox, 4, 0);
    grid->addWidget(m_speed, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(g_strCommon.OK);
    buttons->button(QDialogButtonBox::Cancel)->setText(g_strCommon.Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &EditStaticData_Dlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &EditStaticData_Dlg::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);

    m_timeBox->setVisible(m_shown.timeBoxShown);
    m_timeBox->setEnabled(false);
    m_timeBox->setChecked(false);
    dateLabel->setVisible(!several);
    timeLabel->setVisible(!several);
    m_date->setEnabled(m_shown.pickersEnabled);
    m_time->setEnabled(m_shown.pickersEnabled);
    m_valueLabel->setVisible(m_shown.showValue);
    m_value->setVisible(m_shown.showValue);
    m_speedBox->setTristate(several);
    m_speedBox->setCheckState(m_shown.speedCheck == 2 ? Qt::PartiallyChecked
                                                      : (m_shown.speedCheck == 1 ? Qt::Checked : Qt::Unchecked));
    m_speed->setEnabled(m_shown.speedEnabled);
    connect(m_speedBox, &QCheckBox::stateChanged, this,
            [this] { m_speed->setEnabled(m_speedBox->checkState() == Qt::Checked); });
    connect(m_timeBox, &QCheckBox::clicked, this, [this] {
        m_date->setEnabled(!m_date->isEnabled());
        m_time->setEnabled(!m_time->isEnabled());
    });
}

int EditStaticData_Dlg::SpeedCheckState() const
{
    switch (m_speedBox->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

bool EditStaticData_Dlg::TimeChecked() const { return m_timeBox->isChecked(); }

int64_t EditStaticData_Dlg::PickedTicks() const
{
    const QDate d = m_date->date();
    const QTime t = m_time->time();
    SYSTEMTIME st;
    st.wYear = uint16_t(d.year());
    st.wMonth = uint16_t(d.month());
    st.wDay = uint16_t(d.day());
    st.wHour = uint16_t(t.hour());
    st.wMinute = uint16_t(t.minute());
    st.wSecond = uint16_t(t.second());
    st.wMilliseconds = uint16_t(t.msec());
    FILETIME ft;
    if (!SystemTimeToFileTime(st, ft))
        return m_shown.ticks;
    return int64_t(FileTimeToTicks(ft));
}

void EditStaticData_Dlg::accept()
{
    QString message;
    if (!EditStaticDataRules::Apply(m_cell, m_shown, m_value->text(), SpeedCheckState(), m_speed->text(), PickedTicks(),
                                    *m_target, message)) {
        ShowDialogMessage(this, QMessageBox::Critical, g_strCommon.Error, message);
        return;
    }
    QDialog::accept();
}
