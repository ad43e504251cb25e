#pragma once

#include "app/controls/PropertyItems.h"

#include <QAbstractTableModel>
#include <QTableView>

#include <memory>
#include <vector>

// The rows of a property grid as a two-column item model (name, value).
class PropertyGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit PropertyGridModel(QObject* parent) : QAbstractTableModel(parent) {}
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The column titles: the common texts Property and Value.
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void Append(IPropertyItem* item);
    void Clear();
    void RowChanged(int row);
    const std::vector<IPropertyItem*>& Items() const { return m_view; }

private:
    std::vector<std::unique_ptr<IPropertyItem>> m_items;
    std::vector<IPropertyItem*> m_view;
};

// What both property grids share: a table view whose cells are properties,
// with the in-place editors and the platform's questions they open. Open
// editors report to their properties, so they are closed before the
// properties go.
class CPropertyGridView : public QTableView, public IPropertyGridCtrl
{
    Q_OBJECT
public:
    explicit CPropertyGridView(QWidget* parent = nullptr) : QTableView(parent) {}
    ~CPropertyGridView() override;

    // IPropertyGridCtrl
    void OpenEditBox(const QRect& cell, ICallBack* sink, const QString& text, bool border) override;
    void OpenDropDown(const QRect& cell, ICallBack* sink, const QStringList& items, int selected, bool editable,
                      const QString& editText) override;
    bool AskColor(COLORREF& colour) override;
    bool AskFont(LOGFONT& font, COLORREF& colour) override;
    QObject* FolderOwner() override { return this; }
    void ShowWarning(const QString& caption, const QString& text) override;

protected:
    void CloseEditors();
};

// The two-column property grid: one typed property per row, its value edited in
// place by the property itself. The grid owns its properties.
class CPropertyGridCtrl : public CPropertyGridView
{
    Q_OBJECT
public:
    explicit CPropertyGridCtrl(QWidget* parent = nullptr);
    ~CPropertyGridCtrl() override;

    // Places the grid over rect of parent and sizes the columns; false the second time.
    bool Create(const QRect& rect, QWidget* parent);
    // False for null; the grid owns the property from now on.
    bool AddProperty(IPropertyItem* property);
    // The first property with exactly this name (letter case counts), or null.
    IPropertyItem* FindProperty(const QString& name) const;
    int IndexOfProperty(const IPropertyItem* property) const;
    void RemoveAllProperties();
    int PropertyCount() const { return static_cast<int>(m_model->Items().size()); }
    IPropertyItem* PropertyAt(int row) const;
    const std::vector<IPropertyItem*>& PropertyItems() const;
    // The value cell of a row (viewport coordinates).
    QRect ValueCell(int row) const;

    // IPropertyGridCtrl
    void OnItemChanged(IPropertyItem* item) override;
    bool IsItemEnabled(IPropertyItem*) override { return true; }
    bool CanEditItem(IPropertyItem*) override { return true; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void SizeColumns();

    PropertyGridModel* m_model;
    bool m_created = false;
};
