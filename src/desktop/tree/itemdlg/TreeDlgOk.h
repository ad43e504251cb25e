#pragma once

#include <QString>

#include <array>
#include <vector>

class BandRowModel;
class CBranch;
class I_InfoWnd;
class TreeDlgKinds;
class TreeBearingsModel;
class TreeGroupsModel;
class TreeMarksModel;
class TreeNotesModel;
class TreeSpeedModel;
class TreeSensorsModel;
struct TreeSensorSet;

// The OK of the tree item properties dialog without its window: everything the
// pages edited is written into the selected branches and the database.
namespace TreeDlgOk {

struct Pages
{
    QString name;
    const TreeDlgKinds* kinds = nullptr;
    TreeSpeedModel* speed = nullptr;
    TreeMarksModel* marks = nullptr;   // one branch only
    TreeGroupsModel* groups = nullptr; // one branch with the groups page only
    TreeNotesModel* notes = nullptr;   // one branch only
    BandRowModel* bands = nullptr;     // one branch only
    // The answer of the tree write-right check: a change of kind changes the
    // tree's structure and needs it besides the data right.
    bool treeRight = true;
    TreeBearingsModel* bearings = nullptr;
    // The three placement pages (groups 1, 2, 3) and, for one branch, the
    // dialog's edited placements; null pages are left out.
    std::array<TreeSensorsModel*, 3> sensorPages{};
    TreeSensorSet* placements = nullptr;
};

enum class Result {
    Written,   // the dialog closes with OK
    NoRight,   // the data right, or for a kind change the tree right, is refused: nothing was written
    BlankName, // the name is blank: nothing was written, the dialog stays open
    NotStored, // the database refused a branch's row: the dialog stays open with what was typed
};

// hasRight: the answer of the data write-right check, asked by the caller.
// The rows of the branches are written first, in the selection's order; the
// first that the database refuses (its error sink says why) ends the writes
// with NotStored: that branch and those after it have their stored values
// again, and nothing else (placements, labels, notes, bearings) is written.
// Labels or notes of one branch that the database refuses end it with
// NotStored too, the row already written.
// Other writes that fail are reported by the sink; the steps go on and the
// result is still Written.
// bandsChanged: set when the bands page replaced the branch's own bands, so that
// the caller evaluates the cells below again (ReevaluateBandCells).
// stored: how many branches of the selection had their rows written.
Result Run(const std::vector<CBranch*>& selection, const Pages& pages, bool hasRight, bool* bandsChanged = nullptr,
           int* stored = nullptr);

// After the bands of a branch changed: the spectrum and envelope-spectrum cells
// below it with a limit pack that is not ignored have their alarm states cleared
// and their stored spectra evaluated again; each cell of the subtree takes
// 100 / count per cent of the progress. The number of cells evaluated.
int ReevaluateBandCells(CBranch* branch, I_InfoWnd* progress);

} // namespace TreeDlgOk
