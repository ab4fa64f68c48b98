#include "main/command_args.h"

#include "library/block_json.h"
#include "library/change_json.h"
#include "library/json_value_read.h"
#include "platform/text_result.h"
#include "platform/try.h"

namespace qs {

namespace {

// The argument `key` read by a library reader. A refusal is the lead "invalid args `<key>` for
// command `<command>`: " and the reader's message, or the missing key's.
template <typename Read>
auto read_with(const Call& call, std::string_view key, Read&& read)
    -> TextResult<typename std::invoke_result_t<Read, const nlohmann::json&>::value_type> {
  const std::string lead = "invalid args `" + std::string(key) + "` for command `" + call.command + "`: ";
  const auto found = call.args.find(key);
  if (found == call.args.end()) {
    return std::unexpected(lead + "command " + call.command + " missing required key " + std::string(key));
  }
  auto read_value = std::forward<Read>(read)(*found);
  if (!read_value) return std::unexpected(lead + read_value.error());
  return std::move(*read_value);
}

}  // namespace

TextResult<Change> read_change_library_args(const Call& call) { return read_with(call, "change", read_change_json); }

TextResult<ComposeDraftArgs> read_compose_draft_args(const Call& call) {
  ComposeDraftArgs out;
  out.text = QS_TRY(string_arg(call, "text"));
  out.blocks = QS_TRY(read_with(
      call, "blocks", [](const nlohmann::json& value) { return read_block_list_json(value, JsonPlace::Standalone); }));
  out.chosen = QS_TRY(int64_array_arg(call, "chosen"));
  return out;
}

TextResult<DragRegionArgs> read_set_drag_region_args(const Call& call) {
  DragRegionArgs out;
  out.width = QS_TRY(number_arg(call, "width"));
  out.height = QS_TRY(number_arg(call, "height"));
  return out;
}

TextResult<UpdaterTraceArgs> read_updater_trace_args(const Call& call) {
  UpdaterTraceArgs out;
  out.event = QS_TRY(string_arg(call, "event"));
  out.detail = QS_TRY(optional_string_arg(call, "detail"));
  return out;
}

}  // namespace qs
