#pragma once

#include "app/controls/EditorLogic.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTableView>

#include <functional>
#include <memory>
#include <vector>

class QBrush;
class QPainter;
class CPropLB;
class PropLBModel;

// Cell flags of the list property editor.
namespace PropCellFlags {
constexpr int kText = CellEditLogic::kFlagText; // stored as typed
constexpr int kInt = CellEditLogic::kFlagInt;   // stored as a formatted integer
constexpr int kReal = CellEditLogic::kFlagReal; // stored with 10 significant digits
constexpr int kReadOnly = 8;                    // no editor, painted grey
} // namespace PropCellFlags

// Called after an editor of a cell ended without a cancel: the list's parent
// window and the value the owner gave the cell (its row, mostly).
using PropChangeFunction = std::function<int(QWidget* parent, int value)>;

// A cell of a row of the list property editor. Editable cells hold no value of
// their own: they are bound to a string of the owner, which their editor
// overwrites.
class CProp : public CEditResponse
{
public:
    explicit CProp(CPropLB* list, int flags) : m_list(list), m_flags(flags) {}
    // Opens the cell's editor over the rectangle (list viewport coordinates).
    virtual void StartEdit(const QRect& rect) = 0;
    // Paints the text at (left + 3, top + 1), black, grey while read-only.
    virtual void Draw(QPainter& painter, const QRect& rect);
    virtual QString Text() const = 0;
    virtual void SetFlags(int flags) { m_flags = flags; }
    int Flags() const { return m_flags; }
    bool IsReadOnly() const { return (m_flags & PropCellFlags::kReadOnly) != 0; }
    // The editor open now, or null.
    virtual QWidget* OpenEditor() const { return nullptr; }
    // The list goes: an open editor closes without telling anyone.
    virtual void Abandon() {}

protected:
    CPropLB* m_list;
    int m_flags;
};

// A cell bound to a string, edited in an edit box.
class CPropEdit : public CProp
{
public:
    CPropEdit(CPropLB* list, QWidget* parent, PropChangeFunction change, int changeValue, QString* bound, int flags);
    void EndEdit(bool cancelled) override;
    void StartEdit(const QRect& rect) override;
    QString Text() const override { return m_bound ? *m_bound : QString(); }
    QWidget* OpenEditor() const override { return m_editor; }
    void Abandon() override;

private:
    QWidget* m_parent;
    PropChangeFunction m_change;
    int m_changeValue;
    QPointer<QWidget> m_editor;
    QString* m_bound;
    bool m_abandoned = false;
};

// A cell bound to a string, edited in a drop-down of the owner's items.
class CPropCombo : public CProp
{
public:
    static constexpr int kDropDown = 2;     // with an edit field
    static constexpr int kDropDownList = 3; // choice only, opened at once

    CPropCombo(CPropLB* list, QWidget* parent, PropChangeFunction change, int changeValue, QString* bound,
               const std::vector<QString>* items, int style, int flags);
    void EndEdit(bool cancelled) override;
    void StartEdit(const QRect& rect) override;
    QString Text() const override { return m_bound ? *m_bound : QString(); }
    QWidget* OpenEditor() const override { return m_editor; }
    void Abandon() override;

private:
    QWidget* m_parent;
    PropChangeFunction m_change;
    int m_changeValue;
    QPointer<QWidget> m_editor;
    QString* m_bound;
    const std::vector<QString>* m_items;
    int m_style;
    bool m_abandoned = false;
};

// A fixed text (flags 9: read-only text).
class CPropStatic : public CProp
{
public:
    CPropStatic(CPropLB* list, const QString& text) : CProp(list, PropCellFlags::kReadOnly | PropCellFlags::kText), m_text(text)
    {
    }
    void EndEdit(bool) override {}
    void StartEdit(const QRect&) override {}
    QString Text() const override { return m_text; }

private:
    QString m_text;
};

// A row: its name in column 0, cell i in column i + 1.
struct CPropRow
{
    QString name;
    int enabled = 1;  // zero: grey name, every cell added afterwards read-only
    int editable = 1; // zero: clicks open no editor
    std::vector<std::unique_ptr<CProp>> cells;
    const QBrush* brush = nullptr; // paints the whole row when set; not owned
};

// An owner-drawn list of named rows whose further columns are cells edited in
// place: text fields, drop-downs and fixed texts. Dialog pages lay it over a
// placeholder, add columns, then rows and their cells. Bound strings and item
// lists belong to the owner and must outlive the rows. User-interface thread only.
class CPropLB : public QTableView
{
    Q_OBJECT
public:
    using SelectionCallback = std::function<void(QWidget* parent)>;
    using DoubleClickCallback = std::function<void(QWidget* parent, int row)>;

    // A child of dialog over the placeholder's rectangle, its left and top
    // edges 1 pixel inwards.
    CPropLB(QWidget* dialog, QWidget* placeholder, SelectionCallback selection, DoubleClickCallback doubleClick);
    ~CPropLB() override;

    // Column 0 holds the row names.
    int InsertColumn(int index, const QString& title, int width);
    int ColumnCount() const;

    bool AddRow(const QString& name, int enabled, int editable, const QBrush* brush = nullptr);
    // False before the first row. A row that is not enabled makes the cell read-only.
    bool AddEditCell(QString* bound, int flags, PropChangeFunction change = {}, int changeValue = 0);
    // style CPropCombo::kDropDown or kDropDownList.
    bool AddComboCell(int style, int flags, const std::vector<QString>* items, QString* bound,
                      PropChangeFunction change = {}, int changeValue = 0);
    bool AddStaticCell(const QString& text);
    void RemoveAllRows();
    // RemoveAllRows and every column.
    void Clear();
    bool IsRowSelected(int index) const;

    int RowCount() const { return static_cast<int>(m_rows.size()); }
    CPropRow* RowAt(int index) const;
    // The rectangle of a row's column (viewport coordinates).
    QRect CellRect(int row, int column) const;
    QWidget* ParentWindow() const { return m_parent; }
    // Repaints the row that holds the cell (after its bound string changed).
    void CellChanged(const CProp* cell);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool AddCell(CProp* cell);
    int FirstSelectedRow() const;

    QWidget* m_parent;
    SelectionCallback m_selection;
    DoubleClickCallback m_doubleClick;
    std::vector<std::unique_ptr<CPropRow>> m_rows;
    PropLBModel* m_model;
};
