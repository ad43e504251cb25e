#pragma once

#include "calc/ProviderLine.h"
#include "lines/CanvasLines.h"

// The orbit line on the polar canvas; also the provider the canvas names when
// it asks the window for the orbit's labels.
class COrbitCanvasFace : public CPolarCanvasLine, public IDataProvider
{
public:
    explicit COrbitCanvasFace(IProviderOrbit* orbit) : CPolarCanvasLine(orbit), m_orbit(orbit) {}
    IProviderOrbit* Orbit() const { return m_orbit; }

private:
    IProviderOrbit* m_orbit;
};
