#pragma once

#include "instruments/Instrument.h"

class CDataCell;
class I_InfoWnd;
class QObject;

// What the plant tree asks of the analyser's route tree window when its
// "ZR8Tree" drag is dropped: the store of its items under a branch (the base)
// and the store of the selected measurement into one data cell. The drag
// names the window by a handle of this type. User-interface thread.
class IZR8RouteDropSource : public CStoreableContent
{
public:
    // Exactly one route item is selected and the cell takes its measurement.
    virtual bool CanDropOnCell(QObject* plantTree, CDataCell* cell) = 0;
    // The values of the selected measurement into cell, progress from..to.
    virtual bool DropOnCell(CDataCell* cell, I_InfoWnd* progress, double fromPercent, double toPercent) = 0;
};
