// What a killed process of the program leaves behind, for the next desktop start to remove once no
// process uses it any more (see platform/held_files.h): an update's new program beside the
// installed one (beside the file it really is, when the installed program is a link), the program
// that scripts/install.sh was putting there, and the copy of the library that a start was seeding
// as the testing library, with its journal. Only these exact names go; anything else stays.
#pragma once

#include "main/library_choice.h"

namespace qs {

void remove_leftovers(const LibraryPlaces& places);

}  // namespace qs
