#pragma once

#include "app/ArrangeGeometry.h"

#include <QByteArray>
#include <QMdiSubWindow>

// Base of every child window of the main frame. Each answers its kind
// (MdiKindPlain, MdiKindDatabase, MdiKindInstrument) and keeps one stored
// placement, empty until the frame stores one.
class CChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    explicit CChildFrame(QWidget* parent = nullptr);

    virtual int GetWindowKind() const { return MdiKindPlain; }

    void StorePlacement();
    bool HasStoredPlacement() const { return m_placementStored; }
    // Puts the stored placement back; false when none was stored.
    bool RestorePlacement();

private:
    QRect m_placement;
    bool m_placementMaximized = false;
    bool m_placementStored = false;
};
