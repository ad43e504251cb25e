/*
 * Shows a database's item tree as painted rows and turns clicks, keys and drags on them into
 * selection changes, page updates and drag payloads. Rows come from m_root through Reload,
 * ShowSubtreeCollapsed and EnsureVisible; the row model calls MeasureRows for their heights, and
 * DrawRowContent paints icon, alarm disc and text from the same items. Heights are kept in
 * m_smallHeights, m_rowHeights and the row model, and CheckKeptHeights runs before they are used,
 * because a new colour scheme or icon setting makes them stale. Clicks, arrow keys and Tab jumps
 * meet in OnSelectionChanged. m_cellsWithoutData remembers cells by address, so Reload and
 * RemoveAllRows empty it.
 */
#include "tree/DBTree.h"

#include "tree/DbTreeHost.h"
#include "tree/TreeClipboard.h"
#include "tree/TreeFilter.h"
#include "tree/TreeRefresh.h"
#include "tree/TreeSelection.h"
#include "tree/TreeTexts.h"

#include "app/controls/DragFormats.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/GraphLayout.h"
#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/TreeParams.h"
#include "model/dbinterface/I_Db.h"
#include "model/dbinterface/OnlineUnitList.h"
#include "settings/UserGlobalSettings.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include <limits>

namespace {

// Stands for "not set" in a speed or a confirmation time, so both are compared with it before a
// marker is shown.
constexpr double kNoValue = std::numeric_limits<double>::max();
constexpr int kDiscSize = 8;
constexpr int kDiscGap = 4;
constexpr int kIconGap = 4;
// Floor for the measured text height; with the 4 pixels GetItemHeight adds, no row gets lower than
// 14.
constexpr int kMinTextHeight = 10;
// Every drop effect, the placement modes included.
constexpr int kTreeDragEffects = 31;

// An unchecked cast. Null stays null, and MeasureRows and DrawRowContent test the result for it.
I_DB_TreeItem* AsDbItem(I_TreeItem* item)
{
    // Rows of the plant tree hold only plant items.
    return static_cast<I_DB_TreeItem*>(item);
}

// Answers false for null, so callers may pass a caret or parent that does not exist. A true answer
// is what permits the static_cast to CBranch.
bool IsBranch(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item && item->GetItemClass() == kItemClassCell;
}

// Relies on the three measuring point types having consecutive values from 1D to 3D. The branch
// must not be null.
bool IsPoint(const CBranch* branch)
{
    return branch->Type >= kBranchMeasPoint1D && branch->Type <= kBranchMeasPoint3D;
}

// Trailing commas and blanks of a marker list go before it is bracketed.
QString Bracketed(QString list)
{
    // The list is a copy, so the caller's string keeps its separators: "A, B, " comes back as "
    // [A, B]". An empty list would give " []", which is why callers test for that first.
    while (!list.isEmpty() && (list.back() == u',' || list.back() == u' '))
        list.chop(1);
    return QStringLiteral(" [") + list + QStringLiteral("]");
}

const cUserGlobalSettings& Settings()
{
    return GetUserSettings();
}

// Rows as the base paints them; their heights from the running layout's
// measurement, so the view does not reach into every item a second time.
class DbTreeRowDelegate : public QStyledItemDelegate
{
public:
    explicit DbTreeRowDelegate(CDBTree* tree) : QStyledItemDelegate(tree), m_tree(tree) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        m_tree->PaintRow(*painter, option.rect, index.row());
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(option.rect.width(), m_tree->LayoutRowHeight(index.row()));
    }

private:
    CDBTree* m_tree;
};

} // namespace

CDBTree::CDBTree(I_DB_TreeItem* root, IDbTreeHost* host, QWidget* parent)
    : CMyTree(parent), m_root(root), m_host(host), m_filter(std::make_unique<TreeFilter>(this, 0))
{
    // The member's own initialiser leaves zeros, and a zero would pass for a known height; -1
    // marks a height not yet measured. This has to precede the first measurement.
    m_smallHeights.fill(-1);
    // The view neither owns its delegate nor deletes the one it replaces. The old one is therefore
    // fetched before the exchange and deleted after it, while the new one belongs to the tree as
    // its parent.
    QAbstractItemDelegate* baseDelegate = itemDelegate();
    setItemDelegate(new DbTreeRowDelegate(this));
    delete baseDelegate;
    // A row's height changes only with the fonts, the icons and their settings,
    // which are checked before every layout: the row model keeps them.
    CheckKeptHeights();
    Rows().SetRowHeightsFunction(
        [this](I_TreeItem* const* items, int* heights, size_t count) { MeasureRows(items, heights, count); });
    RegisterDropFormats();
    Reload();
}

CDBTree::~CDBTree()
{
    // Marked rows would point into a tree that no window shows any more.
    TreeClipboard& clipboard = TreeClipboard::Instance();
    if (clipboard.MarkingWindow() == this)
        clipboard.Clear();
    // The filter was given a pointer to this tree, so it goes while the members are still alive.
    // Later code that tests m_filter then finds null.
    m_filter.reset();
    FreeIconCache();
}

I_Db* CDBTree::GetDb() const
{
    return m_root ? m_root->GetDb() : nullptr;
}

void CDBTree::Reload()
{
    // Answers kept from before the reload may no longer match the stored data.
    m_cellsWithoutData.clear();
    if (!m_root) {
        Rows().RemoveAllRows();
        return;
    }
    // A root that has a row is taken out together with the rows below it; otherwise the rows
    // belong to no current root and the whole model is emptied.
    if (FindItemIndex(m_root) >= 0)
        RemoveItemRows(m_root, false);
    else
        Rows().RemoveAllRows();
    if (IsBranch(m_root)) {
        // One walk closes every visible item and sums the alarm states up; with
        // all of them closed, the root's is the only row to show.
        static_cast<CBranch*>(m_root)->RecalcSeverity([](I_DB_TreeItem* item) {
            if (item->IsVisible() && item->IsExpanded())
                item->SetExpanded(false);
        });
        if (m_root->IsVisible())
            AddItem(m_root, false);
        ExpandItem(m_root, true);
    } else {
        // A root that is no branch has no RecalcSeverity walk to close its items, so the general
        // walk does it.
        ShowSubtreeCollapsed(m_root);
        ExpandItem(m_root, true);
    }
    viewport()->update();
}

void CDBTree::RemoveAllRows()
{
    // The set is keyed by cell address. Once the database frees its cells, a new cell could get an
    // old address and inherit the answer "no data".
    m_cellsWithoutData.clear();
    Rows().RemoveAllRows();
}

void CDBTree::SelectFirstRow()
{
    if (I_TreeItem* first = GetItemAt(0))
        SelectItem(first);
    viewport()->update();
}

// Walks the subtree depth first with an explicit stack, so a deep tree does not use up the call
// stack. An item is closed before its children are taken off, so children of a visible item find
// their parent closed and get no row of their own.
void CDBTree::ShowSubtreeCollapsed(I_DB_TreeItem* item)
{
    if (!item)
        return;
    std::vector<I_DB_TreeItem*> stack{item};
    while (!stack.empty()) {
        I_DB_TreeItem* current = stack.back();
        stack.pop_back();
        if (current->IsVisible()) {
            current->SetExpanded(false);
            I_DB_TreeItem* parent = current->GetParent();
            // A row is added only where it can be seen: for an item without parent, or below a
            // parent that is open and has a row itself.
            if (!parent || (parent->IsExpanded() && FindItemIndex(parent) >= 0))
                AddItem(current, false);
        }
        const auto& children = current->GetChildren();
        // Pushed last to first, so that they come off in order: children A, B, C go on as C, B, A,
        // and A with its whole subtree is handled before B.
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            // Asked for together, the children's scattered memory arrives in one wait.
            __builtin_prefetch(*it);
            stack.push_back(*it);
        }
    }
}

// Climbs until an ancestor has a row, then opens the parents from the top down as the calls
// return. With only the root shown and B below A below the root, the root is opened first, which
// gives A its row, and then A, which gives B its own.
void CDBTree::EnsureVisible(I_DB_TreeItem* item)
{
    if (!item || FindItemIndex(item) >= 0)
        return;
    I_DB_TreeItem* parent = item->GetParent();
    if (!parent)
        return;
    EnsureVisible(parent);
    ExpandItem(parent, false);
}

void CDBTree::GoToItem(I_DB_TreeItem* item)
{
    if (!item)
        return;
    // An item that already has a row keeps the tree's open and closed branches as they are;
    // parents are opened only for a missing one.
    if (FindItemIndex(item) < 0 && item->GetParent()) {
        EnsureVisible(item->GetParent());
        ExpandItem(item->GetParent(), true);
    }
    if (MoveSelectionTo(item))
        OnSelectionChanged();
}

bool CDBTree::MoveSelectionTo(I_DB_TreeItem* item)
{
    // The scroll position follows only a successful selection, and callers use the answer to skip
    // OnSelectionChanged when nothing was selected.
    if (!SelectItem(item))
        return false;
    SyncScrollFromRows();
    return true;
}

// The item only decides whether there is anything to do. Heights are kept by kind and picture, not
// by item, so those of all rows are dropped even when one item is named.
void CDBTree::UpdateItemHeights(I_DB_TreeItem* item)
{
    if (!item)
        item = m_root;
    if (!item)
        return;
    // The view needs to lay its rows out again to take the new heights.
    ForgetHeights();
    MeasureFonts();
    scheduleDelayedItemsLayout();
    viewport()->update();
}

void CDBTree::GetSelectedDbItems(std::vector<I_DB_TreeItem*>& items) const
{
    std::vector<I_TreeItem*> rows;
    GetSelectedItems(rows);
    // Appends: entries already in the vector stay, and the caller clears it if it wants the
    // selection alone.
    items.reserve(items.size() + rows.size());
    for (I_TreeItem* row : rows)
        items.push_back(AsDbItem(row));
}

void CDBTree::GetSelectedDataCells(std::vector<CDataCell*>& cells) const
{
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    TreeSelection::CollectDataCells(selected, cells);
}

void CDBTree::GetSelectionSubtrees(std::vector<I_DB_TreeItem*>& items) const
{
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    TreeSelection::CollectSubtrees(selected, items);
}

void CDBTree::MeasureFonts() const
{
    std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    // Comparing pointers is enough to notice a new scheme: m_measuredScheme shares ownership of
    // the old one, so its address cannot be reused meanwhile. A height of -1 means that the font
    // was never measured.
    if (scheme == m_measuredScheme && m_cellTextHeight >= 0 && m_branchTextHeight >= 0)
        return;
    m_measuredScheme = scheme;
    ForgetHeights();
    m_cellTextHeight = GetFontTextHeight(nullptr, &scheme->Font(SchemeEntry::treeDtCell));
    m_branchTextHeight = GetFontTextHeight(nullptr, &scheme->Font(SchemeEntry::treeBranch));
}

void CDBTree::CheckKeptHeights() const
{
    MeasureFonts();
    const cUserGlobalSettings& settings = Settings();
    // The size limit matters as well as the switch, since GetImageIcon passes it on with its
    // request and a picture's height can decide the row's height.
    if (settings.DisplayTreeIcons != m_heightsIcons || settings.MaxTreeIcoSize != m_heightsIconSize) {
        ForgetHeights();
        m_heightsIcons = settings.DisplayTreeIcons;
        m_heightsIconSize = settings.MaxTreeIcoSize;
    }
}

// The three stores must be emptied together. GetItemHeight answers from the first two without
// measuring and LayoutRowHeight asks only the row model, so one left filled would go on giving old
// heights.
void CDBTree::ForgetHeights() const
{
    m_rowHeights.clear();
    m_smallHeights.fill(-1);
    Rows().ForgetRowHeights();
}

void CDBTree::doItemsLayout()
{
    // Has to come before the uniform question below, which would otherwise be answered from
    // heights of the old fonts or icons.
    CheckKeptHeights();
    setUniformItemSizes(Rows().RowHeightsUniform());
    CMyTree::doItemsLayout();
}

// Inline, so that its fields stay in registers: returned from a call they went
// through memory and stalled every row measured.
inline CDBTree::HeightKind CDBTree::HeightKindOf(const I_DB_TreeItem* item)
{
    // A null item counts as a branch with id 0, so it still gets a height.
    const int itemClass = item ? item->GetItemClass() : kItemClassBranch;
    const bool branch = itemClass == kItemClassBranch;
    const bool cell = itemClass == kItemClassCell;
    const int id = cell ? static_cast<const CDataCell*>(item)->GetKind() : (item ? item->IcoId : 0);
    // Small ids, the usual case (a branch without picture has -1), are looked
    // up without hashing.
    const bool small = id >= -1 && id < kSmallHeightIds - 1;
    // Three blocks of 64 places: other items from 0, cells from 64, branches from 128. A branch
    // with id -1 gets 128 + 0 = 128, a cell of kind 5 gets 64 + 6 = 70, and a branch with id 62
    // gets 191, the last place. Id 63 is too large and gives -1.
    const int slot = small ? (int(branch) * 2 + int(cell)) * kSmallHeightIds + id + 1 : -1;
    return {branch, cell, id, slot};
}

void CDBTree::MeasureRows(I_TreeItem* const* items, int* heights, size_t count) const
{
    CheckKeptHeights();
    // Tells GetItemHeight to skip its own settings check for this run. It must be cleared at the
    // end, or later single calls would trust heights that nobody checked.
    m_heightsChecked = true;
    // The usual row, of a small id whose height is known, is answered here; the
    // others as one row.
    for (size_t i = 0; i < count; ++i) {
        I_DB_TreeItem* item = AsDbItem(items[i]);
        const int slot = item ? HeightKindOf(item).slot : -1;
        const int known = slot >= 0 ? m_smallHeights[size_t(slot)] : -1;
        heights[i] = known >= 0 ? known : GetItemHeight(item);
    }
    m_heightsChecked = false;
}

int CDBTree::LayoutRowHeight(int row) const
{
    return Rows().RowHeight(row);
}

// Looks in the array for small ids, then in the map, and measures only when both miss. The result
// depends on kind, id, fonts and icon settings alone, so one measured row answers for all others
// of its kind and id.
int CDBTree::GetItemHeight(I_DB_TreeItem* item) const
{
    if (!m_heightsChecked)
        CheckKeptHeights();
    const auto [branch, cell, id, slot] = HeightKindOf(item);
    if (slot >= 0 && m_smallHeights[size_t(slot)] >= 0)
        return m_smallHeights[size_t(slot)];
    // Bit 33 marks a branch, bit 32 a cell, and the low 32 bits hold the id. The cast to 32 bits
    // keeps a negative id out of the flag bits: a branch with id -1 becomes 0x2FFFFFFFF.
    const std::uint64_t key = (std::uint64_t(branch) << 33) | (std::uint64_t(cell) << 32) | std::uint32_t(id);
    if (const auto found = m_rowHeights.find(key); found != m_rowHeights.end())
        return found->second;
    const cUserGlobalSettings& settings = Settings();
    const int textHeight = branch ? m_branchTextHeight : m_cellTextHeight;
    // A text height of 13 gives a row of 17. An icon 24 high raises it to 26, while one 15 high
    // needs just 17 and changes nothing.
    int height = std::max(textHeight, kMinTextHeight) + 4;
    if (settings.DisplayTreeIcons) {
        if (const QImage* icon = GetItemIcon(item); icon && icon->height() + 2 > height)
            height = icon->height() + 2;
    }
    m_rowHeights.emplace(key, height);
    if (slot >= 0)
        m_smallHeights[size_t(slot)] = height;
    return height;
}

int CDBTree::GetRowHeight(I_TreeItem* item) const
{
    return GetItemHeight(AsDbItem(item));
}

// Null means a row without icon, either because icons are switched off or because none was found.
// Measuring and painting both ask here, so the reserved height and the drawn picture agree.
const QImage* CDBTree::GetItemIcon(I_DB_TreeItem* item) const
{
    if (!item || !Settings().DisplayTreeIcons)
        return nullptr;
    const QImage* picture = nullptr;
    if (IsCell(item))
        GetCellKindIcon(static_cast<CDataCell*>(item)->GetKind(), picture);
    else
        GetImageIcon(item->IcoId, picture);
    return picture;
}

bool CDBTree::GetCellKindIcon(int kind, const QImage*& picture) const
{
    picture = m_icons.GetCellKindIcon(kind);
    return picture != nullptr;
}

bool CDBTree::GetImageIcon(int imageId, const QImage*& picture) const
{
    picture = m_icons.GetImageIcon(GetDb(), imageId, Settings().MaxTreeIcoSize);
    return picture != nullptr;
}

void CDBTree::FreeIconCache()
{
    m_icons.Free();
    // Kept heights may come from the pictures just freed.
    ForgetHeights();
}

// Clears suffix first, unlike GetCellInfo, which appends. The answer is true when there is any
// text to show.
bool CDBTree::GetBranchInfo(CBranch* branch, QString& suffix) const
{
    suffix.clear();
    if (!branch)
        return false;
    if (m_filter) {
        if (branch == m_root && m_filter->IsActive())
            suffix += QStringLiteral(" [") + g_strAdditionalInfo.Filtered + QStringLiteral("]");
        if (m_filter->GetScopeItem() == branch)
            suffix += QStringLiteral(" [") + g_strAdditionalInfo.SelectMasterItem + QStringLiteral("]");
    }
    // The filter markers above appear even when the additional information is switched off;
    // everything below depends on that setting.
    if (!Settings().DisplayTreeExtInfo)
        return !suffix.isEmpty();

    QString list;
    auto add = [&list](const QString& marker) { list += marker + QStringLiteral(", "); };
    switch (branch->Type) {
    case kBranchMachine: add(g_strAdditionalInfo.ShortMachine); break;
    case kBranchMeasPoint1D: add(g_strAdditionalInfo.ShortPoint1D); break;
    case kBranchMeasPoint2D: add(g_strAdditionalInfo.ShortPoint2D); break;
    case kBranchMeasPoint3D: add(g_strAdditionalInfo.ShortPoint3D); break;
    default: break;
    }
    if (IsPoint(branch)) {
        CBranch* machine = branch->FindMachine();
        if (machine && machine != branch) {
            if (GroupXml* group = machine->FindPointGroup(branch, nullptr))
                add(group->GroupName);
        }
    }
    std::vector<BearingRec> bearings;
    if (branch->GetBearings(bearings) && !bearings.empty())
        add(g_strAdditionalInfo.BearingsDefined);
    if (branch->Speed_Hz > 0.0 && branch->Speed_Hz != kNoValue)
        add(g_strAdditionalInfo.SpeedDefined);
    if (IsPoint(branch) && !branch->GetOnlineInstrumentGuid().isEmpty())
        add(g_strAdditionalInfo.OnlineInstrDef);
    // A branch without parameter record takes part in online collection.
    if (branch->Params) {
        // Two things exclude a branch: its own flag, or a disabled unit that it names. A GUID for
        // which no unit is found does not exclude it.
        bool excluded = branch->Params->EnableInOnline == 0;
        const QString& guid = branch->Params->OnlineInstrument_GUID;
        if (!excluded && !guid.isEmpty() && branch->GetDb()) {
            OnlineUnitList* units = branch->GetDb()->GetOnlineUnits();
            IOnlineUnit* unit = units ? units->FindByGuid(guid) : nullptr;
            excluded = unit && unit->IsEnabled() == 0;
        }
        if (excluded)
            add(g_strAdditionalInfo.OnlineDisable);
    }
    if (!list.isEmpty())
        suffix += Bracketed(list);
    return !suffix.isEmpty();
}

int CDBTree::GetCellInfo(CDataCell* cell, QString& suffix) const
{
    if (!cell || !Settings().DisplayTreeExtInfo)
        return 1;
    QString list;
    auto add = [&list](const QString& marker) { list += marker + QStringLiteral(", "); };
    if (cell->ToRoute == 1)
        add(g_strAdditionalInfo.TransfToRoute);
    // A cell without parameter record takes part in online collection.
    if (cell->GetCellParams() && cell->GetEnableInOnline() == 0)
        add(g_strAdditionalInfo.OnlineDisable);
    const double confirmed = cell->GetConfirmDtTm();
    // Zero and kNoValue both mean that the cell was not confirmed.
    if (confirmed > 0.0 && confirmed < kNoValue)
        add(g_strAdditionalInfo.Confirmation);
    if (!list.isEmpty())
        suffix += Bracketed(list);
    return 1;
}

QString CDBTree::GetRowText(I_DB_TreeItem* item) const
{
    if (!item)
        return QString();
    QString text = item->GetName();
    QString suffix;
    if (IsBranch(item)) {
        if (GetBranchInfo(static_cast<CBranch*>(item), suffix))
            text += suffix;
    } else if (IsCell(item)) {
        GetCellInfo(static_cast<CDataCell*>(item), suffix);
        text += suffix;
    }
    return text;
}

// Later rules win. A selected branch is white, a selected cell keeps the base colour, an
// unselected cell without data is grey, and an item on the tree clipboard is red even while
// selected.
QColor CDBTree::GetRowTextColor(I_DB_TreeItem* item, bool selected, const QColor& baseText) const
{
    QColor colour = baseText;
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    if (IsBranch(item)) {
        colour = selected ? QColor(Qt::white) : ColorFromRef(scheme->Color(SchemeEntry::treeBranch));
    } else if (IsCell(item) && !selected) {
        colour = CellHasData(static_cast<CDataCell*>(item)) ? ColorFromRef(scheme->Color(SchemeEntry::treeDtCell))
                                                             : QColor(128, 128, 128);
    }
    if (item && TreeClipboard::Instance().Contains(item))
        colour = QColor(255, 0, 0);
    return colour;
}

// Asks in order of cost: the flag in the cell, then the kept answers, then the cell itself. Only a
// "no" is kept, and RefreshChangedItems removes it when the cell is read again.
bool CDBTree::CellHasData(CDataCell* cell) const
{
    if (cell->DbFlags & kCellFlagHasData)
        return true;
    if (m_cellsWithoutData.count(cell))
        return false;
    const bool hasData = cell->HasData();
    if (!hasData)
        m_cellsWithoutData.insert(cell);
    return hasData;
}

// Colour may be left unwritten when the answer is false, so callers must not use it then.
bool CDBTree::GetAlarmDiscColor(I_DB_TreeItem* item, int& colour) const
{
    if (!IsBranch(item) && !IsCell(item))
        return false;
    const int severity = item->GetSeverityId();
    I_Db* db = item->GetDb();
    return severity > 0 && db && db->GetSeverityColor(severity, colour);
}

void CDBTree::DrawRowContent(QPainter& painter, const QRect& content, I_TreeItem* row) const
{
    I_DB_TreeItem* item = AsDbItem(row);
    if (!item)
        return;
    const bool selected = IsItemSelected(item);
    // The left edge moves right past each part drawn, and the text takes what remains. With a left
    // edge of 20 and an icon 16 wide, the disc starts at 40 and the text at 52; without icon and
    // disc the text starts at 20.
    QRect rect = content;
    // Windows rectangles: bottom is exclusive.
    const int bottom = rect.top() + rect.height();

    if (const QImage* icon = GetItemIcon(item)) {
        const int top = (rect.top() + bottom) / 2 - icon->height() / 2;
        painter.drawImage(QPoint(rect.left(), top), *icon);
        rect.setLeft(rect.left() + icon->width() + kIconGap);
    }

    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    const QFont* font = nullptr;
    if (IsBranch(item) || IsCell(item)) {
        int colour = 0;
        if (GetAlarmDiscColor(item, colour)) {
            // u = (height - 8) / 2, a half rounded up.
            const int u = (rect.height() - kDiscSize + 1) / 2;
            // In a row 17 high with its top at 0, u is 10 / 2 = 5, so the disc reaches from 4 to
            // 12.
            const PixelRect disc{rect.left(), bottom - u - kDiscSize, rect.left() + kDiscSize, bottom - u};
            DrawFilledCircle(0x000000, static_cast<COLORREF>(colour), &painter, disc);
            rect.setLeft(rect.left() + kDiscSize + kDiscGap);
        }
        font = &scheme->Font(IsBranch(item) ? SchemeEntry::treeBranch : SchemeEntry::treeDtCell);
    }
    // The pen still holds the colour chosen by the base at this point. Font and pen are changed
    // only between save and restore, so they do not leak into the next row.
    const QColor text = GetRowTextColor(item, selected, painter.pen().color());
    painter.save();
    if (font)
        painter.setFont(*font);
    painter.setPen(text);
    painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, GetRowText(item));
    painter.restore();
}

void CDBTree::OnSelectionChanged()
{
    // The generated summary replaces the single updates below; the two ways do not run together.
    if (Settings().AutoGenItemSummary) {
        PrepareTabs();
        return;
    }
    UpdateFastview(false);
    UpdateGraphRibbonMenus();
    SyncDataList();
    RefreshTemplatePages();
}

void CDBTree::OnItemClicked(int x, int y)
{
    // A click beside the rows gives -1 and leaves the pages alone.
    if (RowFromPoint(x, y) >= 0)
        OnSelectionChanged();
}

void CDBTree::AfterLButtonDown(Qt::KeyboardModifiers keys, int x, int y)
{
    static_cast<void>(keys);
    OnItemClicked(x, y);
}

CDataCell* CDBTree::FindNextMatchingCell(CDataCell* cell) const
{
    return TreeSelection::FindNextMatchingCell(cell);
}

CDataCell* CDBTree::FindPrevMatchingCell(CDataCell* cell) const
{
    return TreeSelection::FindPrevMatchingCell(cell);
}

void CDBTree::OnTreeKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab: {
        // Shift+Tab usually arrives as Backtab, but Tab with the Shift modifier is taken as
        // backwards too.
        const bool back = key == Qt::Key_Backtab || (modifiers & Qt::ShiftModifier);
        I_DB_TreeItem* caret = AsDbItem(GetCaretItem());
        I_DB_TreeItem* target = nullptr;
        if (IsCell(caret)) {
            auto* cell = static_cast<CDataCell*>(caret);
            target = back ? FindPrevMatchingCell(cell) : FindNextMatchingCell(cell);
        } else if (IsBranch(caret)) {
            auto* branch = static_cast<CBranch*>(caret);
            if (branch->Type == kBranchMachine) {
                if (!back) {
                    target = branch->FindNextMachine();
                } else if (I_DB_TreeItem* parent = branch->GetParent()) {
                    // The search starts at the sibling before this machine: for the child at index
                    // 2 it starts at index 1. A machine without parent has nowhere to search and
                    // leaves target null.
                    target = I_DB_TreeItem::FindPrevious(parent, parent->IndexOfChild(branch) - 1,
                                                         kItemClassBranch, kBranchMachine);
                }
            } else if (IsPoint(branch)) {
                target = back ? branch->FindPreviousMeasPoint() : branch->FindNextMeasPoint();
            }
        }
        if (target) {
            // The target may lie in a closed branch, so its parents are opened before it is
            // selected.
            EnsureVisible(target);
            if (MoveSelectionTo(target))
                OnSelectionChanged();
        }
        break;
    }
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        OnSelectionChanged();
        break;
    case Qt::Key_Escape:
        TreeClipboard::Instance().Clear();
        break;
    case Qt::Key_Space:
        if (m_host)
            m_host->FocusNextGraphItem();
        break;
    default:
        if (key >= Qt::Key_1 && key <= Qt::Key_9) {
            // Ctrl+1 activates page 0 and Ctrl+9 page 8. A digit without Ctrl only sets the focus
            // to the tree, which happens after the page change in the other case.
            if ((modifiers & Qt::ControlModifier) && m_host)
                m_host->ActivateGraphPage(key - Qt::Key_1);
            setFocus(Qt::OtherFocusReason);
        }
        break;
    }
}

void CDBTree::AfterKeyDown(int key)
{
    OnTreeKey(key, m_keyModifiers);
}

bool CDBTree::event(QEvent* event)
{
    // Tab belongs to the tree (next matching item), not to focus navigation.
    if (event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab) {
            // Handing the key over directly and returning true keeps the base's event handling
            // from moving the focus.
            keyPressEvent(keyEvent);
            return true;
        }
    }
    return CMyTree::event(event);
}

void CDBTree::keyPressEvent(QKeyEvent* event)
{
    // With Shift, a US keyboard reports the same key as a tilde, so both codes count on press and
    // on release.
    if (event->key() == Qt::Key_QuoteLeft || event->key() == Qt::Key_AsciiTilde)
        m_developerKey = true;
    // AfterKeyDown receives only the key code and reads the modifiers from this member. They are
    // valid just while the base handles the key and are reset afterwards.
    m_keyModifiers = event->modifiers();
    CMyTree::keyPressEvent(event);
    m_keyModifiers = Qt::NoModifier;
}

void CDBTree::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_QuoteLeft || event->key() == Qt::Key_AsciiTilde)
        m_developerKey = false;
    CMyTree::keyReleaseEvent(event);
}

void CDBTree::focusInEvent(QFocusEvent* event)
{
    CMyTree::focusInEvent(event);
    if (Settings().AutoSwitchRibbTab && m_host)
        m_host->OnTreeFocused();
}

bool CDBTree::RefreshChangedItems(I_DB_TreeItem* item)
{
    if (!item)
        item = m_root;
    std::vector<CDataCell*> reread;
    // When something changed, only the row model's heights are dropped: a branch may have moved to
    // another picture id, but the heights kept by kind and id still hold.
    const bool changed = TreeRefresh::RefreshChangedItems(item, &reread);
    // A branch read again may show another picture.
    if (changed)
        Rows().ForgetRowHeights();
    // The kept answers go before the host is told, so a repaint caused by the host asks these
    // cells afresh.
    for (CDataCell* cell : reread)
        m_cellsWithoutData.erase(cell);
    if (m_host) {
        for (CDataCell* cell : reread)
            m_host->OnCellReread(cell);
    }
    return changed;
}

void CDBTree::RefreshTabAlarmIcons()
{
    if (!m_host)
        return;
    const int count = m_host->GetGraphTabCount();
    for (int index = 0; index < count; ++index) {
        int colour = 0x1FFFFFF;
        // A tab for which the host reports no alarm colour is not touched.
        if (m_host->GetGraphTabAlarmColor(index, colour))
            m_host->SetGraphTabAlarmIcon(index, colour);
    }
}

void CDBTree::RegisterDropFormats()
{
    // The constructor already registers the formats, so a further call does nothing.
    if (m_dropFormatsRegistered)
        return;
    m_dropFormatsRegistered = true;
    Register(viewport());
    for (const char* format : {kDragFormatTreeLB, kDragFormatZR8Tree, kDragFormatK8100Tree, kDragFormatInstrProj})
        AddFormat(DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(format)));
}

int CDBTree::RowFromPoint(int x, int y) const
{
    // Stays -1 unless ItemFromPoint writes a row; OnItemClicked relies on that to recognise a
    // miss.
    int row = -1;
    ItemFromPoint(QPoint(x, y), &row);
    return row;
}

void CDBTree::ActivateParentFrame()
{
    QWidget* frame = window();
    frame->raise();
    frame->activateWindow();
}

void CDBTree::BeginDrag()
{
    // Hover state left from an earlier drag must not carry over into this one.
    ResetDragHover();
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    if (items.empty())
        return;
    // The item array lives until the drag has ended; the payload names it and
    // this tree by handles that resolve only inside this program.
    std::vector<I_DB_TreeItem*> dragged;
    dragged.reserve(items.size());
    for (I_TreeItem* item : items)
        dragged.push_back(AsDbItem(item));
    TreeLBPayload payload;
    payload.source = DragHandles::Add(this);
    payload.items = DragHandles::Add(&dragged);
    payload.count = static_cast<std::int32_t>(dragged.size());
    StartDrag(this, DragFormatRegistry::GetClipboardFormatId(QString::fromLatin1(kDragFormatTreeLB)),
              kTreeDragEffects, EncodePayload(payload));
    // Both handles are withdrawn before the local vector goes out of scope; the items handle
    // refers to that vector and would otherwise lead to destroyed memory.
    DragHandles::Remove(payload.items);
    DragHandles::Remove(payload.source);
}
