#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CDataCell;
class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;
class QWidget;

// Appends the pieces of text between delimiters (any character of delimiters)
// in order, as the platform's tokenizer gives them: runs of delimiters and
// delimiters at both ends produce no empty pieces.
void SplitString(const QString& text, const QString& delimiters, std::vector<QString>& pieces);

// The filter of a plant tree view: its criteria (kept between two openings of
// its dialog), its scope and whether it is on, and the search that marks the
// matching items and hides the rest. The dialog is a thin window over this
// class. User-interface thread only.
class TreeFilter
{
public:
    enum SearchMode { SearchNone = 0, SearchBranches = 1, SearchCells = 2 };
    enum NodeKind { NodeAll = 0, NodeMachines = 1, NodePoints = 2 };
    enum RunMode { ModeFilter, ModeSelect };

    struct Keyword
    {
        QString keyword;
        int kind; // -1 every kind
    };

    // owner: the tree view; flags reserved (0).
    TreeFilter(QWidget* owner, int flags);

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    // Null when the filter has no scope.
    I_DB_TreeItem* GetScopeItem() const { return m_scope; }
    void SetScopeItem(I_DB_TreeItem* item) { m_scope = item; }
    QWidget* Owner() const { return m_owner; }

    // Shared by the filters of every open database.
    static bool CaseSensitive();
    static void SetCaseSensitive(bool on);

    // The data-cell kind keywords of the type field, in list order.
    const std::vector<Keyword>& Keywords() const { return m_keywords; }
    // 0 for a word that is no keyword (no cell has kind 0).
    int KindOfKeyword(const QString& word) const;

    // Stored criteria.
    QString ItemText;
    QString CellText;
    QString TypeText;
    int Mode = SearchNone;
    int Node = NodeAll;
    int LevelId = -1; // database id of a severity level, -1 none

    // The search mode the criteria ask for.
    static int SearchModeFor(const QString& cellText, const QString& typeText, bool levelChosen);
    // Filter and Select are offered once any criterion is given.
    static bool HasCriteria(const QString& itemText, const QString& cellText, const QString& typeText,
                            bool levelChosen);

    // Splits a criterion text at separator into patterns: the ends stripped of
    // separators and spaces, then each piece up to the next separator, stripped
    // the same way (a piece may end up empty).
    static QStringList SplitPatterns(const QString& text, QChar separator);
    // Every part occurs in text, each one's first occurrence strictly after that
    // of the part before (the first may start at 0). False without parts.
    static bool PathCheck(const QString& text, const QStringList& parts);
    // Items in the order the search visits them: the scope, then in pre-order
    // every branch followed by its subtree.
    static void CollectSearchItems(I_DB_TreeItem* scope, std::vector<I_DB_TreeItem*>& items);
    // The progress is shown for item i of n only at every step-th item past 100.
    static int ProgressStep(int count) { return 1 + static_cast<int>(count * 0.05); }
    static bool ShowsProgress(int index, int step) { return index > 100 && index % step == 0; }

    // Runs the search over the scope (the database's root when none) with the
    // stored criteria and marks the matches. Filter mode then makes exactly the
    // matches, their subtrees and their ancestors within the scope visible.
    // marked: the marked items in visit order. True when at least one item
    // other than the scope keeps its mark. progress may be null.
    bool Search(RunMode mode, I_InfoWnd* progress, std::vector<I_DB_TreeItem*>* marked = nullptr);

    // The Filter button without its window: every item of the tree visible,
    // the scope's marks cleared, the search; when nothing is found the item and
    // type texts are cleared, the level dropped and the tree shown whole. The
    // caller then brings the rows in line with the visible flags.
    bool RunFilter(I_InfoWnd* progress);
    // The Turn Off button without its window.
    void TurnOff();

    static void ShowAll(I_DB_TreeItem* root);
    static void ClearMarks(I_DB_TreeItem* scope);

    // The checks of one item with the stored criteria (section by section, so
    // tests can reach them); prepared: patterns in the search's case.
    struct Prepared
    {
        QStringList itemPatterns;
        QStringList cellPatterns;
        std::vector<int> kinds;
        int rank = -1;
        QString scopeName;
        bool caseSensitive = false;
    };
    Prepared Prepare(I_Db* db) const;
    // +1 match, -1 no match.
    int NameCheck(const Prepared& p, I_DB_TreeItem* item) const;

private:
    bool BranchNameMatches(const Prepared& p, I_DB_TreeItem* branch) const;
    bool ParentPathPasses(const Prepared& p, I_DB_TreeItem* parent, const QString& pattern) const;
    bool ApplyVisibility(I_DB_TreeItem* item);

    QWidget* m_owner = nullptr;
    I_DB_TreeItem* m_scope = nullptr;
    bool m_active = false;
    std::vector<Keyword> m_keywords;
};
