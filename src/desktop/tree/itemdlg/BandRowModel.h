#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CBranch;
class I_DB_TreeItem;

// One row of a bands grid: a band of the edited item or one it inherits.
struct BandRow
{
    QString guid;
    bool used = true;
    QString name;
    double min = 100.0;
    double max = 200.0;
    int detect = 1; // 1 RMS, 7 MAX
    int unit = 1;   // 1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders
    int ownerId = -1;
    QString inheritedFrom; // full path of the owner; empty for own bands
    bool editable = true;
};

// The rows of the bands page of a branch or of a spectrum cell without the
// grid: loading in name order, adding at the name's place, the page check and
// what OK writes back. A cell's own bands carry owner id -1 (cell and branch
// ids come from different tables, so a cell's id never names an owner).
class BandRowModel
{
public:
    static constexpr int kDetectRms = 1;
    static constexpr int kDetectMax = 7;

    // Whether limit packs of cells under the item use the band; report lists them.
    using InUseFn = std::function<bool(const QString& guid, QString& report)>;

    explicit BandRowModel(I_DB_TreeItem* item, InUseFn inUse = {});

    // The cell page's working limit packs: how many use the band. Once set,
    // Delete keeps (and names once per pack) the bands they use, and
    // ApplyChanges reports a re-evaluation when a changed band is one of them.
    using PackUsersFn = std::function<int(const QString& guid)>;
    void SetPackUsers(PackUsersFn users) { m_packUsers = std::move(users); }
    // Whether a limit pack of the item evaluates the band of that row.
    bool IsUsedByPack(int row) const;

    // The own and inherited bands, sorted by name (case-sensitive); inherited
    // bands the branch's ignore list names show Used clear.
    void Load();
    const std::vector<BandRow>& Rows() const { return m_rows; }
    BandRow* Row(int index);

    // The index a new band of that name takes: before the first row whose name
    // (both lower-cased) is not less.
    int AddPosition(const QString& name) const;
    // detect: the user's detector setting; one the column does not offer becomes RMS.
    int Add(const QString& name, int detect, int unit, const QString& guid);
    bool Rename(int row, const QString& name);

    // Whether Used may be cleared: not while limit packs use the band (warning
    // then says which cells).
    bool CanSwitchOff(int row, QString& warning) const;
    // Switching Used off is refused for a band that limit packs use: false and
    // the warning text.
    bool SetUsed(int row, bool used, QString& warning);
    // Deletes the editable rows among these that no limit pack uses; warning
    // names the bands kept for that reason. The indexes left are returned.
    std::vector<int> Delete(std::vector<int> rows, QString& warning);
    bool CanDelete(const std::vector<int>& rows) const;

    // Empty when every own band is valid; otherwise the warning's lines.
    QString Validate() const;

    // Writes the ignore list and, when the own rows differ from the branch's own
    // bands, the bands; changed tells which.
    // reevaluate (optional): a changed own band is used by a working pack.
    bool ApplyChanges(bool& changed, bool* reevaluate = nullptr) const;

    static QStringList DetectTexts();
    static std::vector<int> DetectValues() { return {kDetectRms, kDetectMax}; }
    static QStringList UnitTexts();

private:
    bool IsOwnId(int id) const;

    I_DB_TreeItem* m_branch;
    InUseFn m_inUse;
    PackUsersFn m_packUsers;
    std::vector<BandRow> m_rows;
};
