#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "RouteName": the texts of naming a stored route and of its limits.
class strRouteName : public CStrSection
{
public:
    strRouteName();
    ~strRouteName() override;

    QString NewRouteCreation;
    QString NewRouteName;
    QString RouteName;
    QString RenameRoute;
    // %d: the most cells a stored route holds.
    QString RouteFullFmt;
};

extern strRouteName g_strRouteName;
