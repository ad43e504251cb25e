#pragma once

#include "app/ArrangeGeometry.h"

#include <QByteArray>
#include <QMdiSubWindow>

// Base of every child window of the main frame: the database windows and the
// instrument windows. Each answers its kind (MdiKindPlain, MdiKindDatabase,
// MdiKindInstrument) and keeps one stored placement, empty until the frame
// stores one. It can be made by its class name ("CMyChildFrame") through its
// meta-object.
class CMyChildFrame : public QMdiSubWindow
{
    Q_OBJECT
public:
    Q_INVOKABLE explicit CMyChildFrame(QWidget* parent = nullptr);

    virtual int GetWindowKind() const { return MdiKindPlain; }
    // Stores the window's selection where it belongs (the instrument windows:
    // into the plant tree); nothing here.
    virtual void StoreSelected() {}

    void StorePlacement();
    bool HasStoredPlacement() const { return m_placementStored; }
    // Puts the stored placement back; false when none was stored.
    bool RestorePlacement();

private:
    QRect m_placement;
    bool m_placementMaximized = false;
    bool m_placementStored = false;
};
