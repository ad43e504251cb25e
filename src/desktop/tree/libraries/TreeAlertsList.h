#pragma once

#include "model/dbinterface/SeverityRec.h"

#include <QString>

#include <optional>
#include <vector>

class I_DB_TreeItem;

// The rules of the severity-level dialog over its working copy: ordered by
// rank, ranks always 1..n, the first level never deleted or moved. Nothing
// here touches the database; the deletion list names the stored levels that
// OK deletes.
class CTreeAlertsList
{
public:
    // The longest level name.
    static constexpr int kMaxNameLength = 32;
    // A new level's colour, 0x00BBGGRR.
    static constexpr int kNewLevelColor = 0x0000A6FF;

    struct Buttons
    {
        bool add = true;
        bool edit = false;
        bool remove = false;
        bool up = false;
        bool down = false;
        bool operator==(const Buttons&) const = default;
    };
    // Right after opening only Add is on.
    static Buttons InitialButtons() { return Buttons{}; }
    // The states for the first selected row of count rows; none without a selection.
    static std::optional<Buttons> ButtonsFor(int firstSelected, int count);

    enum class NameCheck { Empty, Cut, Ok };
    // An empty name is refused; a longer one is cut to kMaxNameLength.
    static NameCheck CheckName(QString& name);

    explicit CTreeAlertsList(std::vector<SeverityRec> levels = {});

    const std::vector<SeverityRec>& Levels() const { return m_levels; }
    const std::vector<int>& DeletedIds() const { return m_deleted; }
    int Count() const { return int(m_levels.size()); }

    // Where a new level goes after: the highest selected row, else the last row.
    int AddTarget(const std::vector<int>& selected) const;
    // A new unsaved level right after row (appended past the end); its row.
    int Add(int afterRow, const QString& name, int color);
    void Edit(int row, const QString& name, int color);
    // Swap with the neighbour; the row to select afterwards.
    int Up(int row);
    int Down(int row);

    struct DeleteResult
    {
        QString message;      // the levels in use, cut; empty when none was
        int selectRow = 0;    // the row to select afterwards
        bool anyInUse = false;
    };
    // Deletes the selected rows but row 0 and the levels a pack of root's
    // subtree still names.
    DeleteResult Delete(std::vector<int> selected, I_DB_TreeItem* root);

    // Every level's rank becomes its position + 1.
    void Renumber();
    // The message lines after the 25th line feed give way to "....\n..\n";
    // trailing line feeds go first.
    static QString CutMessage(QString message);

private:
    std::vector<SeverityRec> m_levels;
    std::vector<int> m_deleted;
};
