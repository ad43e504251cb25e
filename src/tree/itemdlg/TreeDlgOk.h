#pragma once

#include <QString>

#include <vector>

class CBranch;
class TreeDlgKinds;
class TreeGroupsModel;
class TreeMarksModel;
class TreeNotesModel;
class TreeSpeedModel;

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
};

enum class Result {
    Written,   // the dialog closes with OK
    NoRight,   // the data write right is refused: nothing was written
    BlankName, // the name is blank: nothing was written, the dialog stays open
};

// hasRight: the answer of the data write-right check, asked by the caller.
// Writes that fail are reported by the database's error sink; the other steps
// go on and the result is still Written.
Result Run(const std::vector<CBranch*>& selection, const Pages& pages, bool hasRight);

} // namespace TreeDlgOk
