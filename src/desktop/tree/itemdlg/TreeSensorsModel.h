#pragma once

#include "model/SensorRec.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class CBranch;
class I_Db;

// One sensor placements page without its property list: the choice lists,
// the texts of its one to three columns, inheritance, the change handlers and
// the parse back into placements. group 1, 2, 3 holds placements 1; 2, 3; 4-6.
class TreeSensorsModel
{
public:
    // Refusals of typed values ("Not a valid value ..."); caption "Error".
    using MessageFn = std::function<void(const QString& text)>;

    TreeSensorsModel(I_Db* db, std::vector<CBranch*> selection, int group, MessageFn message = {});

    int Group() const { return m_group; }
    int Columns() const { return m_group; }
    bool Multiple() const { return m_multiple; }
    bool Inherit() const { return m_inherit; }
    bool OnlineRowsShown() const { return m_onlineRows; }
    // The online-unit and online-channel rows belong to measuring points. The
    // page starts from the kind the branches have; the dialog tells it the kind
    // being edited (a new branch becomes a point before it is saved). Showing
    // them again fills their texts from the branches; a call that changes
    // nothing keeps what was chosen.
    void ShowOnlineRows(bool shown);
    // The first placement number of column c.
    int PositionOf(int column) const;

    struct Texts
    {
        QString sensor, type, channel, sensitivity, offset, unit, icp, angle, direction;
    };
    Texts& Column(int c) { return m_texts[size_t(c)]; }
    const Texts& Column(int c) const { return m_texts[size_t(c)]; }
    const TreeSensorRec& Working(int c) const { return m_work[size_t(c)]; }
    QString onlineUnit;
    QString onlineChannel;
    // "Inherited from: <path>" while the first column shows "< Inherited >".
    QString InheritedFromText() const;
    // The inherited placement's text of a row for a column without own values.
    bool HasInherited(int c) const { return m_inheritedOwner[size_t(c)] != nullptr; }
    // Whether the group's values may be typed (its sensor is neither none nor ignore).
    bool InputAllowed() const;

    QStringList sensorChoices, typeChoices, unitChoices, icpChoices, offsetChoices, angleChoices, directionChoices,
        onlineUnitChoices, onlineChannelChoices, channelChoices;

    // The row names that depend on the first column.
    QString SensitivityRowName() const;
    QString OffsetRowName() const;

    void LoadPlacements(const TreeSensorRec* first, const TreeSensorRec* second, const TreeSensorRec* third);
    // Parses the texts back; refusals are reported and keep the old value. Each
    // number is one number alone in the user's format that the analyser's
    // float holds: a channel above 0, a sensitivity above 0, an offset and an
    // angle of any sign ("< None >" for none).
    int StorePlacements(TreeSensorRec* first, TreeSensorRec* second, TreeSensorRec* third);

    // The sensor id a choice text stands for.
    int IdOfChoice(const QString& text) const;
    QString ChoiceOfId(int id) const;

    void OnSensor(const QString& text);
    void OnType(const QString& text);
    void OnIcp(const QString& text);
    void OnUnit(const QString& text);
    void OnOnline();
    bool OnChannel(int column, const QString& text);
    bool OnSensitivity(int column, const QString& text);
    bool OnOffset(int column, const QString& text);

    bool GetOnlineInstrument(QString& guid) const;
    bool GetEnableInOnline(int& flag) const;

private:
    void BuildChannelChoices();
    void Reload();
    void Refuse(const QString& text, const QString& property) const;
    bool ParseChannel(int c, bool report);
    bool ParseSensitivity(int c, bool report);
    bool ParseOffset(int c, bool report);
    bool ParseAngle(int c, bool report);

    I_Db* m_db;
    std::vector<CBranch*> m_selection;
    int m_group;
    MessageFn m_message;
    bool m_multiple = false;
    bool m_inherit = false;
    bool m_onlineRows = false;
    bool m_onlineRowsSet = false;
    std::array<TreeSensorRec, 3> m_work;
    std::array<TreeSensorRec, 3> m_inherited;
    std::array<CBranch*, 3> m_inheritedOwner{};
    std::array<Texts, 3> m_texts;
};
