#pragma once

#include "common/Progress.h"

#include <QDialog>

#include <memory>

class QLabel;
class QProgressBar;
class QTimer;

// The modal progress dialog: shows a caption, one line of text and a bar while the
// task's worker runs; it cannot be cancelled or closed and ends when the worker has
// ended. The worker never touches a widget: each report becomes a queued call that
// carries its text, applied on the user-interface thread in the order sent.
class CProgressDlg : public QDialog, public I_InfoWnd
{
    Q_OBJECT
public:
    // The task record is copied; the worker receives the copy.
    CProgressDlg(const ProgressState& task, QWidget* owner);
    ~CProgressDlg() override;

    // Any thread.
    void SetText(const QString& text) override;
    void SetProgress(double percent) override;
    void SetTextAndProgress(const QString& text, double percent) override;
    void SetCaption(const QString& text) override;

    // The bar runs 0 ... 1000 (percent x 10, truncated).
    static int BarPosition(double percent);

    QProgressBar* Bar() const { return m_bar; }
    QLabel* TextLine() const { return m_text; }

    // Period of the start delay and of the poll, in ms.
    static constexpr int kTimerPeriodMs = 100;

Q_SIGNALS:
    // A report was applied (tests and watchers).
    void TextShown(const QString& text);
    // The start delay is over; the worker starts right after.
    void WorkerStarting();

public Q_SLOTS:
    // Enter and Escape do nothing: the dialog ends only with its worker.
    void accept() override {}
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Poll();

    QProgressBar* m_bar;
    QLabel* m_text;
    QTimer* m_startTimer;
    QTimer* m_pollTimer;
    std::unique_ptr<ProgressRun> m_run;
    bool m_opened = false;
};

// The runner of the desktop program: each task under a modal progress dialog owned
// by the active window.
class ProgressDialogRunner : public IProgressRunner
{
public:
    void RunModal(const ProgressState& task, const std::function<void(I_InfoWnd*)>& setActive) override;
};
