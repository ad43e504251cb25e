#pragma once

#include <QString>

#include <functional>
#include <memory>

class CTreeAlertsList;
class I_Db;
class I_InfoWnd;

// OK of the severity-level dialog without its window: the right check, the
// deletions and the save in one transaction, the reload of the cache and, when
// ranks changed, the evaluation of the cells whose limits name a changed level.
namespace TreeAlertsStore {

struct Hooks
{
    // Caption and text of a warning or an error box.
    std::function<void(const QString& caption, const QString& text)> message;
    // The "Evaluating" window while cells are evaluated again; may give null.
    std::function<std::unique_ptr<I_InfoWnd>()> openProgress;
};

enum class Result {
    Refused, // no write right: nothing written
    Failed,  // the transaction was rolled back; the cache is read again, the dialog stays
    Stored,
};

struct Outcome
{
    Result result = Result::Refused;
    bool ranksChanged = false;
    int evaluatedCells = 0;
};

// hasWriteRight: the DATA write right of the current user.
Outcome Store(I_Db* db, CTreeAlertsList& list, bool hasWriteRight, const Hooks& hooks);

} // namespace TreeAlertsStore
