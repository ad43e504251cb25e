#pragma once

#include "instruments/Instrument.h"

class CDataCell;
class QObject;

// What the plant tree asks of the route collector's content list when its
// "K8100Tree" drag is dropped: the store of its items under a branch (the
// base) and the store of the one dragged measurement into a data cell. The
// drag names the list by a handle of this type. User-interface thread.
class IK8100ContentDropSource : public CStoreableContent
{
public:
    // Exactly one collector measurement is dragged and it fits the cell.
    virtual bool CanDropOnCell(CDataCell* cell) = 0;
    virtual bool DropOnCell(QObject* plantTree, CDataCell* cell) = 0;
};
