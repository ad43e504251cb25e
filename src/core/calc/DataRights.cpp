/*
 * Asks a replaceable check for the data write right and reports a refusal through a replaceable
 * warning; both are function-local statics, initialised on first use whatever the start-up order.
 */
#include "calc/DataRights.h"

#include "settings/StrCommon.h"
#include "settings/UserAccounts.h"

namespace {

RightWarningFunction& Warning()
{
    static RightWarningFunction show;
    return show;
}

WriteRightCheck& Check()
{
    static WriteRightCheck check = &HasWriteRight;
    return check;
}

} // namespace

void SetRightWarningFunction(RightWarningFunction show) { Warning() = std::move(show); }

void SetWriteRightCheck(WriteRightCheck check) { Check() = check ? check : &HasWriteRight; }

bool CheckDataWriteRight()
{
    if (Check()(RIGHT_DATA))
        return true;
    // Calling an empty std::function throws, so without an installed warning the refusal stays
    // silent.
    if (Warning())
        Warning()(g_strCommon.msgNoPremision, g_strCommon.Warning);
    return false;
}

bool HasDataWriteRight() { return Check()(RIGHT_DATA); }
