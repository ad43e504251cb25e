#pragma once

#include "app/controls/PropertyItems.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class CSettingsPageSet;
class cUserGlobalSettings;

// The rows of one settings page as the page sees them: the property grid on
// screen, or a plain list in tests. The grid owns the properties it was given.
class ISettingsGrid
{
public:
    virtual ~ISettingsGrid() = default;
    // The owner the page's properties are made with.
    virtual IPropertyGridCtrl* Ctrl() = 0;
    // False for null; the grid owns the property from now on.
    virtual bool AddProperty(IPropertyItem* property) = 0;
    // The first property with exactly this name (the suffix does not count), or null.
    virtual IPropertyItem* FindProperty(const QString& name) const = 0;
    virtual void RemoveAllProperties() = 0;
    virtual std::vector<IPropertyItem*> Properties() const = 0;
    virtual void Redraw() {}
    virtual void Focus() {}
    // Runs the call once the editor that reported a change has gone: a page that
    // rebuilds its rows or asks a question must not do so from inside the editor
    // that is closing. The plain list runs it at once.
    virtual void RunLater(std::function<void()> call) = 0;
};

// The rows of a page without a window: what tests and the page rules work on.
class CSettingsRowList : public ISettingsGrid, public IPropertyGridCtrl
{
public:
    IPropertyGridCtrl* Ctrl() override { return this; }
    bool AddProperty(IPropertyItem* property) override;
    IPropertyItem* FindProperty(const QString& name) const override;
    void RemoveAllProperties() override { m_items.clear(); }
    std::vector<IPropertyItem*> Properties() const override;
    void Redraw() override { ++redraws; }
    void Focus() override { focused = true; }
    void RunLater(std::function<void()> call) override { call(); }

    // IPropertyGridCtrl: every row may be edited.
    bool IsItemEnabled(IPropertyItem*) override { return true; }
    void ShowWarning(const QString& caption, const QString& text) override { warnings << caption + ": " + text; }

    int redraws = 0;
    bool focused = false;
    QStringList warnings;

private:
    std::vector<std::unique_ptr<IPropertyItem>> m_items;
};

// The questions and answers of the pages: message boxes on screen, a script in tests.
class ISettingsPrompts
{
public:
    virtual ~ISettingsPrompts() = default;
    // Yes and No buttons; warning or question icon. True for Yes.
    virtual bool AskYesNo(const QString& text, const QString& caption, bool warning) = 0;
    virtual void ShowWarning(const QString& text, const QString& caption) = 0;
    // The user confirmed a change that needs the program to start again.
    virtual void RequestRestart() = 0;
};

// (text, value) entries of a drop-down row.
using SettingsEntries = TextIntList;

// Base of the eight settings pages. A page appends its rows to its grid
// (FillGrid), reading the settings object of its owner, and writes them back
// on OK (ApplyToSettings), finding each row again by its caption; a row that
// is missing or of another kind leaves its setting as it is. Rules only: the
// page window that shows the grid is a thin widget. User-interface thread only.
class ISettingsDlg
{
public:
    ISettingsDlg() = default;
    virtual ~ISettingsDlg() = default;
    ISettingsDlg(const ISettingsDlg&) = delete;
    ISettingsDlg& operator=(const ISettingsDlg&) = delete;

    // Binds the page to its grid and owner and fills the grid; false when it
    // has one already or is given none.
    bool Create(ISettingsGrid* grid, CSettingsPageSet* owner);

    // The page's tab became the active tab.
    virtual void OnPageActivated() {}
    // Copies the rows into the settings; false without a grid.
    virtual bool ApplyToSettings() { return false; }
    // Appends the page's rows.
    virtual void FillGrid() {}

    CSettingsPageSet* GetOwnerDialog() const { return m_owner; }
    // A group header row; false without a grid.
    bool AddSeparator(const QString& text);
    ISettingsGrid* Grid() const { return m_grid; }

protected:
    cUserGlobalSettings& Settings() const;
    ISettingsPrompts& Prompts() const;
    IPropertyGridCtrl* Ctrl() const;

    // Row makers; each appends the row and returns it.
    CComboTextDataProperty* AddCombo(const QString& name, const SettingsEntries& entries, int value,
                                     ICallBack* callback = nullptr);
    // Yes and No of the common texts with the values they stand for.
    CComboTextDataProperty* AddYesNo(const QString& name, int value, int yesValue = 1, int noValue = 0);
    CEditIntProperty* AddInt(const QString& name, int value, int min, int max);

    // The row of that name and kind, or null.
    template <class Kind>
    Kind* FindRow(const QString& name) const
    {
        return m_grid ? dynamic_cast<Kind*>(m_grid->FindProperty(name)) : nullptr;
    }
    // The chosen value of a drop-down row (0 when it shows no entry); false
    // when the row is missing, and the field is then left alone.
    bool ReadCombo(const QString& name, int& field) const;
    bool ReadInt(const QString& name, int& field) const;

private:
    ISettingsGrid* m_grid = nullptr;
    CSettingsPageSet* m_owner = nullptr;
};
