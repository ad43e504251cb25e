#pragma once

#include "celldlg/limits/LimitLevelsModel.h"

#include <QComboBox>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class CLimitsTool2;
class I_Db;
class LimitsPack;

// One level box: a drop-down of the severity levels, painted in the chosen
// level's colour.
class CColorCombo_v2 : public QComboBox
{
    Q_OBJECT
public:
    explicit CColorCombo_v2(QWidget* parent);
    // name, colour (0x00BBGGRR) and id per item.
    void AddLevel(const SeverityRec& level);
    int SelectedColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One value label above the boundary it marks.
class CPositionEdit : public QWidget
{
    Q_OBJECT
public:
    CPositionEdit(CLimitsTool2* tool, int index);
    void SetIndex(int index) { m_index = index; }
    int Index() const { return m_index; }
    // The label's bottom centre stands on (x, y); it keeps its size.
    void SetAnchor(int x, int y);
    QPoint Anchor() const { return m_anchor; }
    bool IsHovered() const { return m_hover; }
    // Sizes the label to its text.
    void FitToText();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CLimitsTool2* m_tool;
    int m_index;
    QPoint m_anchor;
    bool m_hover = false;
};

// The levels editor of one limit pack: level boxes side by side in the lower
// half, value labels on their boundaries in the upper half. Its state reaches
// the pack only through WriteToPack.
class CLimitsTool2 : public QWidget
{
    Q_OBJECT
public:
    // pack and db are not owned; pack may be null.
    CLimitsTool2(const QRect& rect, LimitsPack* pack, I_Db* db, QWidget* parent);
    ~CLimitsTool2() override;

    bool WriteToPack();
    CLimitLevelsModel& Model() { return m_model; }
    const std::vector<CColorCombo_v2*>& Boxes() const { return m_boxes; }
    const std::vector<CPositionEdit*>& ValueLabels() const { return m_labels; }

    void AddLimitValue();
    void EditValue(int index);
    void DeleteSelectedValues();
    void RemoveValue(int index);
    void ToggleLabel(int index);
    void LabelMenu(int index, const QPoint& globalPos);

    // How a value is asked (caption, label, in/out text; true on OK). Tests
    // replace the dialog; null restores it.
    using ValueAsker = std::function<bool(QWidget* parent, const QString& caption, const QString& label,
                                          QString& text)>;
    static void SetValueAsker(ValueAsker asker);
    // The font of the labels after fitting them into the upper half.
    QFont LabelFont() const { return m_labelFont; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    CLimitLevelsModel::Rect ClientRect() const;
    // Asks for a number until one is typed or the dialog is cancelled.
    bool AskValue(const QString& caption, QString& text);
    void Rebuild();
    void Relayout();
    void FitFont();

    I_Db* m_db;
    CLimitLevelsModel m_model;
    QFont m_labelFont;
    std::vector<CColorCombo_v2*> m_boxes;
    std::vector<CPositionEdit*> m_labels;
};

// Said when Return is pressed in the limit value dialog with nothing typed.
QString EmptyLimitValueText();
