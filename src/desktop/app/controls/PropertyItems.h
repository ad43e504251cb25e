#pragma once

#include "app/controls/EditorLogic.h"

#include "common/StringPair.h"
#include "common/Units.h"
#include "settings/IniRW.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class QObject;
class QPainter;


class IPropertyItem;

// What the properties need of the grid that shows them: its three answers and the
// editors and questions it opens for them. The widget grid implements it; tests
// replace it.
class IPropertyGridCtrl
{
public:
    virtual ~IPropertyGridCtrl() = default;
    // A property's value changed.
    virtual void OnItemChanged(IPropertyItem* item) {}
    // May the property be edited and drawn as enabled?
    virtual bool IsItemEnabled(IPropertyItem* item) { return false; }
    // May a click change it?
    virtual bool CanEditItem(IPropertyItem* item) { return true; }

    // Editors over the value cell (the cell rectangle as given to StartEdit).
    virtual void OpenEditBox(const QRect& cell, ICallBack* sink, const QString& text, bool border) {}
    virtual void OpenDropDown(const QRect& cell, ICallBack* sink, const QStringList& items, int selected,
                              bool editable, const QString& editText)
    {
    }
    // The platform's colour, font and folder questions; true on OK.
    virtual bool AskColor(COLORREF& colour) { return false; }
    virtual bool AskFont(LOGFONT& font, COLORREF& colour) { return false; }
    // The owner window of the folder picker.
    virtual QObject* FolderOwner() { return nullptr; }
    // The range warning (a message box owned by the grid).
    virtual void ShowWarning(const QString& caption, const QString& text) {}
};

// Colours a value cell is drawn with: the row colour (black, white in a selected
// row) and the item colour (window text, grey text while disabled).
struct PropertyPaint
{
    QColor row = Qt::black;
    QColor text = Qt::black;
    QColor grey = Qt::gray;
    int dpiY = 96;
};

// One row of a property grid: a name and a typed value edited in place.
class IPropertyItem
{
public:
    IPropertyItem(IPropertyGridCtrl* owner, const QString& name) : m_owner(owner), m_name(name) {}
    virtual ~IPropertyItem() = default;
    IPropertyItem(const IPropertyItem&) = delete;
    IPropertyItem& operator=(const IPropertyItem&) = delete;

    // Paints the value into the cell (nothing while invisible).
    virtual void Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint);
    // Begins editing over the cell; true when the click was taken.
    virtual bool StartEdit(const QRect& cell) { return false; }
    QString GetName() const { return m_name; }
    // A second text the grid shows after the name (a unit in brackets); finding
    // a property by its name ignores it. Setting it redraws the row.
    QString GetNameSuffix() const { return m_nameSuffix; }
    void SetNameSuffix(const QString& suffix);
    // The owner allows it (or there is none) and the property is enabled and visible.
    bool IsEnabled();
    void SetEnabled(int enabled) { m_enabled = enabled; }
    bool IsVisible() const { return m_visible != 0; }
    void SetEnabledAndVisible(int on) { m_enabled = m_visible = on; }

    // The text of the value cell; empty when it shows none.
    virtual QString DisplayText() const { return QString(); }
    // Whether the value is painted in the item colour (else the row colour).
    virtual bool UsesItemColour() const { return false; }

    IPropertyGridCtrl* Owner() const { return m_owner; }

protected:
    void ItemChanged();

    IPropertyGridCtrl* m_owner;
    QString m_name;
    QString m_nameSuffix;
    int m_enabled = 1;
    int m_visible = 1;
};

// A property with an in-place editor and an optional change callback of its owner.
class CEditorProperty : public IPropertyItem, public ICallBack
{
public:
    CEditorProperty(IPropertyGridCtrl* owner, const QString& name, ICallBack* callback = nullptr)
        : IPropertyItem(owner, name), m_callback(callback)
    {
    }

protected:
    void Changed();
    void Warn(const QString& text);
    // Editor rectangles: one pixel down; drop-downs also one narrower on each side.
    static QRect EditRect(const QRect& cell) { return cell.translated(0, 1); }
    static QRect DropRect(const QRect& cell) { return cell.translated(0, 1).adjusted(1, 0, -1, 0); }

    ICallBack* m_callback;
};

class CSeparatorProperty : public IPropertyItem
{
public:
    using IPropertyItem::IPropertyItem;
    void Draw(QPainter&, const QRect&, const PropertyPaint&) override {}
    bool StartEdit(const QRect&) override { return true; }
};

class CCheckBoxProperty : public CEditorProperty
{
public:
    CCheckBoxProperty(IPropertyGridCtrl* owner, const QString& name, bool state)
        : CEditorProperty(owner, name), value(state)
    {
    }
    void Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint) override;
    bool StartEdit(const QRect& cell) override;
    QString DisplayText() const override { return value ? "1" : "0"; }
    // The outer box of the check mark in a cell.
    static QRect BoxRect(const QRect& cell);
    bool value;
};

class CStaticProperty : public IPropertyItem
{
public:
    CStaticProperty(IPropertyGridCtrl* owner, const QString& name, const QString& text, int flag)
        : IPropertyItem(owner, name), text(text), flag(flag)
    {
    }
    QString DisplayText() const override { return text; }
    bool UsesItemColour() const override { return true; }
    QString text;
    int flag; // kept, no effect
};

class CEditTextProperty : public CEditorProperty
{
public:
    CEditTextProperty(IPropertyGridCtrl* owner, const QString& name, const QString& text, bool editable)
        : CEditorProperty(owner, name), text(text), editable(editable)
    {
    }
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& typed) override { text = typed; }
    QString DisplayText() const override { return text; }
    QString GetValue() const { return text; }
    void SetValue(const QString& value);
    QString text;
    bool editable;
};

// The typed text of the number kinds must be one number alone in the user's
// format (TryParseFieldInt, TryParseFieldDouble) within [min, max]; anything
// else leaves the value and warns "row name - message" (the name with its
// suffix, as the grid shows it): the common range text for a number outside
// the range, "'%s' is not a number!" for the rest.
class CEditIntProperty : public CEditorProperty
{
public:
    // max < min: any integer; the value is clamped with the given bounds.
    CEditIntProperty(IPropertyGridCtrl* owner, const QString& name, int value, int min, int max,
                     ICallBack* callback);
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& typed) override;
    QString DisplayText() const override;
    int value;
    int min;
    int max;
};

class CEditDblProperty : public CEditorProperty
{
public:
    // min > max or an infinite bound: -2147483648.0 .. 2147483647.0.
    CEditDblProperty(IPropertyGridCtrl* owner, const QString& name, double value, double min, double max,
                     ICallBack* callback);
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& typed) override;
    QString DisplayText() const override;
    bool UsesItemColour() const override { return true; }
    double value;
    double min;
    double max;
};

using TextIntList = std::vector<std::pair<QString, int>>;

class CComboTextDataProperty : public CEditorProperty
{
public:
    CComboTextDataProperty(IPropertyGridCtrl* owner, const QString& name, const TextIntList& list, int data,
                           ICallBack* callback)
        : CEditorProperty(owner, name, callback), list(list), data(data)
    {
    }
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& chosen) override;
    void OnEditorClosed() override { Changed(); }
    QString DisplayText() const override;
    bool UsesItemColour() const override { return true; }
    // The current data when the list has it, else 0.
    int GetSelectedData() const;
    // Taken only when the list has it.
    void SetSelectedData(int value);
    TextIntList list;
    int data;
};

class CComboIntTextProperty : public CEditorProperty
{
public:
    CComboIntTextProperty(IPropertyGridCtrl* owner, const QString& name, const TextIntList& list, int value,
                          bool editable, int min, int max, ICallBack* callback)
        : CEditorProperty(owner, name, callback), list(list), value(value), editable(editable), min(min), max(max)
    {
    }
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& chosen) override;
    void OnEditorClosed() override { Changed(); }
    QString DisplayText() const override;
    bool UsesItemColour() const override { return true; }
    TextIntList list;
    int value;
    bool editable;
    int min;
    int max;
};

class CComboUnitProperty : public CEditorProperty
{
public:
    CComboUnitProperty(IPropertyGridCtrl* owner, const QString& name, const std::vector<UnitDesc>& units,
                       const UnitDesc& selected, ICallBack* callback);
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& chosen) override;
    void OnEditorClosed() override { Changed(); }
    QString DisplayText() const override;
    bool UsesItemColour() const override { return true; }
    // False when the index lies outside the list.
    bool GetSelectedUnit(UnitDesc& unit) const;
    std::vector<UnitDesc> units;
    int index;
};

class CComboNameTextProperty : public CEditorProperty
{
public:
    CComboNameTextProperty(IPropertyGridCtrl* owner, const QString& name, const std::vector<CStringPair>& list,
                           int selected, ICallBack* callback);
    bool StartEdit(const QRect& cell) override;
    void OnEditorText(const QString& chosen) override;
    void OnEditorClosed() override { Changed(); }
    QString DisplayText() const override;
    bool GetSelectedItem(CStringPair& pair) const;
    std::vector<CStringPair> list;
    int index;
};

class CColorProperty : public CEditorProperty
{
public:
    CColorProperty(IPropertyGridCtrl* owner, const QString& name, COLORREF colour)
        : CEditorProperty(owner, name), colour(colour)
    {
    }
    void Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint) override;
    bool StartEdit(const QRect& cell) override;
    QString DisplayText() const override;
    COLORREF colour;
};

class CDirectoryProperty : public CEditorProperty
{
public:
    CDirectoryProperty(IPropertyGridCtrl* owner, const QString& name, const QString& path)
        : CEditorProperty(owner, name), path(path)
    {
    }
    void Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint) override;
    bool StartEdit(const QRect& cell) override;
    QString DisplayText() const override { return path; }
    QString path;
};

class CFontProperty : public CEditorProperty
{
public:
    CFontProperty(IPropertyGridCtrl* owner, const QString& name, const LOGFONT& font, COLORREF colour)
        : CEditorProperty(owner, name), font(font), colour(colour)
    {
    }
    void Draw(QPainter& painter, const QRect& cell, const PropertyPaint& paint) override;
    bool StartEdit(const QRect& cell) override;
    QString DisplayText() const override;
    QString DisplayTextAt(int dpiY, int internalLeading) const;
    // Points of a stored height: -MulDiv(h, 72, dpi) for a negative one, else
    // MulDiv(h - internal leading, 72, dpi).
    static int Points(int height, int internalLeading, int dpiY);
    LOGFONT font;
    COLORREF colour;
};

// The grid's row rules.
namespace PropertyGridRules {
// Stripes counted from the nearest group header above: light yellow, white, ...
QColor StripeColor(const std::vector<IPropertyItem*>& items, int row);
// MulDiv: a * b / c rounded half away from zero; -1 when c is 0.
int MulDiv(int a, int b, int c);
} // namespace PropertyGridRules
