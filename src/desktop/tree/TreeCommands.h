#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CDataCell;
class I_DB_TreeItem;
struct LimitGroupRec;
struct ValueItem;

// Command ids of the plant tree's context menu and its own commands.
namespace TreeCmd {
constexpr int Delete = 32776;
constexpr int Properties = 32779;
constexpr int AddItem = 32808;
constexpr int AddCellMenu = 32809;
constexpr int ItemSummary = 33183;
constexpr int ForceEval = 33262;
constexpr int ResetViewParam = 33387;
constexpr int FirstTemplate = 33452;
constexpr int LastTemplate = 33502;
constexpr int MaxMenuTemplates = 50;
constexpr int TemplatesMenu = 33504;
constexpr int ChangeInstrument = 33524;
constexpr int MultiGraph = 33635;
constexpr int PointGroup = 33750;
constexpr int Export = 33794;
constexpr int AddImageCell = 33918;
constexpr int AddBinaryInput = 33966;
constexpr int DebugDb = 33865;
constexpr int AssignUnit = 33869;
constexpr int SortChildren = 33893;
constexpr int ClearData = 33917;
constexpr int ImportFile = 33920;
constexpr int FftTest = 33926;
constexpr int UnlockDb = 33933;
constexpr int SetOnlineDb = 33936;
constexpr int SetNormalDb = 33937;
constexpr int NumberChannels = 33959;
constexpr int Copy = 57634;
constexpr int Cut = 57635;
constexpr int Paste = 57637;
} // namespace TreeCmd

// One entry of the context menu: a command, a separator (id 0, no text) or a
// submenu (its entries in sub).
struct TreeMenuItem
{
    QString text;
    int id = 0;
    bool enabled = true;
    std::vector<TreeMenuItem> sub;
    bool IsSeparator() const { return id == 0 && text.isEmpty() && sub.empty(); }
};

// What the menu is built from.
struct TreeMenuFacts
{
    I_DB_TreeItem* caret = nullptr;
    std::vector<I_DB_TreeItem*> selected; // row order
    QStringList templates;                // reading template names of the database
    bool canPaste = false;
    bool developerKey = false;     // the key left of 1 is held
    bool developerAllowed = false; // a debug build, or an administrator is logged in
};

// The rules of the tree's commands, without windows.
namespace TreeCommands {

// Empty when the caret holds no item.
std::vector<TreeMenuItem> BuildMenu(const TreeMenuFacts& facts);

// Where OnCommand sends an id.
enum class Route { Host, PointGroup, Template, Own };
Route RouteOf(int command);

// The cells that a multigraph would show (branches: their subtrees; cells only
// with stored data) and whether they fit one graph.
bool CanMakeMultiGraph(const std::vector<I_DB_TreeItem*>& items);
// The data cells of the selection, each counted once.
int CountCells(const std::vector<I_DB_TreeItem*>& items);
// At least two measuring points under machines, none already in a group of its
// machine, each with channels that no other selected point has.
bool CanGroupPoints(const std::vector<I_DB_TreeItem*>& items);
// "Group of Points n" with the smallest n not used by the machine's groups.
QString ProposeGroupName(const QStringList& used);

// The question before deleting: the full paths of the items, at most eleven,
// then "...".
QString DeleteQuestion(const std::vector<I_DB_TreeItem*>& items);

// Splits items into those that may go (a branch whose subtree holds a cell that
// a limit group of a cell outside the deletion refers to stays, with its other
// parts deletable) and the refusal lines. groups: every limit group of the
// database. Linear in the subtree sizes and the groups.
void CheckDeletable(const std::vector<I_DB_TreeItem*>& items, const std::vector<LimitGroupRec>& groups,
                    std::vector<I_DB_TreeItem*>& deletable, QString& refusal);

// The first channel of "#Set channel from..": a whole number of at least 1.
bool ParseFirstChannel(const QString& text, int& first);

// "#IFFT/Time": the samples windowed (rectangular, or Hann w = 1 - cos over
// the record), transformed, the lines above limit x n/2 cleared (limit a share
// of the band, 0..1), transformed back and divided by the window again where
// it is not 0. keptPercent: the share of lines kept; rmsPercent: the RMS of
// the difference to the input relative to the input's RMS. Empty for fewer
// than 2 samples.
struct FftRoundTrip
{
    std::vector<float> samples;
    double keptPercent = 0.0;
    double rmsPercent = 0.0;
};
FftRoundTrip FftLimitRoundTrip(const ValueItem* samples, int count, double limit, bool hann);

// The developer commands, reached through the "#" entries of the menu.
bool IsDeveloperCommand(int command);

} // namespace TreeCommands
