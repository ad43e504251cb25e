#pragma once

#include "settings/StrManager.h"

#include <QString>

// Section "Route": the texts of the routes pane of a database window.
class strRoute : public CStrSection
{
public:
    strRoute();
    ~strRoute() override;

    QString Route;                   // %s: a route's name
    QString Routes;
    QString RouteList;               // the pane's header
    QString RouteNameExists;
    QString ConfirmDeleteRoutes;
    QString ConfirmDeleteItems;
    QString NoDataCells;
    QString AddItemQuestion;         // %s: the route's name
    QString AddSelectionQuestion;    // %s: the item, %s: the route
    QString DataCellsAlreadyInRoute; // %d: the number of cells
};

extern strRoute g_strRoute;
