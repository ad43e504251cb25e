#pragma once

#include <QString>
#include <QStringList>

class IPropertyItem;

// What an in-place editor delivers. The property kinds are sinks of their editors;
// owners of properties receive OnPropertyChanged (the int is always 0).
class ICallBack
{
public:
    virtual ~ICallBack() = default;
    virtual void OnPropertyChanged(IPropertyItem* property, int reserved) {}
    // An in-place editor delivers its final text.
    virtual void OnEditorText(const QString& text) {}
    // The in-place drop-down is being destroyed (also after a cancel).
    virtual void OnEditorClosed() {}
};

// A list cell that an editor of the list property editor writes into: told when the
// editor has gone, cancelled or not.
class CEditResponse
{
public:
    virtual ~CEditResponse() = default;
    virtual void EndEdit(bool cancelled) = 0;
};

// Commit rules of the grid's edit box: Enter and Escape both commit (there is no
// cancel); the text goes to the sink once, when the focus leaves.
class FloatingEditBoxLogic
{
public:
    explicit FloatingEditBoxLogic(ICallBack* sink) : m_sink(sink) {}
    // Enter or Escape: the editor hands the focus to its owner (and so commits).
    static bool GivesFocusAway(int key);
    // True when the editor closes now; the text has gone to the sink.
    bool FocusLost(const QString& text);
    bool Closed() const { return m_closed; }

private:
    ICallBack* m_sink;
    bool m_closed = false;
};

// Commit rules of the grid's drop-down: Escape cancels (no text, still closed);
// Enter, the end of a selection or the loss of focus, whichever comes first,
// delivers the window text once and closes; the sink hears OnEditorClosed when
// it is gone.
class FloatingComboLogic
{
public:
    explicit FloatingComboLogic(ICallBack* sink) : m_sink(sink) {}
    // Enter while the list is closed: delivers and closes; consumed.
    void EnterClosedList(const QString& windowText);
    void Escape();
    // End of a selection (chosen or cancelled) and loss of focus.
    void SelectionEnded(const QString& windowText);
    void FocusLost(const QString& windowText) { SelectionEnded(windowText); }
    void Destroyed();
    bool Cancelled() const { return m_cancelled; }
    bool CloseRequested() const { return m_closeRequested; }

private:
    void Deliver(const QString& text);

    ICallBack* m_sink;
    bool m_cancelled = false;
    bool m_closeRequested = false;
    bool m_closedSent = false;
};

// Commit rules of the list property editor's cell editors: flag 1 text as typed,
// else 2 integer, else 4 real number (10 significant digits); Escape cancels.
class CellEditLogic
{
public:
    static constexpr int kFlagText = 1;
    static constexpr int kFlagInt = 2;
    static constexpr int kFlagReal = 4;

    CellEditLogic(QString* bound, CEditResponse* cell, int flags) : m_bound(bound), m_cell(cell), m_flags(flags) {}
    // Enter or Escape (Escape cancels): the focus goes back to the list.
    static bool GivesFocusAway(int key);
    void Key(int key);
    // Stores the text into the bound string unless cancelled; true the first time.
    bool Commit(const QString& text);
    // The editor has gone: the cell is told.
    void Ended();
    bool Cancelled() const { return m_cancelled; }
    // The text stored for flags, or false when flags store nothing.
    static bool CommitText(int flags, const QString& text, QString& stored);
    // Drop-down: the index selected at opening, the last item equal to the bound text.
    static int InitialSelection(const QStringList& items, const QString& bound);

private:
    QString* m_bound;
    CEditResponse* m_cell;
    int m_flags;
    bool m_cancelled = false;
    bool m_committed = false;
    bool m_ended = false;
};
