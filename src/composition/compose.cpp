#include "composition/compose.h"

#include "composition/block_keys.h"
#include "composition/unicode_text.h"

#include <algorithm>
#include <optional>

namespace qs {

namespace {

// block_value into a buffer that the caller reuses from marker to marker.
void assign_block_value(std::string& value, const Block& block, const ChosenIds& chosen, std::string_view separator) {
  value.clear();
  switch (block.mode) {
    case BlockMode::Fixed:
      if (!block.options.empty()) value = block.options.front().text;
      return;
    case BlockMode::One:
      for (const std::string_view text : chosen_option_texts(block.options, chosen, 1)) value = text;
      return;
    case BlockMode::Many: {
      bool first = true;
      for (const std::string_view text : chosen_option_texts(block.options, chosen, SIZE_MAX)) {
        if (!first) value.append(separator);
        value.append(text);
        first = false;
      }
      return;
    }
  }
}

// Whether the marker is alone on its line. Only the stretches between it and its neighbouring
// markers are looked at: a neighbour on the same line is never blank, so each byte of the text is
// read at most once over the whole composition.
bool stands_alone(std::string_view text, const MarkerView& marker, std::optional<std::size_t> previous_end,
                  std::optional<std::size_t> next_start) {
  const std::size_t low = previous_end.value_or(0);
  const std::string_view before = text.substr(low, marker.start - low);
  const std::size_t line_feed_before = before.rfind('\n');
  if (line_feed_before == std::string_view::npos && previous_end) return false;
  const std::size_t line_start = line_feed_before == std::string_view::npos ? 0 : line_feed_before + 1;
  if (!is_blank(before.substr(line_start))) return false;

  const std::size_t high = next_start.value_or(text.size());
  const std::string_view after = text.substr(marker.end, high - marker.end);
  const std::size_t line_feed_after = after.find('\n');
  if (line_feed_after == std::string_view::npos && next_start) return false;
  return is_blank(after.substr(0, line_feed_after));
}

bool is_space(std::string_view text, std::size_t pos) { return pos < text.size() && text[pos] == ' '; }

}  // namespace

const Block* find_block(std::string_view key, std::span<const Block> own_blocks, std::span<const Block> shared_blocks) {
  for (const std::span<const Block> blocks : {own_blocks, shared_blocks}) {
    for (const Block& block : blocks) {
      if (block_keys_equal(block.key, key)) return &block;
    }
  }
  return nullptr;
}

std::string block_value(const Block& block, const ChosenIds& chosen, std::string_view separator) {
  std::string value;
  assign_block_value(value, block, chosen, separator);
  return value;
}

std::string compose_prompt(std::string_view text, std::span<const Block> own_blocks,
                           std::span<const Block> shared_blocks, const ChosenIds& chosen) {
  std::optional<MarkerView> marker = next_marker(text, 0);
  if (!marker) return std::string(text);

  std::string result;
  result.reserve(text.size());
  std::string value;
  std::vector<std::size_t> emptied;
  std::size_t copied = 0;
  std::optional<std::size_t> previous_end;
  while (marker) {
    const std::optional<MarkerView> next = next_marker(text, marker->end);
    const std::optional<std::size_t> next_start = next ? std::optional(next->start) : std::nullopt;
    const bool alone = stands_alone(text, *marker, previous_end, next_start);
    value.clear();
    if (const Block* block = find_block(marker->key, own_blocks, shared_blocks)) {
      assign_block_value(value, *block, chosen, alone ? "\n" : " ");
    }
    std::string_view pending = text.substr(copied, marker->start - copied);
    copied = marker->end;
    if (value.empty() && !alone) {
      // An empty inline value takes one neighbouring space with it, the one before if there is one.
      if (pending.ends_with(' ')) {
        pending.remove_suffix(1);
      } else if (is_space(text, marker->end)) {
        copied = marker->end + 1;
      }
    }
    result.append(pending);
    if (value.empty() && alone) emptied.push_back(result.size());
    result.append(value);
    previous_end = marker->end;
    marker = next;
  }
  result.append(text.substr(copied));

  if (emptied.empty()) return result;
  return remove_emptied_lines(result, emptied,
                              text.ends_with('\n') ? SourceEndsWithLineFeed::Yes : SourceEndsWithLineFeed::No);
}

std::string remove_emptied_lines(std::string_view text, std::span<const std::size_t> emptied_positions,
                                 SourceEndsWithLineFeed source_end) {
  std::vector<std::size_t> sorted_positions;
  if (!std::ranges::is_sorted(emptied_positions)) {
    sorted_positions.assign(emptied_positions.begin(), emptied_positions.end());
    std::ranges::sort(sorted_positions);
    emptied_positions = sorted_positions;
  }

  struct Line {
    std::string_view text;  // with its line feed
    bool emptied = false;   // holds an emptied position
    bool blank = false;
    bool kept = true;
  };
  std::vector<Line> lines;
  lines.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
  std::size_t next_position = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t line_feed = text.find('\n', start);
    const std::size_t end = line_feed == std::string_view::npos ? text.size() : line_feed + 1;
    const std::string_view line = text.substr(start, end - start);
    // A position may sit anywhere up to the end of the line without its closing CR and LF run.
    const std::size_t content = line.find_last_not_of("\r\n");
    const std::size_t last = start + (content == std::string_view::npos ? 0 : content + 1);
    // Lines do not overlap and come in order, so the positions are gone through once.
    while (next_position < emptied_positions.size() && emptied_positions[next_position] < start) ++next_position;
    const bool emptied = next_position < emptied_positions.size() && emptied_positions[next_position] <= last;
    lines.push_back({line, emptied, is_blank(line)});
    start = end;
  }

  std::optional<std::size_t> last_kept;
  std::size_t run_end = 0;  // the first line after a run of emptied blank lines, once looked for
  for (std::size_t i = 0; i < lines.size(); ++i) {
    Line& line = lines[i];
    if (line.emptied && line.blank) {
      line.kept = false;
      if (!last_kept || lines[*last_kept].blank) {
        // Lines between i and a run end found from an earlier line are all emptied and blank.
        if (run_end <= i) {
          run_end = i + 1;
          while (run_end < lines.size() && lines[run_end].emptied && lines[run_end].blank) ++run_end;
        }
        if (run_end < lines.size() && lines[run_end].blank) lines[run_end].kept = false;
      }
    }
    if (line.kept) last_kept = i;
  }

  std::string result;
  result.reserve(text.size());
  for (const Line& line : lines) {
    if (line.kept) result.append(line.text);
  }
  if (source_end == SourceEndsWithLineFeed::No && result.ends_with('\n')) {
    result.pop_back();
    if (result.ends_with('\r')) result.pop_back();
  }
  return result;
}

}  // namespace qs
