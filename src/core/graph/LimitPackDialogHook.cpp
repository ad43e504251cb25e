/*
 * Forwards dialog requests through one registered function pointer, so the caller needs no link to
 * the dialog.
 */
#include "graph/LimitPackDialogHook.h"

namespace {

DynLimitPackOpener g_opener = nullptr;

} // namespace

void SetDynLimitPackOpener(DynLimitPackOpener opener)
{
    g_opener = opener;
}

bool OpenDynLimitPack(QWidget* parent, CDataCell* cell, const QString& bandGuid)
{
    return g_opener && cell && g_opener(parent, cell, bandGuid);
}
