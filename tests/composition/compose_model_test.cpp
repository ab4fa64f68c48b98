// compose_prompt held against a plain model of the composing rules, written for clarity rather
// than speed, on many texts made of the pieces that the rules treat apart.
#include "composition/block_keys.h"
#include "composition/compose.h"
#include "composition/unicode_text.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qs {
namespace {

// Options are taken in the block's order, not in the order of choosing. With options 3 "a" and 4
// "b c" both chosen, a Many block gives "a b c" for a space and "a", line feed, "b c" for a line
// feed. A Fixed block gives its first option whether chosen or not, and nothing if it has none.
std::string model_block_value(const Block& block, const ChosenIds& chosen, std::string_view separator) {
  std::vector<std::string> picked;
  for (const BlockOption& option : block.options) {
    if (block.mode == BlockMode::Fixed) {
      picked.push_back(option.text);
      break;
    }
    // An option without an id can never be chosen.
    if (option.id && chosen.contains(*option.id)) picked.push_back(option.text);
    if (block.mode == BlockMode::One && !picked.empty()) break;
  }
  std::string value;
  for (std::size_t i = 0; i < picked.size(); ++i) value += (i == 0 ? "" : std::string(separator)) + picked[i];
  return value;
}

// Own blocks are searched first and the first equal key wins. An own block hides a shared one even
// when it yields no text. The pointer leads into the caller's vectors.
const Block* model_find_block(std::string_view key, const std::vector<Block>& own, const std::vector<Block>& shared) {
  for (const std::vector<Block>* blocks : {&own, &shared}) {
    for (const Block& block : *blocks) {
      if (block_keys_equal(block.key, key)) return &block;
    }
  }
  return nullptr;
}

// Drops the blank lines on which a marker left nothing, and closes the gap they leave. The
// positions in emptied are byte offsets into text, the composed result, not into the source.
std::string model_remove_emptied_lines(const std::string& text, const std::vector<std::size_t>& emptied,
                                       bool source_ends_with_line_feed) {
  struct Line {
    std::size_t start;
    std::string text;
  };
  std::vector<Line> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t feed = text.find('\n', start);
    const std::size_t end = feed == std::string::npos ? text.size() : feed + 1;
    // Each line keeps its line feed, so joining the kept lines restores the text exactly.
    lines.push_back({start, text.substr(start, end - start)});
    start = end;
  }
  // A position counts up to and including the end of the line's content, before its line break: "
  // " and a line feed starting at 4 hold 4 to 6. An empty line thus holds its own start.
  const auto holds = [&](const Line& line) {
    std::size_t length = line.text.size();
    while (length > 0 && (line.text[length - 1] == '\r' || line.text[length - 1] == '\n')) --length;
    for (const std::size_t p : emptied) {
      if (line.start <= p && p <= line.start + length) return true;
    }
    return false;
  };
  std::vector<bool> kept(lines.size(), true);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (!holds(lines[i]) || !is_blank(lines[i].text)) continue;
    kept[i] = false;
    std::size_t before = i;
    while (before > 0 && !kept[before - 1]) --before;
    // With text above, a blank line below stays as the only gap. With a blank line or nothing
    // above, the next blank line goes too: "a", blank, emptied, blank, "b" becomes "a", blank,
    // "b".
    if (before > 0 && !is_blank(lines[before - 1].text)) continue;
    std::size_t after = i + 1;
    while (after < lines.size() && holds(lines[after]) && is_blank(lines[after].text)) ++after;
    if (after < lines.size() && is_blank(lines[after].text)) kept[after] = false;
  }
  std::string joined;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (kept[i]) joined += lines[i].text;
  }
  // Dropping the last line leaves the line break before it. A source "word\r\n{{empty}}" has no
  // final line feed, so the break is taken off and "word" remains.
  if (!source_ends_with_line_feed && joined.ends_with('\n')) {
    joined.pop_back();
    if (joined.ends_with('\r')) joined.pop_back();
  }
  return joined;
}

std::string model_compose(const std::string& text, const std::vector<Block>& own, const std::vector<Block>& shared,
                          const ChosenIds& chosen) {
  const std::vector<Marker> markers = scan_markers(text);
  if (markers.empty()) return text;
  std::string result;
  std::size_t copy_from = 0;
  std::vector<std::size_t> emptied;
  for (const Marker& marker : markers) {
    // At start 0 the subtraction would wrap round and rfind would search the whole text, hence the
    // separate case.
    const std::size_t feed_before = marker.start == 0 ? std::string::npos : text.rfind('\n', marker.start - 1);
    const std::size_t line_start = feed_before == std::string::npos ? 0 : feed_before + 1;
    const std::size_t line_end = std::min(text.find('\n', marker.end), text.size());
    // A marker is alone when only white space shares its line. Several chosen options are then
    // joined by line feeds instead of spaces.
    const bool alone = is_blank(text.substr(line_start, marker.start - line_start)) &&
                       is_blank(text.substr(marker.end, line_end - marker.end));
    const Block* block = model_find_block(marker.key, own, shared);
    const std::string value = block ? model_block_value(*block, chosen, alone ? "\n" : " ") : "";
    std::string pending = text.substr(copy_from, marker.start - copy_from);
    copy_from = marker.end;
    // An empty marker among other text takes one space with it, the one before if there is one,
    // else the one after: "word {{empty}} x" becomes "word x".
    if (value.empty() && !alone) {
      if (!pending.empty() && pending.back() == ' ') {
        pending.pop_back();
      } else if (marker.end < text.size() && text[marker.end] == ' ') {
        copy_from = marker.end + 1;
      }
    }
    result += pending;
    // Noted after the pending text is added, so the offset is where the marker's value would have
    // begun in the result.
    if (value.empty() && alone) emptied.push_back(result.size());
    result += value;
  }
  result += text.substr(copy_from);
  // Blank lines are touched only if some marker emptied its line; otherwise those of the source
  // stay.
  if (emptied.empty()) return result;
  return model_remove_emptied_lines(result, emptied, text.ends_with('\n'));
}

BlockOption option(std::int64_t id, std::string text) { return {id, "", std::move(text), false}; }

TEST(ComposeModel, ComposingAgreesWithTheModel) {
  const std::vector<Block> own = {
      {1, "tone", BlockMode::One, false, {option(1, "formal"), option(2, "warm")}},
      {2, "Tags", BlockMode::Many, false, {option(3, "a"), {std::nullopt, "", "unsaved", false}, option(4, "b c")}},
      {3, "sig", BlockMode::Fixed, false, {option(6, "Regards\nMe")}},
      {4, "empty", BlockMode::Fixed, false, {}},
  };
  // The shared "TONE" equals the own key "tone", so its text "hidden" must not come from a marker.
  const std::vector<Block> shared = {
      {10, "TONE", BlockMode::Fixed, true, {option(11, "hidden")}},
      {11, "place", BlockMode::One, true, {option(12, "Lisbon"), option(13, "")}},
  };
  // The line feed is listed twice to be drawn twice as often. Lone braces form broken markers, and
  // {{nobody}} has no block.
  constexpr std::array<std::string_view, 19> kPieces{
      "{{tone}}", "{{ TAGS }}", "{{sig}}", "{{empty}}", "{{place}}", "{{nobody}}", " ", "  ", "\t",          "\n",
      "\n",       "\r\n",       "word",    "\xC2\xA0",  "{{",        "}}",         "{", "x",  "\xE3\x80\x80"};
  std::mt19937 random(20261217);
  std::uniform_int_distribution<std::size_t> piece(0, kPieces.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 14);
  // Some ids in this range, such as 0, 5 and 14, belong to no option and must change nothing.
  std::uniform_int_distribution<std::int64_t> option_id(0, 14);
  for (int round = 0; round < 30000; ++round) {
    std::string text;
    for (std::size_t n = length(random); n > 0; --n) text += kPieces[piece(random)];
    std::vector<std::int64_t> ids;
    for (std::size_t n = length(random) % 4; n > 0; --n) ids.push_back(option_id(random));
    const ChosenIds chosen(ids.begin(), ids.end());
    // ASSERT stops at the first text on which the two disagree and prints it; the constant seed
    // brings the same draws back on the next run.
    ASSERT_EQ(compose_prompt(text, own, shared, chosen), model_compose(text, own, shared, chosen)) << text;
  }
}

}  // namespace
}  // namespace qs
