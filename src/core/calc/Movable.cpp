/*
 * Default behaviour of a grabbable object: hot, selected and drag-part state live here, while hit
 * tests answer 0 and drags do nothing until a derived class supplies the geometry.
 */
#include "calc/Movable.h"

#include "common/NumericHelpers.h"

IMovable::~IMovable() = default;

int IMovable::GetKind() { return kKindNone; }

void IMovable::SetHot(int hot) { m_hot = hot; }

int IMovable::IsHot() { return m_hot; }

void IMovable::Select() { m_selected = 1; }

void IMovable::Commit(IGraph*)
{
    m_selected = 0;
    m_dragPart = 0;
}

// The flag is ignored; like Commit, this drops selection and grabbed part together, so GetDragPart
// answers 0 afterwards.
void IMovable::Deselect(int)
{
    m_selected = 0;
    m_dragPart = 0;
}

int IMovable::GetDragPart() { return m_dragPart; }

void IMovable::Press(const ITransform*, const ITransform*, const QRect&, const QPoint&) { m_dragPart = 0; }

int IMovable::IsSelected() { return m_selected; }

void IMovable::Drag(const ITransform*, const ITransform*, const QRect&, const QPoint&) {}

int IMovable::HitTest(const ITransform*, const ITransform*, const QRect&, const QPoint&) { return 0; }

int IMovable::GetPointerMode(const ITransform*, const ITransform*, const QRect&, const QPoint&)
{
    return IsLeftButtonDown() ? kPointerClosedHand : kPointerOpenHand;
}
