#pragma once

#include "dbwindow/SplitMath.h"

#include <QPointer>
#include <QWidget>

// A thin splitter bar: a child window that knows the two panes it separates
// and places them and itself over its parent's client area for the current
// ratio. The panes are not owned and may be missing. Owners change the ratio
// or exchange a pane and then call RecalcLayout.
class CSplitWnd : public QWidget
{
    Q_OBJECT
public:
    CSplitWnd(SplitOrientation orientation, double ratio, QWidget* first, QWidget* second,
              QWidget* parent = nullptr);

    SplitOrientation GetOrientation() const { return m_orientation; }
    double GetRatio() const { return m_ratio; }
    void SetRatio(double ratio) { m_ratio = ratio; }
    QWidget* GetFirstPane() const { return m_first; }
    QWidget* GetSecondPane() const { return m_second; }
    void SetFirstPane(QWidget* pane) { m_first = pane; }
    void SetSecondPane(QWidget* pane) { m_second = pane; }
    bool IsDragging() const { return m_dragging != 0; }

    // Places the panes and the bar for the parent's client width and height.
    void RecalcLayout(int width, int height);
    // RecalcLayout with the current client size of the parent.
    void UpdateLayout();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SplitOrientation m_orientation;
    double m_ratio = 0.5; // not clamped while in use
    QPointer<QWidget> m_first;
    QPointer<QWidget> m_second;
    int m_dragging = 0;
};

// The upright bar between a left and a right pane.
class CVSplitWnd : public CSplitWnd
{
    Q_OBJECT
public:
    CVSplitWnd(double ratio, QWidget* left, QWidget* right, QWidget* parent = nullptr)
        : CSplitWnd(SplitOrientation::Upright, ratio, left, right, parent)
    {
    }
};

// The lying bar between an upper and a lower pane.
class CHSplitWnd : public CSplitWnd
{
    Q_OBJECT
public:
    CHSplitWnd(double ratio, QWidget* upper, QWidget* lower, QWidget* parent = nullptr)
        : CSplitWnd(SplitOrientation::Lying, ratio, upper, lower, parent)
    {
    }
};
