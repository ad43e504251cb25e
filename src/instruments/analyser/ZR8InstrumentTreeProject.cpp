/*
 * Holds the behaviour shared by the route and the plain project kinds as a template over their
 * base class. It owns the root of the item tree, starts each project at status 1 and gives the
 * derived classes their instrument with its concrete type. HasData follows HasDataFlag, which
 * ReadFolder sets to 0.
 */
#include "instruments/analyser/ZR8InstrumentTreeProject.h"

#include "instruments/analyser/ZR8ProInstrument.h"
#include "instruments/analyser/ZR8RouteItem.h"

template <class Base>
CZR8InstrumentTreeProject<Base>::CZR8InstrumentTreeProject(CZR8ProInstrument* instrument, const QString& name)
    : Base(instrument, name)
{
    // Status 1 is the one that CZR8ProInstrument::RemoveProjects spares when it is told to keep
    // created projects.
    Base::SetStatus(1);
}

template <class Base>
CZR8InstrumentTreeProject<Base>::~CZR8InstrumentTreeProject() = default;

template <class Base>
QString CZR8InstrumentTreeProject<Base>::GetDateText() const
{
    return {};
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::CreateContentWindow(QObject* parent)
{
    return Base::CreateContentWindow(parent);
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::HasData()
{
    return HasDataFlag == 1;
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::ReadFolder()
{
    HasDataFlag = 0;
    Base::SetStatus(3);
    return false;
}

template <class Base>
void CZR8InstrumentTreeProject<Base>::ClearItemTree()
{
    m_root.reset();
}

template <class Base>
bool CZR8InstrumentTreeProject<Base>::ReadScript()
{
    return false;
}

template <class Base>
CZR8ProInstrument* CZR8InstrumentTreeProject<Base>::GetZR8Instrument() const
{
    // The cast is unchecked; it holds because the constructor accepts only a CZR8ProInstrument.
    return static_cast<CZR8ProInstrument*>(Base::GetInstrument());
}

template <class Base>
void CZR8InstrumentTreeProject<Base>::SetRootItem(CZR8RouteItem* root)
{
    // Takes ownership of root and deletes the previous tree, so pointers into the old one must be
    // dropped first.
    m_root.reset(root);
}

bool IsTextInList(const QStringList& list, const QString& text)
{
    // The comparison is exact, including upper and lower case.
    for (const QString& entry : list)
        if (entry == text)
            return true;
    return false;
}

// The member bodies live in this source file, so a further base class needs its own instantiation
// here or linking fails.
template class CZR8InstrumentTreeProject<CInstrumentRoute>;
template class CZR8InstrumentTreeProject<CInstrumentProject>;
