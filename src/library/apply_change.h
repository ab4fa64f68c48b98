// The single entry through which the library is edited: one change in one write transaction.
#pragma once

#include "library/change.h"
#include "library/library_error.h"
#include "library/records.h"
#include "library/sqlite.h"

namespace qs {

// follow_selection: the desktop lets the stored bank and prompt-type selection follow the edit;
// the command line does not.
LibResult<ChangeResult> apply_change(Connection& connection, Change change, bool follow_selection);

}  // namespace qs
