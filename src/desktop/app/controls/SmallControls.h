#pragma once

#include "common/Units.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QTreeWidget>

#include <vector>

// The rules of the small controls, without windows.
namespace SmallControlRules {
// Striped report rows: even rows light yellow, odd rows white.
QColor ZebraRowColor(int row);
// Where a picture of size image goes in a button: fitted keeping its aspect,
// centred (integer division), one pixel right and down while pressed.
QRect ImageButtonRect(const QRect& client, const QSize& image, bool pressed);
// The picture with its magenta pixels made transparent.
QImage KeyOutMagenta(const QImage& image);
// The colour drop-down item: the swatch (inset by 2, right edge at a quarter of the
// width) and where its text starts.
QRect ColorSwatchRect(const QRect& item);
QPoint ColorTextPoint(const QRect& item);
// Menu item state: a plain item or a submenu entry is always enabled and unchecked;
// only a check item takes the enabled flag and the check mark.
struct MenuItemState
{
    bool enabled;
    bool checkable;
    bool checked;
};
MenuItemState PopupItemState(bool enabled, bool checkItem, bool checked);
} // namespace SmallControlRules

// The unit list of the unit drop-down: own copies of the descriptors, one per item.
class UnitComboModel
{
public:
    // Appends a copy; returns the item text.
    QString AddUnit(const UnitDesc& unit);
    // The empty descriptor (row 0, prefix 4) when there is no such item.
    UnitDesc GetFirstUnit() const { return UnitAt(0); }
    UnitDesc UnitAt(int index) const;
    // The first item whose unit equals unit, or current when none does.
    int IndexToSelect(const UnitDesc& unit, int current) const;
    int Count() const { return static_cast<int>(m_units.size()); }
    void RemoveAllUnits() { m_units.clear(); }
    // The dropped list's width after adding a text of textWidth: widened to the text
    // + 4 when the text is at least as wide as the list.
    static int DroppedWidthAfterAdd(int droppedWidth, int textWidth);

private:
    std::vector<UnitDesc> m_units;
};

// A report list with striped rows.
class ListCtrlZebra : public QTreeWidget
{
    Q_OBJECT
public:
    explicit ListCtrlZebra(QWidget* parent = nullptr);
};

// A drop-down of engineering units.
class CComboboxDtUnit : public QComboBox
{
    Q_OBJECT
public:
    explicit CComboboxDtUnit(QWidget* parent = nullptr);
    void AddUnit(const UnitDesc& unit);
    UnitDesc GetFirstUnit() const { return m_units.GetFirstUnit(); }
    UnitDesc GetSelectedUnit() const { return m_units.UnitAt(currentIndex()); }
    void SelectUnit(const UnitDesc& unit);
    void RemoveAllUnits();
    int DroppedWidth() const { return m_droppedWidth > 0 ? m_droppedWidth : width(); }

private:
    UnitComboModel m_units;
    int m_droppedWidth = 0;
};

// A button that shows only a picture (magenta is transparent).
class CImageButton : public QAbstractButton
{
    Q_OBJECT
public:
    explicit CImageButton(QWidget* parent = nullptr);
    // The program's button picture (resource 582); false when it cannot be loaded.
    bool LoadImage(const QString& file = QStringLiteral(":/pvx/582.png"));
    void SetImage(const QImage& image);
    bool HasImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
};

// A drop-down of the 26 named colours with swatches; item data is the COLORREF.
class CColorPickerCB : public QComboBox
{
    Q_OBJECT
public:
    explicit CColorPickerCB(QWidget* parent = nullptr);
    // Fills once: later calls change nothing.
    void Fill();
    QString ownerText; // free for the owner

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_filled = false;
};

// Builds a context menu item by item.
class CPopupMenu
{
public:
    explicit CPopupMenu(QWidget* owner);
    ~CPopupMenu();
    CPopupMenu(const CPopupMenu&) = delete;
    CPopupMenu& operator=(const CPopupMenu&) = delete;

    // The action carries the command id as its data.
    bool AppendItem(const QString& text, int commandId, bool enabled = true, bool checkItem = false,
                    bool checked = false, QMenu* submenu = nullptr);
    bool AppendSeparator();
    QMenu* Menu() const { return m_menu; }
    int Position() const { return m_position; }

private:
    QPointer<QWidget> m_owner;
    QMenu* m_menu;
    int m_position = 0;
};
