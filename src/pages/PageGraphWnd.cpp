/*
 * Draws a framed placeholder for one graph and answers questions about its cells from the
 * parameters it owns. FirstCell and GetAlarmLevel look the entries' cell ids up in the database's
 * tree on each call, so no cell pointer is kept and a missing tree or cell is passed over. Paint
 * serves both the screen, through paintEvent, and other painters, through DrawTo. On destruction
 * the window takes itself off its page.
 */
#include "pages/PageGraphWnd.h"

#include "app/RibbonLayout.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/GraphParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/Protocol.h"
#include "model/dbinterface/SeverityRec.h"
#include "pages/Tab.h"

#include <QMouseEvent>
#include <QPainter>

CPageGraphWnd::CPageGraphWnd(PageGraphKind kind, GraphParams* params, I_Db* db, QWidget* page)
    : QWidget(page), m_kind(kind), m_params(params), m_db(db)
{
    // Closing the window deletes it, so it must be created with new and not be used after close().
    setAttribute(Qt::WA_DeleteOnClose);
    setFocusPolicy(Qt::StrongFocus);
}

CPageGraphWnd::~CPageGraphWnd()
{
    // When the page itself is being destroyed, its children go in the QWidget destructor. Its CTab
    // part is gone by then, the cast gives null and RemoveWindow is not called on a half-destroyed
    // page.
    if (CTab* page = qobject_cast<CTab*>(parentWidget()))
        page->RemoveWindow(this);
}

ProtocolItem* CPageGraphWnd::MakeProtocolItem() const
{
    // The item is not kept here; it belongs to the caller.
    auto* item = new ProtocolItem;
    FillRecordPlace(*item);
    item->Type = ProtocolItem::kGraph;
    item->text = m_params->ToText();
    return item;
}

QString CPageGraphWnd::GetCaption() const
{
    QStringList names;
    for (const SVPXCRec* cell : m_params->Cells) {
        if (!cell->DCName.isEmpty())
            names.push_back(cell->DCName);
    }
    return names.join(QStringLiteral(", "));
}

bool CPageGraphWnd::ContainsCell(const CDataCell* cell) const
{
    if (!cell)
        return false;
    for (const SVPXCRec* entry : m_params->Cells) {
        // Compared by id, not by pointer, so a different object for the same cell matches too.
        if (entry->DataCellId == cell->ID)
            return true;
    }
    return false;
}

// The result is true even without a tree or a severity, so callers have to test level for -1.
bool CPageGraphWnd::GetAlarmLevel(int& level) const
{
    level = -1;
    I_DB_TreeItem* root = m_db ? m_db->TreeRoot.Get() : nullptr;
    if (!root)
        return true;
    // The most severe level by rank, not by id.
    int worstRank = 0;
    for (const SVPXCRec* entry : m_params->Cells) {
        const CDataCell* cell = entry->DataCellId > 0 ? FindDataCellById(root, entry->DataCellId) : nullptr;
        SeverityRec severity;
        if (!cell || cell->GetSeverityId() <= 0 || !m_db->GetSeverity(cell->GetSeverityId(), severity))
            continue;
        // Id 7 with rank 2 followed by id 3 with rank 5 gives level 3. On equal ranks the first
        // cell wins, and a rank of 0 or below is never taken.
        if (severity.Severity > worstRank) {
            worstRank = severity.Severity;
            level = severity.ID;
        }
    }
    return true;
}

CDataCell* CPageGraphWnd::GetCurrentCell() { return FirstCell(); }

CDataCell* CPageGraphWnd::FirstCell() const
{
    I_DB_TreeItem* root = m_db ? m_db->TreeRoot.Get() : nullptr;
    if (!root)
        return nullptr;
    // The first entry that can be found wins, not simply the first entry: with ids 0, 12 and 15
    // and no cell 12 in the tree, the result is cell 15.
    for (const SVPXCRec* entry : m_params->Cells) {
        if (entry->DataCellId > 0) {
            if (CDataCell* cell = FindDataCellById(root, entry->DataCellId))
                return cell;
        }
    }
    return nullptr;
}

void CPageGraphWnd::ReloadGraph(bool)
{
    ++m_reloads;
    update();
}

UnitDesc CPageGraphWnd::GetDisplayUnit() const
{
    UnitDesc unit;
    GetCellDisplayUnit(FirstCell(), unit);
    return unit;
}

bool CPageGraphWnd::GetTime(double&) const { return false; }

// Each part is optional: a null painter with a title pointer only fetches the caption, and a
// non-zero refresh also schedules a repaint of the window on screen.
bool CPageGraphWnd::DrawTo(QPainter* painter, const QRect& target, const QRect&, QString* title, int refresh)
{
    if (title)
        *title = GetCaption();
    if (painter)
        Paint(*painter, target);
    if (refresh)
        update();
    return true;
}

void CPageGraphWnd::Paint(QPainter& painter, const QRect& r) const
{
    // The painter may belong to a caller of DrawTo, so its pen and other state are put back at the
    // end.
    painter.save();
    painter.fillRect(r, QColor(250, 250, 250));
    // A window lower than 20 pixels is all caption bar; at height 12 the bar takes 12 and nothing
    // is left below it.
    const int caption = std::min(20, r.height());
    const QRect bar(r.left(), r.top(), r.width(), caption);
    painter.fillRect(bar, hasFocus() ? QColor(153, 180, 209) : QColor(191, 205, 219));
    painter.setPen(Qt::black);
    painter.drawText(bar.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, GetCaption());
    painter.setPen(QColor(128, 128, 128));
    // An outlined rectangle reaches one pixel further right and down than its size, so it is
    // shrunk by one to stay inside r.
    painter.drawRect(r.adjusted(0, 0, -1, -1));
    painter.drawText(r.adjusted(0, caption, 0, 0), Qt::AlignCenter, GraphWndClassName(m_kind));
    painter.restore();
}

void CPageGraphWnd::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Paint(painter, rect());
}

void CPageGraphWnd::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    update();
    // The base class ignores the press, so it travels on to the page beneath.
    QWidget::mousePressEvent(event);
}

void CPageGraphWnd::GetGraphTypeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.clear();
    for (const RibbonSubItem& item : GetDefaultGraphTypeItems()) {
        GraphRibbonEntry entry;
        entry.text = AppText(item.text);
        entry.commandId = item.id;
        entry.image = item.smallImage;
        entries.push_back(entry);
    }
}

void CPageGraphWnd::GetCursorTypeList(std::vector<GraphRibbonEntry>& entries)
{
    entries.clear();
    // The default cursor list holds the types 0 to 9 in order.
    int type = 0;
    for (const RibbonSubItem& item : GetDefaultCursorItems()) {
        GraphRibbonEntry entry;
        entry.text = AppText(item.text);
        // The value is the item's position in the default list, so reordering that list would
        // change which type each entry selects.
        entry.value = type++;
        entries.push_back(entry);
    }
}
