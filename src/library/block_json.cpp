#include "library/block_json.h"

#include "library/json_record_read.h"
#include "library/json_value_text.h"
#include "library/record_forms.h"
#include "platform/text_result.h"

#include <array>
#include <span>
#include <string_view>

namespace qs {

namespace {

constexpr auto kOptionFields = json_fields_of_form<BlockOption, JsonFormOf<BlockOption>::kForm>();
constexpr auto kBlockFields = json_fields_of_form<Block, JsonFormOf<Block>::kForm>();

template <typename R, std::size_t N>
TextResult<void> read_record(const nlohmann::json& value, R& out, JsonPlace place,
                             const std::array<JsonField<R>, N>& fields) {
  const auto name = [] { return "struct " + std::string(JsonFormOf<R>::kForm.name); };
  const std::span<const JsonField<R>> field_span(fields);
  if (value.is_object()) return read_json_object_fields(value, field_span, out, place, OtherKeys::Ignore);
  if (value.is_array()) {
    const std::string count = std::to_string(N);
    JsonArrayShape shape;
    shape.description = name() + " with " + count + " elements";
    shape.too_long = place == JsonPlace::Standalone ? "fewer elements in array" : count + " elements in sequence";
    return read_json_array_fields(value, field_span, out, place, shape);
  }
  return std::unexpected(invalid_type_message(value, name()));
}

// A text of the enumeration, or an object whose one entry names it with a null value (inside a
// change an empty object stands for null too).
template <typename E, std::size_t N>
TextResult<void> read_enum_json(const nlohmann::json& value, const EnumTexts<E, N>& table, E& out, JsonPlace place) {
  std::array<std::string_view, N> texts;
  for (std::size_t i = 0; i < N; ++i) texts[i] = table[i].second;
  const auto match = [&](const std::string& text) -> TextResult<void> {
    for (const auto& [v, name] : table) {
      if (name == text) {
        out = v;
        return {};
      }
    }
    return std::unexpected("unknown variant `" + text + "`, expected " + expected_names(texts));
  };
  if (const auto* text = value.get_ptr<const nlohmann::json::string_t*>()) return match(*text);
  if (value.is_object()) {
    if (value.size() != 1) return std::unexpected(std::string("invalid value: map, expected map with a single key"));
    const auto& [key, inner] = *value.get_ref<const nlohmann::json::object_t&>().begin();
    QS_TRY(match(key));
    const bool empty_object = inner.is_object() && inner.empty();
    if (inner.is_null() || (place == JsonPlace::InChange && empty_object)) return {};
    return std::unexpected(invalid_type_message(inner, "unit"));
  }
  return std::unexpected(invalid_type_message(value, "string or map"));
}

}  // namespace

TextResult<void> read_json_into(const nlohmann::json& value, Block& out, JsonPlace place) {
  return read_record(value, out, place, kBlockFields);
}

TextResult<void> read_json_into(const nlohmann::json& value, BlockOption& out, JsonPlace place) {
  return read_record(value, out, place, kOptionFields);
}

TextResult<void> read_json_into(const nlohmann::json& value, BlockMode& out, JsonPlace place) {
  return read_enum_json(value, kBlockModeTexts, out, place);
}

TextResult<void> read_json_into(const nlohmann::json& value, Theme& out, JsonPlace place) {
  return read_enum_json(value, kThemeTexts, out, place);
}

TextResult<void> read_json_into(const nlohmann::json& value, ViewMode& out, JsonPlace place) {
  return read_enum_json(value, kViewModeTexts, out, place);
}

TextResult<void> read_json_into(const nlohmann::json& value, OrderBy& out, JsonPlace place) {
  return read_enum_json(value, kOrderByTexts, out, place);
}

TextResult<void> read_json_into(const nlohmann::json& value, std::optional<GroupBy>& out, JsonPlace place) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  GroupBy grouping = GroupBy::Type;
  QS_TRY(read_enum_json(value, kGroupByTexts, grouping, place));
  out = grouping;
  return {};
}

TextResult<std::vector<Block>> read_block_list_json(const nlohmann::json& value, JsonPlace place) {
  std::vector<Block> blocks;
  QS_TRY(read_json_into(value, blocks, place));
  return blocks;
}

}  // namespace qs
