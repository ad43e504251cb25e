#pragma once

#include <QString>

// The optional progress window of long operations (information popup, progress
// dialog). Callers receive it as a pointer that may be null and is not owned; they
// read no result. Implementations repaint at most every 50 ms, so frequent calls are
// cheap. A progress dialog receives these calls from its task's worker thread and
// hands them to the user-interface thread itself. Every operation does nothing
// here, so an implementation overrides only what it shows.
class I_InfoWnd
{
public:
    virtual ~I_InfoWnd() = default;

    // Replaces the shown text.
    virtual void SetText(const QString& text) {}
    // Progress in percent, 0 to 100.
    virtual void SetProgress(double percent) {}
    // Replaces text and progress (percent, 0 to 100) together.
    virtual void SetTextAndProgress(const QString& text, double percent) {}
    // Replaces the window caption.
    virtual void SetCaption(const QString& text) {}
};
