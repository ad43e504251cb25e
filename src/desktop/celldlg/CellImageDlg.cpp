/*
 * Lists the pictures of the image cells being edited and lets the user add files or delete
 * entries. The buttons change m_rows, and ShowRows then rebuilds the visible list from it, so the
 * list holds no data of its own. ApplyChanges passes the pending additions and deletions to
 * m_rows, which does the writing.
 */
#include "celldlg/CellImageDlg.h"

#include "celldlg/CellDlgPrompts.h"
#include "celldlg/DataCellDlg.h"

#include "app/controls/SmallControls.h"
#include "settings/StrCommon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

CellImageDlg::CellImageDlg(CDataCellDlg& dlg, QWidget* parent)
    : QWidget(parent), m_rows(dlg.GetCells()), m_list(new ListCtrlZebra(this)),
      m_add(new QPushButton(QStringLiteral("#Add from file"), this)),
      m_delete(new QPushButton(QStringLiteral("#Delete"), this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_add);
    buttons->addWidget(m_delete);
    buttons->addStretch();
    layout->addLayout(buttons);
    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    QStringList headings;
    for (int column : m_rows.Columns())
        headings << CellImageRows::Heading(column);
    m_list->setHeaderLabels(headings);
    m_list->header()->setSectionResizeMode(QHeaderView::Stretch);
    connect(m_add, &QPushButton::clicked, this, &CellImageDlg::OnAddFromFile);
    connect(m_delete, &QPushButton::clicked, this, &CellImageDlg::OnDelete);
    // A failed Load leaves no rows, so its result is not checked: the list then starts empty.
    m_rows.Load();
    ShowRows();
}

// Item positions must equal the row indexes in m_rows, because GetSelectedItems returns positions
// and OnDelete uses them as indexes; sorting the list would break that. Rebuilding also drops the
// selection.
void CellImageDlg::ShowRows()
{
    m_list->clear();
    const std::vector<int> columns = m_rows.Columns();
    for (int row = 0; row < int(m_rows.Rows().size()); ++row) {
        auto* item = new QTreeWidgetItem(m_list);
        for (int c = 0; c < int(columns.size()); ++c)
            item->setText(c, m_rows.Text(row, columns[size_t(c)]));
    }
}

std::vector<int> CellImageDlg::GetSelectedItems() const
{
    std::vector<int> rows;
    for (int i = 0; i < m_list->topLevelItemCount(); ++i)
        if (m_list->topLevelItem(i)->isSelected())
            rows.push_back(i);
    return rows;
}

void CellImageDlg::OnAddFromFile()
{
    QString path;
    if (GetCellDlgPrompts().AskPictureFile(this, path))
        AddFile(path);
}

void CellImageDlg::AddFile(const QString& path)
{
    if (m_rows.AddFile(path) == CellImageRows::AddResult::NotFound)
        GetCellDlgPrompts().Message(this, g_strCommon.Error, QStringLiteral("File not found!!!"),
                                    ICellDlgPrompts::Icon::Error);
    ShowRows();
}

void CellImageDlg::OnDelete()
{
    // Indexes are collected before the first row goes; the list still shows the old rows until
    // ShowRows runs.
    m_rows.Remove(GetSelectedItems());
    ShowRows();
}

bool CellImageDlg::ApplyChanges()
{
    return m_rows.ApplyChanges();
}
