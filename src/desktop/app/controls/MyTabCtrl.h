#pragma once

#include "app/controls/TabPageSet.h"

#include <QPointer>
#include <QWidget>

class QTabBar;

// A page that may refuse to be left (asked before its tab changes).
class IInfoTab
{
public:
    virtual ~IInfoTab() = default;
    virtual bool CheckPage() = 0;
};

// A page that fills its controls whenever it becomes current.
class ITabPageInit
{
public:
    virtual ~ITabPageInit() = default;
    virtual void OnInitDialog() = 0;
};

// Tab control of the tree-item and data-cell dialogs: named pages (widgets kept by
// their owner, created hidden), the current one shown over the body.
class CMyTabCtrl : public QWidget, private ITabPageEvents
{
    Q_OBJECT
public:
    explicit CMyTabCtrl(QWidget* parent = nullptr);
    ~CMyTabCtrl() override;

    void AddPage(const QString& name, QWidget* page);
    void SelectPage(const QString& name);
    void SelectPageIndex(int index);
    QString GetCurrentPageName() const;
    void RemoveAllPages();
    QTabBar* TabBar() const { return m_tabs; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool CheckPage(int id) override;
    void Deactivate(int id) override;
    void Activate(int id) override;
    void LayoutCurrent();
    QWidget* Page(int id) const;

    QTabBar* m_tabs;
    TabPageSet m_set;
    std::vector<QPointer<QWidget>> m_pages;
    bool m_switching = false;
};
