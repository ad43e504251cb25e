/*
 * Keeps one function pointer, so a later SetDbWindowMaker replaces the earlier maker.
 */
#include "app/DbWindow.h"

namespace {
DbWindowMaker g_maker = nullptr;
}

void SetDbWindowMaker(DbWindowMaker maker)
{
    g_maker = maker;
}

IDbWindow* MakeDbWindow(I_Db* db)
{
    return g_maker ? g_maker(db) : nullptr;
}
