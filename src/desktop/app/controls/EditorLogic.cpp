/*
 * Decides when an in-place edit ends and what it delivers, separate from the widgets that report
 * keys, focus and destruction. The two Floating classes hand their text to an ICallBack sink,
 * while CellEditLogic writes into a bound string and tells its cell. Their state flags are set and
 * never cleared, so an object serves a single edit.
 */
#include "app/controls/EditorLogic.h"

#include "common/NumberText.h"

#include <Qt>

namespace {

bool IsEnterOrEscape(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape;
}

} // namespace

bool FloatingEditBoxLogic::GivesFocusAway(int key)
{
    return IsEnterOrEscape(key);
}

bool FloatingEditBoxLogic::FocusLost(const QString& text)
{
    if (m_closed)
        return false;
    // Set before the sink is called, so a focus loss caused by the sink does not deliver again.
    m_closed = true;
    if (m_sink)
        m_sink->OnEditorText(text);
    return true;
}

void FloatingComboLogic::Deliver(const QString& text)
{
    // The first delivery ends the edit: a closing editor still loses its focus
    // or ends its list, and a second text would reach the row after a check of
    // the first one.
    if (!m_cancelled && !m_closeRequested && m_sink)
        m_sink->OnEditorText(text);
    m_closeRequested = true;
}

void FloatingComboLogic::EnterClosedList(const QString& windowText)
{
    Deliver(windowText);
}

// Blocks later deliveries but cannot take back a text already delivered.
void FloatingComboLogic::Escape()
{
    m_cancelled = true;
    m_closeRequested = true;
}

void FloatingComboLogic::SelectionEnded(const QString& windowText)
{
    Deliver(windowText);
}

void FloatingComboLogic::Destroyed()
{
    if (m_closedSent)
        return;
    m_closedSent = true;
    if (m_sink)
        m_sink->OnEditorClosed();
}

bool CellEditLogic::GivesFocusAway(int key)
{
    return IsEnterOrEscape(key);
}

void CellEditLogic::Key(int key)
{
    if (key == Qt::Key_Escape)
        m_cancelled = true;
}

// The lowest flag wins: with flags 3 the text "007" is stored as typed, while flag 2 alone parses
// it and stores the formatted integer.
bool CellEditLogic::CommitText(int flags, const QString& text, QString& stored)
{
    if (flags & kFlagText)
        stored = text;
    else if (flags & kFlagInt)
        stored = FormatInteger(ParseInt(text));
    else if (flags & kFlagReal)
        stored = FormatNumber(ParseDouble(text), 10);
    else
        return false;
    return true;
}

bool CellEditLogic::Commit(const QString& text)
{
    if (m_cancelled || !m_bound)
        return false;
    QString stored;
    if (!CommitText(m_flags, text, stored))
        return false;
    *m_bound = stored;
    m_committed = true;
    return true;
}

// Passes on the cancel state, so the cell can tell an Escape from a normal end.
void CellEditLogic::Ended()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_cell)
        m_cell->EndEdit(m_cancelled);
}

// For the items a, b, a and the bound text a this gives 2; without a match it gives -1, which
// selects nothing.
int CellEditLogic::InitialSelection(const QStringList& items, const QString& bound)
{
    return static_cast<int>(items.lastIndexOf(bound));
}
