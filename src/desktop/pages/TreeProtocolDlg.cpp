/*
 * Shows the rows held by m_rules in a two-column list and passes the chosen one back to be opened
 * or deleted. The action button and a double click both end in OnAction, which finds the row by
 * its position, so the list must keep the order of m_rules.Rows(). FillList runs at the start and
 * again when an action reports changed rows. Delete questions come back from the rules through
 * AskDelete, answered by the caller's function or by a message box.
 */
#include "pages/TreeProtocolDlg.h"

#include "app/AppTexts.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Dialog units of the resource at the usual 1.5 / 1.625 pixel scale.
constexpr int Dx(int units) { return units * 3 / 2; }
// Integer arithmetic drops the fraction: Dy(135) is 1755 / 8 = 219 pixels.
constexpr int Dy(int units) { return units * 13 / 8; }

} // namespace

// m_rules gets a lambda that calls back into this dialog. It runs when Act asks its question, by
// which time m_ask is set.
TreeProtocolDlg::TreeProtocolDlg(I_Db* db, int mode, TreeProtocolRules::OpenRecord open, QWidget* parent,
                                 TreeProtocolRules::AskYesNo ask)
    : QDialog(parent),
      m_ask(std::move(ask)),
      m_rules(db, mode, [this](const QString& text, const QString& caption) { return AskDelete(text, caption); },
              std::move(open)),
      m_list(new QTreeWidget(this)),
      m_action(new QPushButton(this)),
      m_close(new QPushButton(this))
{
    setFixedSize(Dx(323), Dy(135));
    setWindowTitle(m_rules.ActionText());
    m_action->setText(m_rules.ActionText());
    m_close->setText(AppText("Common", "Close", "Close"));
    m_list->setGeometry(Dx(7), Dy(7), Dx(233), Dy(114));
    m_action->setGeometry(Dx(266), Dy(7), Dx(50), Dy(14));
    m_close->setGeometry(Dx(260), Dy(111), Dx(56), Dy(14));

    m_list->setRootIsDecorated(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setAllColumnsShowFocus(true);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({AppText("Common", "Name", "Name"), TreeProtocolText("TemplateOrReport", "Type")});
    m_list->headerItem()->setTextAlignment(1, Qt::AlignCenter);
    m_list->header()->setStretchLastSection(false);
    LayoutColumns();

    // Any click into the list, on a row or not, sets the button.
    m_list->viewport()->installEventFilter(this);
    connect(m_list, &QTreeWidget::itemDoubleClicked, this, [this] { OnAction(); });
    connect(m_action, &QPushButton::clicked, this, [this] { OnAction(); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);

    FillList();
    m_action->setEnabled(!m_list->selectedItems().isEmpty());
    m_action->setFocus();
}

void TreeProtocolDlg::LayoutColumns()
{
    // Column 1 is as wide as its heading (at least 100 px); column 0 takes the rest.
    const QFontMetrics metrics(m_list->header()->font());
    const int typeWidth = std::max(100, metrics.horizontalAdvance(TreeProtocolText("TemplateOrReport", "Type")) + 16);
    m_list->setColumnWidth(1, typeWidth);
    // The client width before the list is first laid out: its frame taken off.
    const int client = m_list->width() - 2 * m_list->frameWidth();
    // With a frame of 1 pixel and a type column of 100, the name column gets 349 - 2 - 100 - 2 =
    // 245 pixels. A heading too wide for the list gives 0 instead of a negative width.
    m_list->setColumnWidth(0, std::max(0, client - typeWidth - 2));
}

void TreeProtocolDlg::FillList()
{
    m_list->clear();
    m_rules.Fill();
    for (const auto& row : m_rules.Rows()) {
        auto* item = new QTreeWidgetItem(m_list, {row.name, row.kind});
        item->setTextAlignment(1, Qt::AlignCenter);
    }
}

bool TreeProtocolDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Queued, so the check runs after the list has handled the release itself and reads the
    // resulting selection.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease)
        QMetaObject::invokeMethod(this, [this] { OnListClicked(); }, Qt::QueuedConnection);
    return QDialog::eventFilter(watched, event);
}

void TreeProtocolDlg::OnListClicked() { m_action->setEnabled(!m_list->selectedItems().isEmpty()); }

void TreeProtocolDlg::OnAction()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // Act returns false after opening or a refused delete; the list and its selection then stay as
    // they are.
    if (m_rules.Act(m_list->indexOfTopLevelItem(selected.first())))
        FillList();
}

bool TreeProtocolDlg::AskDelete(const QString& text, const QString& caption)
{
    if (m_ask)
        return m_ask(text, caption);
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Yes | QMessageBox::No, this);
    return box.exec() == QMessageBox::Yes;
}
