// Reading the argument objects of the page's commands. A failure is the bridge's text naming the
// argument and the command, and the command's body does not run.
#pragma once

#include "composition/block.h"
#include "library/change.h"
#include "platform/text_result.h"
#include "shell/core/call.h"
#include "shell/core/call_args.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qs {

struct ComposeDraftArgs {
  std::string text;
  std::vector<Block> blocks;
  std::vector<std::int64_t> chosen;
};

struct DragRegionArgs {
  double width = 0;
  double height = 0;
};

struct UpdaterTraceArgs {
  std::string event;
  std::optional<std::string> detail;  // null and a missing key both mean none
};

// `change`: one Change, read strictly.
TextResult<Change> read_change_library_args(const Call& call);
// `text`, then `blocks` (Block objects or arrays), then `chosen` (signed 64-bit option ids).
TextResult<ComposeDraftArgs> read_compose_draft_args(const Call& call);
// `width`, then `height`: any JSON numbers.
TextResult<DragRegionArgs> read_set_drag_region_args(const Call& call);
// `event`, then `detail`: a string, null or missing.
TextResult<UpdaterTraceArgs> read_updater_trace_args(const Call& call);

}  // namespace qs
