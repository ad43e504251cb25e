#pragma once

#include <QWidget>

class CHSplitWnd;

// The left pane of a database window: the plant tree over the data list with
// the lying bar between them. The tree and the list belong to the database
// window; this container makes and deletes only the bar, and keeps the bar's
// position in the user settings while the list is shown.
class CTreeSplit : public QWidget
{
    Q_OBJECT
public:
    CTreeSplit(QWidget* tree, QWidget* dataList, QWidget* parent = nullptr);
    // Stores the bar's ratio (clamped) into DataListWndRelSize when the list
    // is shown; a hidden list leaves the stored value alone.
    ~CTreeSplit() override;

    CHSplitWnd* GetBar() const { return m_bar; }
    // Shown: the stored ratio back; hidden: the tree takes the whole height.
    void SetDataListShown(bool shown);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_tree = nullptr;
    QWidget* m_dataList = nullptr;
    CHSplitWnd* m_bar = nullptr;
};
