#include "library/opened_json.h"

#include "library/block_json.h"
#include "library/json_record_read.h"
#include "library/json_value_text.h"
#include "library/record_forms.h"

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace qs {

namespace {

constexpr auto kVersionFields = json_fields_of_form<PromptVersion, JsonFormOf<PromptVersion>::kForm>();

constexpr std::array<JsonField<OpenedPrompt>, 4> kOpenedFields{
    json_field<&OpenedPrompt::prompt>("prompt", Required::No),
    json_field<&OpenedPrompt::created_at>("createdAt", Required::No),
    json_field<&OpenedPrompt::shared_blocks>("sharedBlocks", Required::Yes),
    json_field<&OpenedPrompt::tag_ids>("tagIds", Required::No),
};

template <typename R, std::size_t N>
TextResult<void> read_object(const nlohmann::json& value, R& out, JsonPlace place, std::string_view name,
                             const std::array<JsonField<R>, N>& fields) {
  if (!value.is_object()) return std::unexpected(invalid_type_message(value, "struct " + std::string(name)));
  return read_json_object_fields(value, std::span<const JsonField<R>>(fields), out, place, OtherKeys::Ignore);
}

}  // namespace

TextResult<void> read_json_into(const nlohmann::json& value, OpenedPrompt& out, JsonPlace place) {
  return read_object(value, out, place, "OpenedPrompt", kOpenedFields);
}

TextResult<void> read_json_into(const nlohmann::json& value, PromptVersion& out, JsonPlace place) {
  return read_object(value, out, place, JsonFormOf<PromptVersion>::kForm.name, kVersionFields);
}

}  // namespace qs
