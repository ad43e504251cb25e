#pragma once

#include <QString>

class CDataCell;
class QWidget;

// The dialog that edits the limit pack of one band of a spectrum cell lives in
// the data-cell dialog's library, above the graph windows that open it. The
// program registers it once at start-up (RegisterDynLimitPackDialog).
// Returns true when the pack was written and the cell saved.
using DynLimitPackOpener = bool (*)(QWidget* parent, CDataCell* cell, const QString& bandGuid);
// Null removes it.
void SetDynLimitPackOpener(DynLimitPackOpener opener);
// False, nothing opened, while none is registered or cell is null.
bool OpenDynLimitPack(QWidget* parent, CDataCell* cell, const QString& bandGuid);
