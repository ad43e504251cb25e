#include "settings/UserAccounts.h"

const RightRequest RIGHT_ACCNT{QStringLiteral("ACCNT"), 0, 1};
const RightRequest RIGHT_DTBASE{QStringLiteral("DTBASE"), 0, 2};
const RightRequest RIGHT_DATA{QStringLiteral("DATA"), 0, 3};
const RightRequest RIGHT_TREE{QStringLiteral("TREE"), 0, 4};
const RightRequest RIGHT_ROUTE{QStringLiteral("ROUTE"), 0, 5};
const RightRequest RIGHT_ONLINE{QStringLiteral("ONLINE"), 0, 6};

// Until the account store exists every right is granted, as with accounts switched off.
bool HasReadRight(RightRequest) { return true; }
bool HasWriteRight(RightRequest) { return true; }
