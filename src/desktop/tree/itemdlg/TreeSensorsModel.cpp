/*
 * Holds each placement twice, as a record in m_work and as the texts the page shows in m_texts.
 * Reload turns records into texts, and StorePlacements parses texts back into records. Handlers
 * for properties shared by the group store first, change the records and reload, so values typed
 * in other rows are not lost. The sensor of the first column decides for the whole group whether
 * the values are its own, inherited or left alone. Inherited records are kept apart in m_inherited
 * and are only displayed.
 */
#include "tree/itemdlg/TreeSensorsModel.h"

#include "tree/itemdlg/TreeSensorsTexts.h"

#include "common/NumberText.h"
#include "model/Branch.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "platform/CodePage.h"
#include "settings/StrCellDlg.h"
#include "settings/StrCommon.h"
#include "settings/StrManager.h"

#include <algorithm>
#include <limits>

namespace {

// Marks an offset or angle that has no value. It is assigned and compared as it is, not
// calculated, so the exact comparison in NumberOrNone holds.
constexpr double kNone = std::numeric_limits<double>::max();
// Indexed by group. Entry 0 only fills the gap, as the constructor limits the group to 1 to 3.
constexpr int kFirstPosition[4] = {0, 1, 2, 4};

// Gives null for a null branch, for one without a parent and for a parent of another item class.
// The class check is what makes the static_cast valid.
CBranch* ParentBranch(const CBranch* branch)
{
    I_DB_TreeItem* parent = branch ? branch->GetParent() : nullptr;
    return parent && parent->GetItemClass() == kItemClassBranch ? static_cast<CBranch*>(parent) : nullptr;
}

// Relies on the measuring point types being neighbours in the enumeration, from 1D to 3D.
bool IsPoint(const CBranch* b)
{
    return b->Type >= kBranchMeasPoint1D && b->Type <= kBranchMeasPoint3D;
}

QString NumberOrNone(double value)
{
    return value == kNone ? g_strTreeSensorsDlg.Undefined : FormatNumber(value, 10);
}

} // namespace

// The order matters: m_inherit has to be known before the sensor choices are built, and Reload at
// the end needs both m_inherit and directionChoices. A group out of range is limited, so 0 becomes
// 1 and 7 becomes 3.
TreeSensorsModel::TreeSensorsModel(I_Db* db, std::vector<CBranch*> selection, int group, MessageFn message)
    : m_db(db), m_selection(std::move(selection)), m_group(group < 1 ? 1 : (group > 3 ? 3 : group)),
      m_message(std::move(message))
{
    const strTreeSensorsDlg& t = g_strTreeSensorsDlg;
    m_multiple = m_selection.size() >= 2;
    if (m_selection.size() == 1) {
        if (CBranch* parent = ParentBranch(m_selection.front())) {
            CBranch* owner = nullptr;
            TreeSensorRec found;
            // Only a single selected branch can inherit, and the first placement of the group is
            // taken as the test. An ancestor whose sensor is none or ignore offers nothing to
            // inherit.
            m_inherit = parent->FindInheritedSensor(kFirstPosition[m_group], owner, found) && owner &&
                        (found.SensorId > 0 || found.SensorId == kSensorIdUser) && found.SensorId != kSensorIdIgnore;
        }
    }
    if (m_multiple)
        sensorChoices << t.SensorIgnore;
    sensorChoices << (m_inherit ? t.Inherited : t.SensorNone) << t.SensorUser;
    if (m_db) {
        for (const SensorRec& sensor : m_db->SensorCache)
            sensorChoices << sensor.Name;
    }
    typeChoices = {t.Type_Voltage, t.Type_Current};
    std::vector<UnitDesc> units;
    GetSensorUnitDescs(units);
    for (const UnitDesc& unit : units)
        unitChoices << GetUnitText(unit);
    icpChoices = {t.ICPOff, t.ICPOn};
    offsetChoices = {QStringLiteral("0"), t.Undefined};
    angleChoices = {t.Undefined, QStringLiteral("-45"), QStringLiteral("45"), QStringLiteral("0"), QStringLiteral("90"),
                    QStringLiteral("-90"), QStringLiteral("180")};
    // The first entry must stay the no-direction text: Reload shows it for an empty Pos, and
    // StorePlacements turns it back into an empty one.
    directionChoices = {t.Undefined, t.Vertical, t.Horizontal, t.Axial, t.Radial};

    // all_of is true for an empty range, so an empty selection has to be excluded separately.
    const bool points = !m_selection.empty() &&
                        std::all_of(m_selection.begin(), m_selection.end(), [](const CBranch* b) { return IsPoint(b); });
    ShowOnlineRows(points);
    // A page of several branches that was never loaded leaves every placement alone.
    if (m_multiple) {
        for (TreeSensorRec& w : m_work) {
            w.Clear();
            w.SensorId = kSensorIdIgnore;
        }
    }
    Reload();
}

// m_onlineRowsSet lets the first call through even when it asks for false, which m_onlineRows
// already holds. Without it that call would return before the channel choices are built.
void TreeSensorsModel::ShowOnlineRows(bool shown)
{
    if (shown == m_onlineRows && m_onlineRowsSet)
        return;
    m_onlineRowsSet = true;
    m_onlineRows = shown;
    onlineUnit.clear();
    onlineChannel.clear();
    onlineUnitChoices.clear();
    onlineChannelChoices.clear();
    if (!shown || m_selection.empty()) {
        m_onlineRows = false;
        BuildChannelChoices();
        return;
    }
    OnlineUnitList* list = m_db ? m_db->GetOnlineUnits() : nullptr;
    onlineUnitChoices << g_strCommon.None;
    const QString guid = m_selection.front()->GetOnlineInstrumentGuid();
    const bool same = std::all_of(m_selection.begin(), m_selection.end(),
                                  [&](const CBranch* b) { return b->GetOnlineInstrumentGuid() == guid; });
    // A guid without a known name, or a missing unit list, shows as none. If the branches differ,
    // an extra entry says so and is selected; GetOnlineInstrument then returns false.
    if (same) {
        QString name;
        onlineUnit = list && list->GetNameByGuid(guid, name) ? name : g_strCommon.None;
    } else {
        onlineUnitChoices << g_strCellDlg.VariousVal;
        onlineUnit = g_strCellDlg.VariousVal;
    }
    if (list) {
        std::vector<IOnlineUnit*> all;
        list->GetUnits(all);
        for (const IOnlineUnit* unit : all)
            onlineUnitChoices << unit->GetName();
    }
    // Any flag other than 1 counts as off, so branches with 0 and 2 agree.
    const int firstFlag = m_selection.front()->GetEnableInOnline() == 1 ? 1 : 0;
    const bool sameFlag = std::all_of(m_selection.begin(), m_selection.end(), [&](const CBranch* b) {
        return (b->GetEnableInOnline() == 1 ? 1 : 0) == firstFlag;
    });
    if (sameFlag) {
        onlineChannel = firstFlag ? g_strCommon.On : g_strCommon.Off;
        onlineChannelChoices = {g_strCommon.On, g_strCommon.Off};
    } else {
        onlineChannel = g_strCellDlg.VariousVal;
        onlineChannelChoices = {g_strCellDlg.VariousVal, g_strCommon.On, g_strCommon.Off};
    }
    BuildChannelChoices();
}

// The third column of group 3 is placement 4 + 2 = 6.
int TreeSensorsModel::PositionOf(int column) const { return kFirstPosition[m_group] + column; }

// These numbers are suggestions: the channel box is editable and ParseChannel takes any whole
// number above 0. The list has 4 entries when the online unit is none, otherwise 16.
void TreeSensorsModel::BuildChannelChoices()
{
    channelChoices.clear();
    const int count = onlineUnit != g_strCommon.None ? 16 : 4;
    for (int i = 1; i <= count; ++i)
        channelChoices << QString::number(i);
}

// The fixed texts are compared first, so they win over a library sensor of the same name. Among
// library sensors with equal names the first in the cache is taken, and an unknown text gives 0,
// the id for no sensor of its own.
int TreeSensorsModel::IdOfChoice(const QString& text) const
{
    const strTreeSensorsDlg& t = g_strTreeSensorsDlg;
    if (text == t.SensorIgnore)
        return kSensorIdIgnore;
    if (text == t.SensorUser)
        return kSensorIdUser;
    if (text == t.SensorNone || text == t.Inherited)
        return 0;
    if (m_db) {
        for (const SensorRec& sensor : m_db->SensorCache) {
            if (sensor.Name == text)
                return sensor.ID;
        }
    }
    return 0;
}

QString TreeSensorsModel::ChoiceOfId(int id) const
{
    const strTreeSensorsDlg& t = g_strTreeSensorsDlg;
    if (id == kSensorIdIgnore)
        return t.SensorIgnore;
    if (id == kSensorIdUser)
        return t.SensorUser;
    // An id the library does not know falls through to the inherited or none text.
    if (id > 0 && m_db) {
        if (const SensorRec* sensor = m_db->FindSensor(id))
            return sensor->Name;
    }
    return m_inherit ? t.Inherited : t.SensorNone;
}

// Reads the record, not the text, so a newly picked sensor counts once OnSensor has put it into
// m_work.
bool TreeSensorsModel::InputAllowed() const
{
    const int id = m_work[0].SensorId;
    return id != 0 && id != kSensorIdIgnore;
}

QString TreeSensorsModel::InheritedFromText() const
{
    if (m_texts[0].sensor != g_strTreeSensorsDlg.Inherited || !m_inheritedOwner[0])
        return QString();
    return g_strTreeSensorsDlg.InheritedFrom + m_inheritedOwner[0]->GetPath(true);
}

QString TreeSensorsModel::OffsetRowName() const
{
    // The type is shared by the group, so the first column's text gives the output unit for the
    // whole row.
    const UnitDesc out = SensorRec::OutputUnit(m_texts[0].type == g_strTreeSensorsDlg.Type_Current ? 1 : 0);
    return FormatPrintf(g_strTreeSensorsDlg.OffsetFmt, {GetUnitText(out)});
}

QString TreeSensorsModel::SensitivityRowName() const
{
    const UnitDesc out = SensorRec::OutputUnit(m_texts[0].type == g_strTreeSensorsDlg.Type_Current ? 1 : 0);
    // Stands in for the measured unit while the group has no sensor of its own or no unit text.
    QString in = QStringLiteral("-");
    if (InputAllowed() && !m_texts[0].unit.isEmpty())
        in = m_texts[0].unit;
    return FormatPrintf(g_strTreeSensorsDlg.SensitivityFmt, {GetUnitText(out), in});
}

// A null record leaves that column's working copy as it was. Owners and inherited records are
// reset for all three columns first, so nothing from an earlier load survives.
void TreeSensorsModel::LoadPlacements(const TreeSensorRec* first, const TreeSensorRec* second,
                                      const TreeSensorRec* third)
{
    const TreeSensorRec* given[3] = {first, second, third};
    for (int c = 0; c < 3; ++c) {
        if (given[c])
            m_work[size_t(c)].Assign(*given[c]);
        m_inheritedOwner[size_t(c)] = nullptr;
        m_inherited[size_t(c)].Clear();
    }
    CBranch* edited = m_selection.empty() ? nullptr : m_selection.front();
    CBranch* parent = edited ? ParentBranch(edited) : nullptr;
    if (parent && m_selection.size() == 1) {
        for (int c = 0; c < Columns(); ++c) {
            CBranch* owner = nullptr;
            // The search starts at the parent, so a branch does not inherit from itself. Each
            // column asks for its own placement, 4, 5 and 6 in group 3, and a null owner marks the
            // inherited record as not usable.
            if (parent->FindInheritedSensor(PositionOf(c), owner, m_inherited[size_t(c)]) && owner)
                m_inheritedOwner[size_t(c)] = owner;
        }
    }
    Reload();
}

void TreeSensorsModel::Reload()
{
    const strTreeSensorsDlg& t = g_strTreeSensorsDlg;
    const int groupId = m_work[0].SensorId;
    CBranch* edited = m_selection.empty() ? nullptr : m_selection.front();
    for (int c = 0; c < Columns(); ++c) {
        const TreeSensorRec* source = &m_work[size_t(c)];
        int id = source->SensorId;
        // A group without its own sensor shows the inherited record, and id 0 makes the sensor
        // text read as inherited. With several branches no owner is set, so an ignored group keeps
        // its ignore text.
        if ((groupId == 0 || groupId == kSensorIdIgnore) && m_inheritedOwner[size_t(c)] &&
            m_inheritedOwner[size_t(c)] != edited) {
            source = &m_inherited[size_t(c)];
            id = 0;
        }
        Texts& x = m_texts[size_t(c)];
        x.sensor = ChoiceOfId(id);
        x.type = source->Sensor.Type == 1 ? t.Type_Current : t.Type_Voltage;
        // Channels are stored from 0 and shown from 1.
        x.channel = QString::asprintf("%d", source->Channel + 1);
        x.sensitivity = FormatNumber(source->Sensor.K, 10);
        x.offset = NumberOrNone(source->Sensor.Q);
        x.angle = NumberOrNone(source->Angle);
        x.icp = source->Sensor.Powering == 1 ? t.ICPOn : t.ICPOff;
        x.unit = GetUnitText(source->Sensor.Unit);
        x.direction = source->Pos.isEmpty() ? directionChoices.front() : source->Pos;
    }
}

void TreeSensorsModel::Refuse(const QString& text, const QString& property) const
{
    if (m_message)
        m_message(FormatPrintf(g_strTreeSensorsDlg.InvalidValue_Fmt, {text, property}));
}

// Typing "5" stores channel 4 and rewrites the text in normal form. "0" is refused, and the text
// returns to the last accepted channel. The other Parse methods follow the same pattern of
// accepting and restoring.
bool TreeSensorsModel::ParseChannel(int c, bool report)
{
    Texts& x = m_texts[size_t(c)];
    int value = 0;
    if (TryParseFieldInt(x.channel, value) && value > 0) {
        m_work[size_t(c)].Channel = value - 1;
        x.channel = FormatInteger(value);
        return true;
    }
    if (report)
        Refuse(x.channel, g_strTreeSensorsDlg.Channel);
    x.channel = QString::asprintf("%d", m_work[size_t(c)].Channel + 1);
    return false;
}

bool TreeSensorsModel::ParseSensitivity(int c, bool report)
{
    Texts& x = m_texts[size_t(c)];
    // A sensor gives a signal that grows with what it measures: a sensitivity
    // above 0, one that the analyser's float still holds.
    double value = 0;
    if (ReadSensorNumber(x.sensitivity, value) && value > 0) {
        m_work[size_t(c)].Sensor.K = value;
        x.sensitivity = FormatNumber(value, 10);
        return true;
    }
    if (report)
        Refuse(x.sensitivity, SensitivityRowName());
    x.sensitivity = FormatNumber(m_work[size_t(c)].Sensor.K, 10);
    return false;
}

bool TreeSensorsModel::ParseOffset(int c, bool report)
{
    Texts& x = m_texts[size_t(c)];
    // Starts as no value and stays so when the text is the none choice, because the number is then
    // not read at all. This keeps none distinct from an offset of 0.
    double value = kNone;
    if (x.offset == g_strTreeSensorsDlg.Undefined || ReadSensorNumber(x.offset, value)) {
        m_work[size_t(c)].Sensor.Q = value;
        x.offset = NumberOrNone(value);
        return true;
    }
    if (report)
        Refuse(x.offset, OffsetRowName());
    x.offset = NumberOrNone(m_work[size_t(c)].Sensor.Q);
    return false;
}

bool TreeSensorsModel::ParseAngle(int c, bool report)
{
    Texts& x = m_texts[size_t(c)];
    double value = kNone;
    // No range is checked, so 270 is kept as 270 and not turned into -90.
    if (x.angle == g_strTreeSensorsDlg.Undefined || ReadSensorNumber(x.angle, value)) {
        m_work[size_t(c)].Angle = value;
        x.angle = NumberOrNone(m_work[size_t(c)].Angle);
        return true;
    }
    if (report)
        Refuse(x.angle, g_strTreeSensorsDlg.Angle);
    x.angle = NumberOrNone(m_work[size_t(c)].Angle);
    return false;
}

// Updates m_work as well as the given records; a null pointer just skips the copy for that column.
// A refused value does not stop the others, and the result is 1 in every case.
int TreeSensorsModel::StorePlacements(TreeSensorRec* first, TreeSensorRec* second, TreeSensorRec* third)
{
    const strTreeSensorsDlg& t = g_strTreeSensorsDlg;
    TreeSensorRec* out[3] = {first, second, third};
    for (int c = 0; c < Columns(); ++c) {
        TreeSensorRec& w = m_work[size_t(c)];
        Texts& x = m_texts[size_t(c)];
        const int id = IdOfChoice(m_texts[0].sensor);
        // Only the id changes here. The texts may be showing inherited values, which must not be
        // parsed into the branch's own record, and the old values stay available for a later
        // choice of sensor.
        if (id == 0 || id == kSensorIdIgnore) {
            w.SensorId = id;
        } else {
            // A library id already in the record stays; OnSensor is what replaces it. Looking it
            // up again by name could switch to another sensor of the same name.
            if (id == kSensorIdUser)
                w.SensorId = kSensorIdUser;
            else if (w.SensorId <= 0 || w.SensorId == kSensorIdIgnore)
                w.SensorId = id;
            UnitDesc unit;
            // A unit text that matches no known symbol is kept as a user unit, converted to the
            // ANSI code page.
            if (!FindUnitDescBySymbol(x.unit, unit))
                unit.SetUserUnit(platform::WideToMultiByte(x.unit, platform::CP_ACP), 0);
            w.Sensor.Unit = unit;
            w.Sensor.Type = x.type == t.Type_Current ? 1 : 0;
            ParseSensitivity(c, true);
            ParseOffset(c, true);
            ParseChannel(c, true);
            w.Sensor.Powering = x.icp == t.ICPOn ? 1 : 0;
            ParseAngle(c, true);
            // "< None >" is the no-direction choice, not a direction text.
            w.Pos = x.direction == t.Undefined ? QString() : x.direction;
        }
        if (out[c])
            out[c]->Assign(w);
    }
    return 1;
}

// Stores before the sensor text changes, so typed values are parsed under the old choice. A
// library sensor then replaces the whole Sensor part, while channel, angle and direction belong to
// the placement and stay. Choosing the user sensor keeps the current values as a starting point.
void TreeSensorsModel::OnSensor(const QString& text)
{
    std::array<TreeSensorRec, 3> temp;
    StorePlacements(&temp[0], &temp[1], &temp[2]);
    const int id = IdOfChoice(text);
    const SensorRec* library = id > 0 && m_db ? m_db->FindSensor(id) : nullptr;
    for (int c = 0; c < Columns(); ++c) {
        temp[size_t(c)].SensorId = id;
        if (library)
            temp[size_t(c)].Sensor = *library;
    }
    m_work = temp;
    m_texts[0].sensor = ChoiceOfId(id);
    Reload();
}

// The new text is set first so that StorePlacements parses it into the first record. The other
// columns still hold their old type text, so the result is copied over to them before Reload.
void TreeSensorsModel::OnType(const QString& text)
{
    m_texts[0].type = text;
    std::array<TreeSensorRec, 3> temp;
    StorePlacements(&temp[0], &temp[1], &temp[2]);
    for (int c = 1; c < Columns(); ++c)
        temp[size_t(c)].Sensor.Type = temp[0].Sensor.Type;
    m_work = temp;
    Reload();
}

// Works like OnType: the first column is parsed, then its setting is copied to the rest of the
// group.
void TreeSensorsModel::OnIcp(const QString& text)
{
    m_texts[0].icp = text;
    std::array<TreeSensorRec, 3> temp;
    StorePlacements(&temp[0], &temp[1], &temp[2]);
    for (int c = 1; c < Columns(); ++c)
        temp[size_t(c)].Sensor.Powering = temp[0].Sensor.Powering;
    m_work = temp;
    Reload();
}

void TreeSensorsModel::OnUnit(const QString& text)
{
    m_texts[0].unit = text;
    std::array<TreeSensorRec, 3> temp;
    StorePlacements(&temp[0], &temp[1], &temp[2]);
    // Copies the finished unit, so a user unit is the same in all columns of the group.
    for (int c = 1; c < Columns(); ++c)
        temp[size_t(c)].Sensor.Unit = temp[0].Sensor.Unit;
    m_work = temp;
    Reload();
}

// The caller sets onlineUnit and onlineChannel beforehand, as BuildChannelChoices reads the unit.
// Going from none to a unit extends the list from 4 to 16 entries.
void TreeSensorsModel::OnOnline()
{
    std::array<TreeSensorRec, 3> temp;
    StorePlacements(&temp[0], &temp[1], &temp[2]);
    m_work = temp;
    Reload();
    BuildChannelChoices();
}

// On false the text has already been set back to the last accepted value, so a redraw shows that
// one.
bool TreeSensorsModel::OnChannel(int column, const QString& text)
{
    m_texts[size_t(column)].channel = text;
    return ParseChannel(column, true);
}

bool TreeSensorsModel::OnSensitivity(int column, const QString& text)
{
    m_texts[size_t(column)].sensitivity = text;
    return ParseSensitivity(column, true);
}

bool TreeSensorsModel::OnOffset(int column, const QString& text)
{
    m_texts[size_t(column)].offset = text;
    return ParseOffset(column, true);
}

// True with an empty guid means that none was chosen. False means there is no single answer, as
// when the branches differ or no unit list exists.
bool TreeSensorsModel::GetOnlineInstrument(QString& guid) const
{
    guid.clear();
    OnlineUnitList* list = m_db ? m_db->GetOnlineUnits() : nullptr;
    if (!list || onlineUnit == g_strCellDlg.VariousVal)
        return false;
    if (onlineUnit == g_strCommon.None)
        return true;
    return list->GetGuidByName(onlineUnit, guid);
}

// Returns false and leaves flag untouched unless the text is exactly on or off, as when the
// branches differ.
bool TreeSensorsModel::GetEnableInOnline(int& flag) const
{
    if (onlineChannel == g_strCommon.On) {
        flag = 1;
        return true;
    }
    if (onlineChannel == g_strCommon.Off) {
        flag = 0;
        return true;
    }
    return false;
}
