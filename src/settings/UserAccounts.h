#pragma once

#include <QString>

// One right category of the account store, or one right an account holds.
// A check looks only at the id; a granted right uses all three fields.
// Levels: 2 read only, 3 write only, 4 read and write, anything else no access.
struct RightRequest
{
    QString name;
    int level = 0;
    int id = 0;
};

// The six right categories, each with level 0.
extern const RightRequest RIGHT_ACCNT;  // 1: user accounts
extern const RightRequest RIGHT_DTBASE; // 2: databases
extern const RightRequest RIGHT_DATA;   // 3: measured data and cell settings
extern const RightRequest RIGHT_TREE;   // 4: plant tree
extern const RightRequest RIGHT_ROUTE;  // 5: routes and instruments
extern const RightRequest RIGHT_ONLINE; // 6: online monitoring

// Whether the current user may read or change data of the request's category.
// Callers that get false show the "Common" text msgNoPremision with the caption
// Warning and stop. User-interface thread only.
bool HasReadRight(RightRequest request);
bool HasWriteRight(RightRequest request);
