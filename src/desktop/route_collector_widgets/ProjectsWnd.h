#pragma once

#include "route_collector_widgets/InstrumentWndRules.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class CInstrument;
class CProjectList;
class QSplitter;

// The empty right half of the projects pane: plain grey.
class CEmptyContentWnd : public QWidget
{
    Q_OBJECT
public:
    explicit CEmptyContentWnd(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The projects pane of an instrument window: the project list left (40 % of the
// width) and the selected project's content pane, or the empty window, right.
// It is the view the window's commands work on. The instrument and the prompts
// are not owned. User-interface thread.
class CProjectsWnd : public QWidget, public IInstrumentView
{
    Q_OBJECT
public:
    CProjectsWnd(CInstrument* instrument, IInstrumentPrompts* prompts, bool storeNeedsInstrument,
                 QWidget* parent = nullptr);
    ~CProjectsWnd() override;

    CInstrument* GetInstrument() const { return m_instrument; }
    CProjectList* GetProjectList() const { return m_list; }
    CInstrumentCommands& Commands() const { return *m_commands; }
    QSplitter* GetSplitter() const { return m_splitter; }
    // The widget in the right half now (the empty window or a content pane).
    QWidget* GetRightPane() const { return m_right; }
    // Shows the project's content pane (made on first use); the empty pane when
    // it has none.
    void ShowContent(CInstrumentProject* project);

    std::vector<CInstrumentProject*> SelectedProjects() const override;
    void ShowEmptyPane() override;
    void DeleteRows() override;
    void Refill() override;
    void Repaint() override;
    bool IsContentShown(CInstrumentProject* project) const override;
    void TakeInStoredData() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void SetRightPane(QWidget* pane);
    int ListWidth() const;

    CInstrument* m_instrument;
    std::unique_ptr<CInstrumentCommands> m_commands;
    QSplitter* m_splitter = nullptr;
    CProjectList* m_list = nullptr;
    CEmptyContentWnd* m_empty = nullptr;
    QPointer<QWidget> m_right;
    bool m_ratioSet = false;
    int m_listWidth = -1; // pixels; -1 until the first split

};
