// The page's own files, embedded when the program is built (target qs_page_files).
#pragma once

#include "shell/core/page_assets.h"

namespace qs {

PageAssets embedded_page_assets();

}  // namespace qs
