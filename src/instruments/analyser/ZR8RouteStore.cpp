/*
 * Answers a route's store request with false, changing no state.
 */
#include "instruments/analyser/ZR8InstrumentRoute.h"

bool CZR8InstrumentRoute::StoreToDatabase(I_InfoWnd*, double, double)
{
    return false;
}
