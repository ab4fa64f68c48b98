// The JSON text of the records: the page's forms, written in one pass, and the command line's.
#pragma once

#include "library/json_form_write.h"
#include "library/record_forms.h"
#include "library/records.h"

#include <string>

namespace qs {

std::string write_library_json(const LibrarySnapshot& snapshot);
std::string write_change_result_json(ChangeResult&& result);

}  // namespace qs
