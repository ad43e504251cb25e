#pragma once

#include <QString>

#include <functional>

struct RightRequest;

// Write-right checks of the record providers. A change of stored records or
// of a cell's view first asks the account store for the write right of the
// data category; a refused change shows the "Common" text msgNoPremision with
// the caption Warning through the warning function, which the user interface
// installs (none by default: nothing is shown), and writes nothing.
// User-interface thread only, as the account store is.

using RightWarningFunction = std::function<void(const QString& text, const QString& caption)>;
void SetRightWarningFunction(RightWarningFunction show);

// The check that is asked; HasWriteRight of the account store unless replaced
// (tests install a fake). Null puts the account store's check back.
using WriteRightCheck = bool (*)(RightRequest request);
void SetWriteRightCheck(WriteRightCheck check);

// True when the current user may change measured data; otherwise shows the
// warning and returns false.
bool CheckDataWriteRight();
// The same question without the warning (windows that save quietly as they close).
bool HasDataWriteRight();
