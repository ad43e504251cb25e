/*
 * Searches the items under a scope by name, parent path, cell kind and severity, and hides what
 * does not match. Prepare turns the text fields into patterns once per run, and Search then passes
 * every item through up to three stages that write their verdict to its FilterMark.
 * ApplyVisibility reads those marks afterwards, so marks left by an earlier run must be cleared
 * first, as RunFilter does. RunFilter also shows the whole tree before searching, and shows it
 * again when nothing is found.
 */
#include "tree/TreeFilter.h"

#include "model/Branch.h"
#include "model/DataCell.h"
#include "model/dbinterface/I_Db.h"
#include "platform/InfoWnd.h"
#include "settings/StrBearings.h"

#include <algorithm>

namespace {

// One setting for all filters; Prepare copies it, so a run folds its patterns and the item names
// the same way.
bool g_caseSensitive = false;

QChar FirstCharOr(const QString& text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.at(0);
}

// The separators come from g_strTreeFilterDlg; only the first character counts, and an empty
// setting falls back to the character given here.
QChar OrSeparator()
{
    return FirstCharOr(g_strTreeFilterDlg.OperatornOr, QLatin1Char('+'));
}

QChar ParentSeparator()
{
    return FirstCharOr(g_strTreeFilterDlg.ParentSeparator, QLatin1Char('/'));
}

bool IsStripped(QChar c, QChar separator)
{
    return c == separator || c == QLatin1Char(' ');
}

QString StripEnds(const QString& text, QChar separator)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsStripped(text.at(first), separator))
        ++first;
    // Stops at first, so a text of nothing but separators and spaces gives an empty result.
    while (last > first && IsStripped(text.at(last - 1), separator))
        --last;
    return text.mid(first, last - first);
}

QString Folded(const QString& text, bool caseSensitive)
{
    return caseSensitive ? text : text.toLower();
}

QStringList Folded(const QStringList& list, bool caseSensitive)
{
    if (caseSensitive)
        return list;
    QStringList out;
    out.reserve(list.size());
    for (const QString& s : list)
        out << s.toLower();
    return out;
}

bool IsBranch(const I_DB_TreeItem* item)
{
    return item->GetItemClass() == kItemClassBranch;
}

bool IsCell(const I_DB_TreeItem* item)
{
    return item->GetItemClass() == kItemClassCell;
}

void CollectPreOrder(I_DB_TreeItem* item, std::vector<I_DB_TreeItem*>& items)
{
    // Each parent is listed before its children, and only branches are descended into.
    for (I_DB_TreeItem* child : item->GetChildren()) {
        items.push_back(child);
        if (IsBranch(child))
            CollectPreOrder(child, items);
    }
}

} // namespace

// Every character of delimiters separates on its own, and runs of them give no empty pieces:
// "a;;b;" split at ";" appends "a" and "b". Pieces already in the vector stay.
void SplitString(const QString& text, const QString& delimiters, std::vector<QString>& pieces)
{
    const qsizetype n = text.size();
    qsizetype pos = 0;
    for (;;) {
        while (pos < n && delimiters.contains(text.at(pos)))
            ++pos;
        const qsizetype start = pos;
        while (pos < n && !delimiters.contains(text.at(pos)))
            ++pos;
        if (pos == start)
            return;
        pieces.push_back(text.mid(start, pos - start));
    }
}

TreeFilter::TreeFilter(QWidget* owner, int flags) : m_owner(owner)
{
    static_cast<void>(flags);
    const strTreeFilterDlg& t = g_strTreeFilterDlg;
    // The kind -1 stands for every cell kind: Search looks for it before comparing single kinds.
    m_keywords = {
        {t.DCellType_all, -1},      {t.DCellType_wb, 1},         {t.DCellType_wb_dmd, 2},
        {t.DCellType_time, 9},      {t.DCellType_time_dmd, 10},  {t.DCellType_spec, 7},
        {t.DCellType_spec_dmd, 8},  {t.DCellType_speed, 6},      {t.DCellType_dc, 4},
        {t.DCellType_order, 13},    {t.DCellType_kryl, 15},      {t.DCellType_aps, 14},
        {t.DCellType_smax, 5},      {t.DCellType_orbit, 12},     {t.DCellType_cl, 17},
        {t.DCellType_ps, 18},
    };
}

bool TreeFilter::CaseSensitive()
{
    return g_caseSensitive;
}

void TreeFilter::SetCaseSensitive(bool on)
{
    g_caseSensitive = on;
}

int TreeFilter::KindOfKeyword(const QString& word) const
{
    // The comparison is exact whatever the case setting, as Prepare hands the type words over
    // unfolded. An unknown word gives 0.
    for (const Keyword& k : m_keywords) {
        if (k.keyword == word)
            return k.kind;
    }
    return 0;
}

int TreeFilter::SearchModeFor(const QString& cellText, const QString& typeText, bool levelChosen)
{
    // Kind and severity can only match cells, so choosing either one needs the cell mode even
    // without a cell text.
    return !cellText.isEmpty() || !typeText.isEmpty() || levelChosen ? SearchCells : SearchBranches;
}

bool TreeFilter::HasCriteria(const QString& itemText, const QString& cellText, const QString& typeText,
                             bool levelChosen)
{
    return !itemText.isEmpty() || !cellText.isEmpty() || !typeText.isEmpty() || levelChosen;
}

// With "+" as separator, " a + b " is first stripped to "a + b", then cut into "a +" and " b", and
// each piece is stripped again to "a" and "b". Spaces inside a piece stay.
QStringList TreeFilter::SplitPatterns(const QString& text, QChar separator)
{
    QStringList pieces;
    QString rest = StripEnds(text, separator);
    while (!rest.isEmpty()) {
        const qsizetype at = rest.indexOf(separator);
        QString piece;
        if (at <= 0) {
            piece = rest;
            rest.clear();
        } else {
            piece = rest.left(at + 1);
            rest = rest.mid(at + 1);
        }
        pieces << StripEnds(piece, separator);
    }
    return pieces;
}

// The first occurrence of each part must start further right than that of the part before. In
// "plant\line2\pump" the parts "line2" (at 6) and "pump" (at 12) pass, while the reverse order
// fails. An empty list never passes.
bool TreeFilter::PathCheck(const QString& text, const QStringList& parts)
{
    if (parts.isEmpty())
        return false;
    qsizetype previous = -1;
    bool first = true;
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(part);
        if (at < 0)
            return false;
        if (!first && at <= previous)
            return false;
        previous = at;
        first = false;
    }
    return true;
}

void TreeFilter::CollectSearchItems(I_DB_TreeItem* scope, std::vector<I_DB_TreeItem*>& items)
{
    if (!scope)
        return;
    // The scope goes into the list too, so it is tested like the rest; Search takes its mark away
    // at the end.
    items.push_back(scope);
    if (IsBranch(scope))
        CollectPreOrder(scope, items);
}

TreeFilter::Prepared TreeFilter::Prepare(I_Db* db) const
{
    Prepared p;
    p.caseSensitive = g_caseSensitive;
    p.itemPatterns = Folded(SplitPatterns(ItemText, OrSeparator()), p.caseSensitive);
    p.cellPatterns = Folded(SplitPatterns(CellText, OrSeparator()), p.caseSensitive);
    // Unknown words are kept as 0 rather than skipped, so the list is not empty and the kind stage
    // still runs.
    for (const QString& word : SplitPatterns(TypeText, OrSeparator()))
        p.kinds.push_back(KindOfKeyword(word));
    if (LevelId != -1 && db) {
        int rank = -1;
        // The rank is taken over only when the database knows the level; Search matches no cell
        // against a negative rank.
        if (db->GetSeverityLevel(LevelId, rank))
            p.rank = rank;
    }
    if (m_scope)
        p.scopeName = Folded(m_scope->GetName(), p.caseSensitive);
    return p;
}

bool TreeFilter::ParentPathPasses(const Prepared& p, I_DB_TreeItem* parent, const QString& pattern) const
{
    if (!parent)
        return false;
    // The scope's name is put in front of the path, so a pattern may begin with it. The text is
    // folded here because the patterns already were in Prepare.
    const QString text = p.scopeName + QLatin1Char('\\') + Folded(parent->GetPath(true), p.caseSensitive);
    return PathCheck(text, SplitPatterns(pattern, ParentSeparator()));
}

// One matching pattern is enough. Without a parent separator the pattern is looked for in the name
// alone. With "/" as separator, "plant/line/pump" needs "pump" in the branch's name, then "plant"
// and "line", in that order, in the path of its parent.
bool TreeFilter::BranchNameMatches(const Prepared& p, I_DB_TreeItem* branch) const
{
    const QString name = Folded(branch->GetName(), p.caseSensitive);
    for (const QString& pattern : p.itemPatterns) {
        if (!pattern.contains(ParentSeparator())) {
            if (name.contains(pattern))
                return true;
            continue;
        }
        QStringList parts = SplitPatterns(pattern, ParentSeparator());
        if (parts.isEmpty() || !name.contains(parts.last()))
            continue;
        parts.removeLast();
        // A pattern of one part besides its separators leaves nothing to
        // check the path with: it never matches.
        if (ParentPathPasses(p, branch->GetParent(), parts.join(ParentSeparator())))
            return true;
    }
    return false;
}

// Gives 1 for a match and -1 otherwise. Branches can match only in the branch mode and cells only
// in the cell mode; items of other classes never do.
int TreeFilter::NameCheck(const Prepared& p, I_DB_TreeItem* item) const
{
    if (IsBranch(item)) {
        if (Mode != SearchBranches)
            return -1;
        const int type = static_cast<CBranch*>(item)->Type;
        if (type == kBranchMachine && Node == NodePoints)
            return -1;
        // The range test relies on the measuring point constants being consecutive. Branches that
        // are neither machines nor measuring points pass whatever Node says.
        if (type >= kBranchMeasPoint1D && type <= kBranchMeasPoint3D && Node == NodeMachines)
            return -1;
        return BranchNameMatches(p, item) ? 1 : -1;
    }
    if (!IsCell(item) || Mode != SearchCells)
        return -1;
    auto parentPasses = [&] {
        for (const QString& pattern : p.itemPatterns) {
            if (ParentPathPasses(p, item->GetParent(), pattern))
                return true;
        }
        return false;
    };
    // For cells the item patterns apply to the parent's path, not to the cell's name. Without cell
    // patterns that path alone decides.
    if (p.cellPatterns.isEmpty())
        return !p.itemPatterns.isEmpty() && parentPasses() ? 1 : -1;
    const QString name = Folded(item->GetName(), p.caseSensitive);
    for (const QString& pattern : p.cellPatterns) {
        if (!name.contains(pattern))
            continue;
        // When both kinds of pattern are given, the cell must match one of each.
        if (p.itemPatterns.isEmpty() || parentPasses())
            return 1;
    }
    return -1;
}

// The stages narrow the result: an item that failed one skips the rest and keeps mark 0. With no
// criterion set no stage writes a mark, so the result would come from the marks already there.
bool TreeFilter::Search(RunMode mode, I_InfoWnd* progress, std::vector<I_DB_TreeItem*>* marked)
{
    I_DB_TreeItem* scope = m_scope;
    if (!scope)
        return false;
    const Prepared p = Prepare(scope->GetDb());
    std::vector<I_DB_TreeItem*> items;
    CollectSearchItems(scope, items);
    const int n = static_cast<int>(items.size());
    const int step = ProgressStep(n);
    const bool nameCheck = !p.itemPatterns.isEmpty() || !p.cellPatterns.isEmpty();
    const bool allKinds = std::find(p.kinds.begin(), p.kinds.end(), -1) != p.kinds.end();
    if (progress)
        progress->SetTextAndProgress(QStringLiteral("0%"), 0.0);

    for (int i = 0; i < n; ++i) {
        I_DB_TreeItem* item = items[static_cast<size_t>(i)];
        if (progress && ShowsProgress(i, step)) {
            const int percent = static_cast<int>(double(i) / n * 100.0);
            progress->SetTextAndProgress(QString::number(percent) + QLatin1Char('%'), percent);
        }
        bool failed = false;
        if (nameCheck) {
            failed = NameCheck(p, item) < 0;
            item->FilterMark = failed ? 0 : 1;
        }
        if (!p.kinds.empty() && !failed) {
            bool match = false;
            // Branches fail this stage even under the all-kinds keyword.
            if (IsCell(item)) {
                const int kind = static_cast<CDataCell*>(item)->GetKind();
                match = allKinds || std::find(p.kinds.begin(), p.kinds.end(), kind) != p.kinds.end();
            }
            failed = !match;
            item->FilterMark = match ? 1 : 0;
        }
        if (LevelId != -1 && !failed) {
            bool match = false;
            if (IsCell(item) && p.rank >= 0) {
                int rank = -1;
                const int id = item->GetSeverityId();
                // The chosen level is a lower limit: with rank 2 chosen, cells of rank 2 and 3
                // match and rank 1 does not. The cell's rank is read from its own database.
                if (id >= 0 && item->GetDb() && item->GetDb()->GetSeverityLevel(id, rank) && rank >= p.rank) {
                    match = true;
                    item->SetVisible(true);
                }
            }
            item->FilterMark = match ? 1 : 0;
        }
    }
    // The scope itself never keeps a mark: a run that matched only the
    // scope's own name finds nothing.
    scope->FilterMark = 0;
    bool found = false;
    for (I_DB_TreeItem* item : items) {
        if (item->FilterMark == 1) {
            found = true;
            if (marked)
                marked->push_back(item);
        }
    }
    if (progress)
        progress->SetTextAndProgress(QStringLiteral("99%"), 99.0);
    // A run without a match leaves the visibility to the caller.
    if (mode == ModeFilter && found)
        ApplyVisibility(scope);
    return found;
}

bool TreeFilter::ApplyVisibility(I_DB_TreeItem* item)
{
    if (IsBranch(item)) {
        // A marked branch brings its whole subtree along, marked or not. This is why the scope's
        // own mark has to be 0 by now: otherwise nothing below it would be hidden.
        if (item->FilterMark == 1) {
            ShowAll(item);
            return true;
        }
        bool hit = false;
        for (I_DB_TreeItem* child : item->GetChildren())
            hit = ApplyVisibility(child) || hit;
        // An unmarked branch stays visible only as the way to a match below it.
        item->SetVisible(hit);
        return hit;
    }
    const bool hit = item->FilterMark == 1;
    item->SetVisible(hit);
    return hit;
}

void TreeFilter::ShowAll(I_DB_TreeItem* root)
{
    // Callers pass the result of GetRoot unchecked, so null is accepted here.
    if (!root)
        return;
    root->SetVisible(true);
    for (I_DB_TreeItem* child : root->GetChildren())
        ShowAll(child);
}

void TreeFilter::ClearMarks(I_DB_TreeItem* scope)
{
    if (!scope)
        return;
    scope->FilterMark = 0;
    for (I_DB_TreeItem* child : scope->GetChildren())
        ClearMarks(child);
}

bool TreeFilter::RunFilter(I_InfoWnd* progress)
{
    if (!m_scope)
        return false;
    I_DB_TreeItem* root = m_scope->GetRoot();
    // Undoes the hiding of an earlier filter over the whole tree, since the search changes
    // visibility only from the scope down.
    ShowAll(root);
    ClearMarks(m_scope);
    const bool found = Search(ModeFilter, progress);
    if (found) {
        m_active = true;
    } else {
        // Nothing matched, so these criteria are dropped and the filter counts as off.
        ItemText.clear();
        TypeText.clear();
        LevelId = -1;
        ShowAll(root);
        m_active = false;
    }
    // Whatever the scope, the root stays shown.
    if (root)
        root->SetVisible(true);
    return found;
}

void TreeFilter::TurnOff()
{
    m_active = false;
    ItemText.clear();
    CellText.clear();
    TypeText.clear();
    Node = NodeAll;
    Mode = SearchNone;
    LevelId = -1;
    // Criteria are reset even without a scope; with one, the whole tree is shown again and the
    // marks below the scope are cleared for the next search.
    if (m_scope) {
        ShowAll(m_scope->GetRoot());
        ClearMarks(m_scope);
    }
}
