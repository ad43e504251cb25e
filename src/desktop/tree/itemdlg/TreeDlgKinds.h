#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <vector>

class CBranch;

// The general part of the tree item properties dialog without its window: the
// kind of the edited branches (folder, machine, 1D/2D/3D point, or mixed), the
// states of the Machine, Running and Meas. Point boxes and the point radios, the
// icon chosen and the icons remembered per kind, and the tabs the kind shows.
class TreeDlgKinds
{
public:
    enum Check { Unchecked = 0, Checked = 1, Indeterminate = 2 };
    static constexpr int kKindFolder = 1;
    static constexpr int kKindMachine = 2;
    static constexpr int kKindPoint1D = 3;
    static constexpr int kKindPoint3D = 5;
    static constexpr int kKindMixed = 6;

    struct Box
    {
        Check check = Unchecked;
        bool enabled = false;
    };

    // The default icon of a kind (machine, 1D, 2D, 3D): an image id, -1 when none.
    using DefaultIcon = std::function<int(int kind)>;

    TreeDlgKinds(std::vector<CBranch*> selection, DefaultIcon defaultIcon);

    // The start state of every control from the selection.
    void Init();

    // Whether every selected branch may become a machine (measuring point): none
    // lies below another selected one, and none that is not one already has one
    // above or below it. A conflict gives false and, when asked, the full path of
    // the conflicting branch (nothing for a nested selection).
    bool CanBeMachine(QString* path = nullptr) const;
    bool CanBeMeasPoint(QString* path = nullptr) const;

    // The clicks. A refused Machine or Meas. Point click gives false and the
    // message to show; the state stays as it was. A refused radio stays silent.
    bool OnMachine(QString& message);
    bool OnMeasPoint(QString& message);
    void OnPoint(int kind);
    void OnRunning();

    int Kind() const { return m_kind; }
    // Whether the branches are edited as measuring points: a point kind, or a
    // mixed selection whose branches all are points already.
    bool EditsMeasPoints() const;
    int IconId() const { return m_icon; }
    void SetIconId(int id) { m_icon = id; }
    const Box& Machine() const { return m_machine; }
    const Box& Running() const { return m_running; }
    const Box& MeasPoint() const { return m_point; }
    // 1D, 2D, 3D.
    const Box& Radio(int index) const { return m_radio[size_t(index)]; }
    bool IconsDiffered() const { return m_iconsDiffered; }
    bool Single() const { return m_selection.size() == 1; }

    // Tab captions in order for the present kind.
    QStringList Tabs() const;

private:
    bool CanBeKind(bool machine, QString* path) const;
    void SetMachineState(bool on);
    void SetPointState(bool on);
    void SelectPointKind();
    int CheckedRadioKind() const;
    int& Remembered(int kind);
    int RememberedIcon(int kind) const;

    std::vector<CBranch*> m_selection;
    DefaultIcon m_defaultIcon;
    int m_kind = kKindFolder;
    int m_icon = -1;
    bool m_iconsDiffered = false;
    // folder, machine, 1D, 2D, 3D
    std::array<int, 5> m_remembered{-1, -1, -1, -1, -1};
    Box m_machine, m_running, m_point;
    std::array<Box, 3> m_radio;
};
