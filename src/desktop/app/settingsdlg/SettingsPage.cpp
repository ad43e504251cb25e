/*
 * Holds the row list without a window and the helpers shared by the settings pages. Create binds a
 * page to its grid and owner and then calls the page's FillGrid, whose row makers append to that
 * grid. Later the Read helpers find the rows by caption and kind and copy their values out.
 */
#include "app/settingsdlg/SettingsPage.h"

#include "app/settingsdlg/SettingsPageSet.h"

#include "settings/StrCommon.h"

bool CSettingsRowList::AddProperty(IPropertyItem* property)
{
    if (!property)
        return false;
    // The list takes ownership here, so the caller must not delete the property.
    m_items.emplace_back(property);
    return true;
}

IPropertyItem* CSettingsRowList::FindProperty(const QString& name) const
{
    for (const auto& item : m_items)
        if (item->GetName() == name)
            return item.get();
    return nullptr;
}

// The pointers are borrowed and become invalid once the rows are removed or the list is destroyed.
std::vector<IPropertyItem*> CSettingsRowList::Properties() const
{
    std::vector<IPropertyItem*> items;
    items.reserve(m_items.size());
    for (const auto& item : m_items)
        items.push_back(item.get());
    return items;
}

bool ISettingsDlg::Create(ISettingsGrid* grid, CSettingsPageSet* owner)
{
    // Refusing a second grid keeps the rows from being appended twice.
    if (!grid || m_grid)
        return false;
    // Grid and owner must be set before FillGrid, which uses both.
    m_grid = grid;
    m_owner = owner;
    FillGrid();
    return true;
}

bool ISettingsDlg::AddSeparator(const QString& text)
{
    if (!m_grid)
        return false;
    return m_grid->AddProperty(new CSeparatorProperty(m_grid->Ctrl(), text));
}

cUserGlobalSettings& ISettingsDlg::Settings() const
{
    return m_owner->Settings();
}

ISettingsPrompts& ISettingsDlg::Prompts() const
{
    return m_owner->Prompts();
}

IPropertyGridCtrl* ISettingsDlg::Ctrl() const
{
    return m_grid ? m_grid->Ctrl() : nullptr;
}

// Call only after Create has set the grid. The returned row belongs to the grid.
CComboTextDataProperty* ISettingsDlg::AddCombo(const QString& name, const SettingsEntries& entries, int value,
                                               ICallBack* callback)
{
    auto* row = new CComboTextDataProperty(Ctrl(), name, entries, value, callback);
    m_grid->AddProperty(row);
    return row;
}

CComboTextDataProperty* ISettingsDlg::AddYesNo(const QString& name, int value, int yesValue, int noValue)
{
    return AddCombo(name, {{g_strCommon.Yes, yesValue}, {g_strCommon.No, noValue}}, value);
}

CEditIntProperty* ISettingsDlg::AddInt(const QString& name, int value, int min, int max)
{
    auto* row = new CEditIntProperty(Ctrl(), name, value, min, max, nullptr);
    m_grid->AddProperty(row);
    return row;
}

bool ISettingsDlg::ReadCombo(const QString& name, int& field) const
{
    const auto* row = FindRow<CComboTextDataProperty>(name);
    if (!row)
        return false;
    field = row->GetSelectedData();
    return true;
}

// Like ReadCombo, leaves the field untouched when no row of the right kind is found.
bool ISettingsDlg::ReadInt(const QString& name, int& field) const
{
    const auto* row = FindRow<CEditIntProperty>(name);
    if (!row)
        return false;
    field = row->value;
    return true;
}
