#include "library/opened_json.h"

#include "library/block_json.h"
#include "library/json_record_read.h"
#include "library/json_value_text.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qs {

namespace {

constexpr std::array<JsonField<PromptVersion>, 7> kVersionFields{
    json_field<&PromptVersion::bank_id>("bankId", Required::Yes),
    json_field<&PromptVersion::prompt_type_id>("promptTypeId", Required::No),
    json_field<&PromptVersion::flagged>("flagged", Required::Yes),
    json_field<&PromptVersion::name>("name", Required::Yes),
    json_field<&PromptVersion::text>("text", Required::Yes),
    json_field<&PromptVersion::blocks>("blocks", Required::Yes),
    json_field<&PromptVersion::tag_names>("tagNames", Required::Yes),
};

constexpr std::array<JsonField<OpenedPrompt>, 2> kOpenedFields{
    json_field<&OpenedPrompt::prompt>("prompt", Required::No),
    json_field<&OpenedPrompt::shared_blocks>("sharedBlocks", Required::Yes),
};

// Null gives none; an object the record of `fields`.
template <typename R, std::size_t N>
TextResult<void> read_optional_record(const nlohmann::json& value, std::optional<R>& out, JsonPlace place,
                                      std::string_view name, const std::array<JsonField<R>, N>& fields) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_object()) return std::unexpected(invalid_type_message(value, "struct " + std::string(name)));
  R record{};
  QS_TRY(read_json_object_fields(value, std::span<const JsonField<R>>(fields), record, place, OtherKeys::Ignore));
  out = std::move(record);
  return {};
}

}  // namespace

TextResult<void> read_json_into(const nlohmann::json& value, std::optional<OpenedPrompt>& out, JsonPlace place) {
  return read_optional_record(value, out, place, "OpenedPrompt", kOpenedFields);
}

TextResult<void> read_json_into(const nlohmann::json& value, std::optional<PromptVersion>& out, JsonPlace place) {
  return read_optional_record(value, out, place, "PromptVersion", kVersionFields);
}

TextResult<void> read_json_into(const nlohmann::json& value, std::optional<Block>& out, JsonPlace place) {
  if (value.is_null()) {
    out.reset();
    return {};
  }
  Block block;
  QS_TRY(read_json_into(value, block, place));
  out = std::move(block);
  return {};
}

}  // namespace qs
