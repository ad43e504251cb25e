/*
 * Puts the route lines on screen and turns user input into calls on the rules object, which owns
 * the lines and calls back through the view and prompt interfaces the widget implements itself.
 * Commands and the delete key pass on the current selection; a drop is decoded to plant-tree items
 * and passed with the line under the pointer. Lines taken by RemoveCellItems are made again later
 * from a timer. The line pressed last is kept for a drag and forgotten when a line is hidden. Init
 * registers the drop target and fills the list.
 */
#include "route_collector_widgets/RouteList.h"

#include "graph/ColorScheme.h"
#include "route_collector_widgets/RouteDragPayload.h"
#include "route_collector_widgets/RouteItem.h"
#include "route_collector_widgets/RouteName.h"
#include "model/TreeItem.h"
#include "model/dbinterface/Route.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int kIconSize = 16;
constexpr int kRouteDragEffects = kDropEffectCopy | kDropEffectMove | kDropEffectLink;

std::uint16_t TreeFormat()
{
    return DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB));
}

QFont LineFont(const I_TreeItem* item)
{
    const auto* line = dynamic_cast<const RouteItem*>(item);
    // The scheme's fonts are shared with other threads: draw with a copy.
    return GetGraphColorScheme()->Font(line && line->IsCellLine() ? SchemeEntry::treeDtCell
                                                                  : SchemeEntry::treeBranch);
}

} // namespace

void CRouteList::RemoveCellItems(const I_DB_TreeItem* item)
{
    m_rules.RemoveCellItems(item);
    // One timer serves a run of removals: while it is pending, further items only add to what the
    // rules have waiting. Three cells deleted in one event lead to one ShowStoredLines call.
    if (!m_linesPending)
        ShowStoredLinesLater(0);
}

void CRouteList::ShowStoredLinesLater(int delayMs)
{
    // The deletion goes on in this event: it comes back to the event loop only
    // inside a box it shows, while the items it deletes may still be freed.
    m_linesPending = true;
    // The list is the timer's context object, so a pending call is dropped when the list is
    // destroyed.
    QTimer::singleShot(delayMs, this, [this] {
        // While a modal box is up the look is repeated every 50 ms and m_linesPending stays set,
        // so RemoveCellItems starts no second timer.
        if (QApplication::activeModalWidget()) {
            constexpr int kRecheckMs = 50;
            ShowStoredLinesLater(kRecheckMs);
            return;
        }
        // Cleared before the lines are made again, so a removal from here on starts a timer of its
        // own.
        m_linesPending = false;
        m_rules.ShowStoredLines();
    });
}

// The rules get this list as view and prompts while it is still under construction. Their
// constructor only stores the pointers and must not call through them.
CRouteList::CRouteList(I_Db* db, CRouteWnd* owner, QWidget* parent)
    : CMyTree(parent), m_rules(db, this, this), m_owner(owner),
      m_routeIcon(QIcon::fromTheme(QStringLiteral("map-flat")))
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
}

CRouteList::~CRouteList() = default;

void CRouteList::SetPrompts(IRouteListPrompts* prompts)
{
    // Null brings the list's own boxes back; the cast gives both arms of the conditional the same
    // type.
    m_rules.SetPrompts(prompts ? prompts : static_cast<IRouteListPrompts*>(this));
}

void CRouteList::Init()
{
    // Init may run again to refill the list; the viewport is registered for drops only the first
    // time.
    if (!m_dropRegistered) {
        m_dropRegistered = true;
        Register(viewport());
        AddFormat(TreeFormat());
    }
    m_rules.Fill();
}

std::vector<RouteItem*> CRouteList::SelectedLines() const
{
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    std::vector<RouteItem*> lines;
    for (I_TreeItem* item : items)
        if (auto* line = dynamic_cast<RouteItem*>(item))
            lines.push_back(line);
    return lines;
}

bool CRouteList::IsEnabled(RouteListCommand command) const
{
    return CRouteListRules::IsEnabled(command, SelectedLines());
}

bool CRouteList::Run(RouteListCommand command)
{
    switch (command) {
    case RouteListCommand::New: return m_rules.NewRoute();
    case RouteListCommand::Delete: return m_rules.DeleteSelected(SelectedLines());
    case RouteListCommand::DeleteItems: return m_rules.DeleteSelectedItems(SelectedLines());
    case RouteListCommand::Rename: return m_rules.RenameSelected(SelectedLines());
    }
    return false;
}

void CRouteList::DeleteSelection() { m_rules.DeleteKey(SelectedLines()); }

void CRouteList::AfterLButtonDown(Qt::KeyboardModifiers, int x, int y)
{
    // A press that finds no route line stores null, and BeginDrag then falls back on the caret
    // item.
    m_pressLine = dynamic_cast<RouteItem*>(ItemFromPoint(QPoint(x, y)));
}

// The bytes carry a handle and a count, not the items themselves. The handle must resolve to a
// registered vector whose size equals the count; on failure items is left untouched.
bool CRouteList::ResolveTreeItems(const QByteArray& bytes, std::vector<I_DB_TreeItem*>& items) const
{
    TreeLBPayload payload;
    if (!DecodePayload(bytes, payload) || payload.count < 0)
        return false;
    const auto* dragged = DragHandles::Resolve<std::vector<I_DB_TreeItem*>>(payload.items);
    if (!dragged || dragged->size() != size_t(payload.count))
        return false;
    items = *dragged;
    return true;
}

int CRouteList::DragOver(std::uint16_t formatId, const QByteArray& bytes, int, const QPoint& point)
{
    QWidget* frame = window();
    frame->raise();
    frame->activateWindow();
    setFocus(Qt::OtherFocusReason);
    std::vector<I_DB_TreeItem*> items;
    if (formatId == 0 || formatId != TreeFormat() || !ResolveTreeItems(bytes, items))
        return kDropEffectNone;
    return m_rules.DropEffect(items, dynamic_cast<RouteItem*>(ItemFromPoint(point)));
}

int CRouteList::Drop(std::uint16_t formatId, const QByteArray& bytes, int effect, const QPoint& point)
{
    std::vector<I_DB_TreeItem*> items;
    if (formatId == 0 || formatId != TreeFormat() || !ResolveTreeItems(bytes, items))
        return 0;
    // The effect has to agree with what lies under the pointer: copy without a line and link over
    // a line both return 0 before the rules are asked.
    auto* line = dynamic_cast<RouteItem*>(ItemFromPoint(point));
    // Copy over a line adds to its route; link over empty space makes a route.
    if ((effect == kDropEffectCopy) != (line != nullptr))
        return 0;
    return m_rules.Drop(items, line) ? 1 : 0;
}

QByteArray CRouteList::RoutePayloadFor(std::vector<CRoute*>& routes, std::uint32_t& handle)
{
    handle = DragHandles::Add(&routes);
    RoutePayload payload;
    payload.routes = handle;
    payload.count = std::int32_t(routes.size());
    return EncodePayload(payload);
}

void CRouteList::BeginDrag()
{
    RouteItem* line = m_pressLine ? m_pressLine : dynamic_cast<RouteItem*>(GetCaretItem());
    if (!line || !line->Route || !m_rules.Contains(line))
        return;
    // The payload's handle refers to this local vector, so the vector has to outlive StartDrag,
    // and the handle is removed before the vector goes out of scope.
    std::vector<CRoute*> routes{line->Route};
    std::uint32_t handle = 0;
    const QByteArray bytes = RoutePayloadFor(routes, handle);
    StartDrag(this, RouteDragFormatId(), kRouteDragEffects, bytes);
    DragHandles::Remove(handle);
}

void CRouteList::DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* item) const
{
    const auto* line = dynamic_cast<const RouteItem*>(item);
    if (!line)
        return;
    painter.save();
    painter.setFont(LineFont(item));
    QRect text = content;
    if (line->IsRouteLine()) {
        // With content.left() at 0 the icon covers x 2 to 17, as QRect::right() is the last pixel
        // inside, and the text starts at 17 + 1 + 5 = 23.
        const QRect icon(content.left() + 2, content.top() + 2, kIconSize, kIconSize);
        m_routeIcon.paint(&painter, icon);
        text.setLeft(icon.right() + 1 + 5);
    }
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line->GetName());
    painter.restore();
}

int CRouteList::GetRowHeight(I_TreeItem* item) const
{
    const int height = QFontMetrics(LineFont(item)).height();
    const auto* line = dynamic_cast<const RouteItem*>(item);
    return line && line->IsRouteLine() ? std::max(height, kIconSize + 4) : height;
}

QBrush CRouteList::GetRowBrush(I_TreeItem* item) const
{
    // All lines of one route share the colour of the route's place in the list.
    const auto* line = dynamic_cast<const RouteItem*>(item);
    // Route is null while DeleteSelected takes down the lines of a deleted route, so it is tested
    // before the index is read. Places 0, 2 and 4 get the tint, 1 and 3 an empty brush.
    if (line && line->Route && line->Route->GetIndex() % 2 == 0)
        return QBrush(QColor(255, 250, 205));
    return QBrush();
}

void CRouteList::ShowLine(RouteItem* line)
{
    CMyTree::AddItem(line, false);
}

void CRouteList::HideLine(RouteItem* line)
{
    // The line may go with its descendants: forget the pressed one.
    m_pressLine = nullptr;
    RemoveItemRows(line, false);
}

void CRouteList::ExpandLine(RouteItem* line)
{
    if (!line->IsExpanded())
        ExpandItem(line, false);
}

void CRouteList::SetRedraw(bool on)
{
    setUpdatesEnabled(on);
    if (on)
        viewport()->update();
}

void CRouteList::Repaint() { viewport()->update(); }

bool CRouteList::AskRouteName(bool newRoute, QString& name)
{
    CRouteName dialog(this, newRoute);
    dialog.Name = name;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // Written only after OK, so a cancelled dialog leaves the caller's name as it was.
    name = dialog.Name;
    return true;
}

void CRouteList::Message(const QString& text, const QString& caption, bool warning)
{
    if (warning)
        QMessageBox::warning(this, caption, text);
    else
        QMessageBox::information(this, caption, text);
}

bool CRouteList::AskYesNo(const QString& text, const QString& caption, bool warning)
{
    QMessageBox box(warning ? QMessageBox::Warning : QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No, this);
    return box.exec() == QMessageBox::Yes;
}
