#pragma once

#include <functional>

class CInstrumentProject;
class QObject;

// The content pane of a collector project is a widget; the projects create it
// through the factory the program registers. Without one a project has no
// pane. User-interface thread.
using K8100ContentWndFactory = std::function<QObject*(CInstrumentProject* project, QObject* parent)>;
void RegisterK8100ContentWnd(K8100ContentWndFactory factory);
// The registered factory's pane for project as a child of parent, or null.
QObject* CreateK8100ContentWnd(CInstrumentProject* project, QObject* parent);
