#pragma once

#include <QString>

#include <memory>

class CDataCell;
class I_InfoWnd;
class IGraphWnd;

// The user-interface questions and popups that overlay commits need. The GUI
// installs one at start-up; tests install a fake. Without one no question can be
// asked (a commit then behaves as one without a canvas window) and no popup shows.
// User-interface thread only.
class IOverlayPrompts
{
public:
    enum Answer : int
    {
        kCancel = 0,
        kYes = 1,
        kNo = 2,
    };
    virtual ~IOverlayPrompts() = default;
    // A message box with the question icon and Yes / No / Cancel.
    virtual int AskYesNoCancel(const QString& caption, const QString& text) = 0;
    // An information popup with the title; deleting it closes it. May be null.
    virtual std::unique_ptr<I_InfoWnd> OpenInfoPopup(const QString& title) = 0;
};

// prompts is not owned and must outlive every use; null removes it.
void SetOverlayPrompts(IOverlayPrompts* prompts);
IOverlayPrompts* GetOverlayPrompts();

// After a stored change of limits or bands: clears the cell's alarm states and
// computes them again in one transaction of the cell's database, with the
// "Evaluating" popup as progress (0 to 10 clearing, 10 to 100 evaluating); then
// the owner window, when given, refreshes its document views. False without a
// cell or when the states could not be cleared (the transaction is then rolled
// back, so the old states stay).
bool ReevaluateCellAlarms(CDataCell* cell, IGraphWnd* owner);
