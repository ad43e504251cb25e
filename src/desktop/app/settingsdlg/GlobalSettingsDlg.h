#pragma once

#include "app/settingsdlg/SettingsPage.h"
#include "app/settingsdlg/SettingsPageSet.h"

#include <QDialog>

#include <array>
#include <memory>

class CPropertyGridCtrl;
class QHBoxLayout;
class QPushButton;
class QTabWidget;

// One page of the settings dialog on screen: a property grid over the white
// page, and the grid as its page rules see it.
class CSettingsPageWnd : public QWidget, public ISettingsGrid
{
    Q_OBJECT
public:
    explicit CSettingsPageWnd(QWidget* parent = nullptr);

    CPropertyGridCtrl* GetGrid() const { return m_grid; }

    // ISettingsGrid
    IPropertyGridCtrl* Ctrl() override;
    bool AddProperty(IPropertyItem* property) override;
    IPropertyItem* FindProperty(const QString& name) const override;
    void RemoveAllProperties() override;
    std::vector<IPropertyItem*> Properties() const override;
    void Redraw() override;
    void Focus() override;
    // Queued behind the closing editor; dropped when the page has gone.
    void RunLater(std::function<void()> call) override;

private:
    CPropertyGridCtrl* m_grid;
};

// The modal settings dialog: eight tab pages over the rules of
// CSettingsPageSet, OK and Cancel. Questions go to the prompts given, or to
// message boxes owned by the dialog. A confirmed language change saves the
// settings, asks the program to start again and closes the dialog, since the
// main frame closes behind it. A build with the language developer tools also
// shows their five buttons beside OK and Cancel.
class GlobalSettingsDlg : public QDialog
{
    Q_OBJECT
public:
    explicit GlobalSettingsDlg(QWidget* parent = nullptr, cUserGlobalSettings& settings = GetUserSettings(),
                               ISettingsPrompts* prompts = nullptr);
    ~GlobalSettingsDlg() override;

    CSettingsPageSet& GetPages() { return *m_pages; }
    QTabWidget* GetTabs() const { return m_tabs; }
    CSettingsPageWnd* GetPageWnd(int index) const;
    QPushButton* GetOkButton() const { return m_ok; }
    QPushButton* GetCancelButton() const { return m_cancel; }

    void accept() override;
    void reject() override;

private:
    class Prompts;

    // The language-file tools, only in a build with the developer tools.
    void AddDeveloperButtons(QHBoxLayout* row);

    std::unique_ptr<Prompts> m_prompts;
    std::unique_ptr<CSettingsPageSet> m_pages;
    QTabWidget* m_tabs = nullptr;
    std::array<CSettingsPageWnd*, CSettingsPageSet::kPageCount> m_pageWnds{};
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    bool m_ended = false;
};
