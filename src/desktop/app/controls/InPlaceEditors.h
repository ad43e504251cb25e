#pragma once

#include "app/controls/EditorLogic.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

// Self-closing editors over a cell. Nobody keeps them: each closes itself after it
// committed and is deleted with its window. Only the editor with the focus commits,
// so at most one is active.

// Edit box of the property grids and the cursor bar: Enter and Escape commit.
class CFloatingEditBox : public QLineEdit
{
    Q_OBJECT
public:
    // Child of owner over rect with owner's font, holding text (wholly selected) and
    // the focus; border for the integer kind.
    CFloatingEditBox(QWidget* owner, const QRect& rect, ICallBack* sink, const QString& text, bool border);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> m_owner;
    FloatingEditBoxLogic m_logic;
};

// Drop-down of the property grids. Escape cancels; Enter, the end of a selection and
// the loss of focus deliver the text; OnEditorClosed when it is gone.
class CFloatingComboBox : public QComboBox
{
    Q_OBJECT
public:
    // editable: an editable drop-down, else a list opened at once. selected -1: none
    // (the edit text is then editText).
    CFloatingComboBox(QWidget* owner, const QRect& rect, ICallBack* sink, const QStringList& items, int selected,
                      bool editable, const QString& editText = QString());
    ~CFloatingComboBox() override;

    void hidePopup() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void RequestClose();

    QPointer<QWidget> m_owner;
    FloatingComboLogic m_logic;
    bool m_activated = false;
};

// Edit box of a list property editor's cell: writes the bound string and tells the cell.
class CFloatingEdit : public QLineEdit
{
    Q_OBJECT
public:
    CFloatingEdit(QWidget* list, int flags, const QRect& rect, CEditResponse* cell, QString* bound);
    ~CFloatingEdit() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QPointer<QWidget> m_list;
    CellEditLogic m_logic;
};

// Drop-down of a list property editor's cell.
class CFloatingCombo : public QComboBox
{
    Q_OBJECT
public:
    // dropDownList: not editable, opened at once.
    CFloatingCombo(QWidget* list, bool dropDownList, int flags, const QRect& rect, CEditResponse* cell,
                   const QStringList& items, QString* bound);
    ~CFloatingCombo() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CommitAndClose();

    QPointer<QWidget> m_list;
    CellEditLogic m_logic;
};

// Paints a window now, while the user-interface thread is busy, without running
// other events (the information popup's repaint).
void PumpPaintMessages(QWidget* window);
