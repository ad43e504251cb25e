#pragma once

#include <QTableView>

class CLBDataList;

// The thin view of the data list: draws the rows (stripes, selection, alarm
// discs), fits the columns to its width, mirrors the list's selected row and
// hands clicks and navigation keys back to it.
class CLBDataListView : public QTableView
{
    Q_OBJECT
public:
    explicit CLBDataListView(CLBDataList* list, QWidget* parent = nullptr);

    CLBDataList* GetList() const { return m_list; }
    // Column widths from their contents, spread over the width left of the
    // vertical scroll bar.
    void FitColumns();

    // Left and Right move like Up and Down; other keys stay as they are.
    static int MapKey(int key);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void FollowSelectedRow(int row);
    // After a cell was shown: its newest row, selected, whole in view.
    void ShowSelectedRowWhole();

    CLBDataList* m_list = nullptr;
    bool m_following = false;
};
