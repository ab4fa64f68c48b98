// How the program's heap treats large blocks: the library's answers run to tens of megabytes.
#pragma once

namespace qs {

// Keeps freed memory in the heap for the next allocation instead of handing it back to the system,
// so that each answer of the library reuses pages mapped already, where fresh ones cost a page
// fault per 4 KiB. Called first thing in main, before any thread starts.
void keep_freed_memory_for_reuse();

}  // namespace qs
