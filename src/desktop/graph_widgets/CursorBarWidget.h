#pragma once

#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>

class CCurbarEditItemOD;
class CCursorbar;
class QLineEdit;

// The cursor bar on screen: paints the bar's cells and opens a value editor
// exactly over a value box. The graph window sets an editor hook that opens its
// in-place editor; without one a plain line edit is used. The editor reports
// its text when it loses the focus (Enter and Escape hand the focus back).
class CCursorBarWidget : public QWidget
{
public:
    // The editor hook: open an editor over box (widget pixels) with the text,
    // read-only when asked, and call done with the text when it closes.
    using EditorHook = std::function<void(QWidget* host, const QRect& box, const QString& text, bool readOnly,
                                          std::function<void(const QString&)> done)>;

    // bar: the rules, not owned; its owner window is the parent.
    CCursorBarWidget(CCursorbar* bar, QWidget* parent);

    void SetEditorHook(EditorHook hook) { m_hook = std::move(hook); }
    // Position and size after the parent's resize (the bar's UpdatePosition).
    void UpdatePosition();
    // The plain editor while one is open (no hook); null otherwise.
    QLineEdit* OpenEditor() const { return m_editor; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void OpenPlainEditor(const QRect& box, const QString& text, bool readOnly,
                         std::function<void(const QString&)> done);

    CCursorbar* m_bar;
    EditorHook m_hook;
    QLineEdit* m_editor = nullptr;
};
