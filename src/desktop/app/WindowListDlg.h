#pragma once

#include <QDialog>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QListWidget;
class QMdiArea;
class QMdiSubWindow;
class QPushButton;

// Which buttons of the window list act on a selection of so many windows.
struct WindowListButtons
{
    bool activate = false; // exactly one
    bool close = false;    // one or more
    bool minimize = false; // one or more
};
WindowListButtons WindowListButtonsFor(int selected);

// The dialog listing the frame's child windows, most recently active first:
// activate one, close or minimise several, or arrange them all. The list
// follows the windows: a window closed meanwhile is dropped, not touched.
class CWindowListDlg : public QDialog
{
    Q_OBJECT
public:
    // Cascade and tile go to the frame as its own commands (ids of RibbonCmd).
    using RunCommand = std::function<void(int id)>;
    CWindowListDlg(QMdiArea* area, RunCommand runCommand, QWidget* parent = nullptr);

    QListWidget* GetList() const { return m_list; }
    QPushButton* GetButton(const QString& objectName) const;

private:
    void Fill();
    std::vector<QMdiSubWindow*> Selected() const;
    void UpdateButtons();
    void Activate();
    void CloseSelected();
    void MinimizeSelected();

    QMdiArea* m_area;
    RunCommand m_runCommand;
    std::vector<QPointer<QMdiSubWindow>> m_windows; // by row
    QListWidget* m_list = nullptr;
    QPushButton* m_activate = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_minimize = nullptr;
};
