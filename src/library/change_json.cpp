#include "library/change_json.h"

#include "library/block_json.h"
#include "library/json_record_read.h"
#include "library/json_value_text.h"
#include "library/opened_json.h"
#include "platform/text_result.h"

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace qs {

namespace {

template <typename T>
inline constexpr bool kIsOptional = false;
template <typename T>
inline constexpr bool kIsOptional<std::optional<T>> = true;

// Every field of a kind is required except its optional values, which null or absence leaves none.
template <auto Member>
constexpr auto field(std::string_view key) {
  return json_field<Member>(
      key, kIsOptional<typename MemberPointer<decltype(Member)>::Value> ? Required::No : Required::Yes);
}

template <typename K, std::size_t N>
struct KindForm {
  using Kind = K;
  std::string_view tag;   // the value of "type"
  std::string_view name;  // as the messages name it: "Change::<name>"
  std::array<JsonField<K>, N> fields;
  // The last fields that only the page sends; the array form may leave them off its end.
  std::size_t page_fields = 0;
};

template <typename K, typename... F>
constexpr KindForm<K, sizeof...(F)> kind(std::string_view tag, std::string_view name, F... fields) {
  return {tag, name, {fields...}};
}

// A kind whose last fields (one unless told) only the page sends: what its editor opened, or what
// it showed.
template <typename K, std::size_t PageFields = 1, typename... F>
constexpr KindForm<K, sizeof...(F)> page_kind(std::string_view tag, std::string_view name, F... fields) {
  return {tag, name, {fields...}, PageFields};
}

using namespace change;

// In the order of Change's alternatives, which is also the order of the tags in messages.
constexpr auto kKinds = std::tuple{
    kind<CreateBank>("createBank", "CreateBank", field<&CreateBank::name>("name")),
    page_kind<RenameBank>("renameBank", "RenameBank", field<&RenameBank::id>("id"), field<&RenameBank::name>("name"),
                          field<&RenameBank::shown_name>("shownName")),
    page_kind<DeleteBank, 4>("deleteBank", "DeleteBank", field<&DeleteBank::id>("id"),
                             field<&DeleteBank::shown_name>("shownName"),
                             field<&DeleteBank::prompt_count>("promptCount"),
                             field<&DeleteBank::prompt_ids>("promptIds"), field<&DeleteBank::created_at>("createdAt")),
    page_kind<RenameTag>("renameTag", "RenameTag", field<&RenameTag::id>("id"), field<&RenameTag::name>("name"),
                         field<&RenameTag::shown_name>("shownName")),
    page_kind<DeleteTag, 4>("deleteTag", "DeleteTag", field<&DeleteTag::id>("id"),
                            field<&DeleteTag::shown_name>("shownName"), field<&DeleteTag::prompt_count>("promptCount"),
                            field<&DeleteTag::prompt_ids>("promptIds"), field<&DeleteTag::created_at>("createdAt")),
    kind<SelectBank>("selectBank", "SelectBank", field<&SelectBank::id>("id")),
    kind<SelectPromptTypes>("selectPromptTypes", "SelectPromptTypes",
                            field<&SelectPromptTypes::prompt_type_ids>("promptTypeIds")),
    kind<CreatePromptType>("createPromptType", "CreatePromptType", field<&CreatePromptType::name>("name"),
                           field<&CreatePromptType::icon>("icon")),
    kind<UpdatePromptType>("updatePromptType", "UpdatePromptType", field<&UpdatePromptType::id>("id"),
                           field<&UpdatePromptType::name>("name"), field<&UpdatePromptType::icon>("icon")),
    kind<SetTheme>("setTheme", "SetTheme", field<&SetTheme::theme>("theme")),
    kind<SetInterfaceScale>("setInterfaceScale", "SetInterfaceScale", field<&SetInterfaceScale::scale>("scale")),
    kind<SetViewMode>("setViewMode", "SetViewMode", field<&SetViewMode::view_mode>("viewMode")),
    kind<SetArrangement>("setArrangement", "SetArrangement", field<&SetArrangement::group_by>("groupBy"),
                         field<&SetArrangement::order_by>("orderBy")),
    kind<SetShowVariations>("setShowVariations", "SetShowVariations", field<&SetShowVariations::enabled>("enabled")),
    page_kind<SetChoice, 2>("setChoice", "SetChoice", field<&SetChoice::id>("id"),
                            field<&SetChoice::option_id>("optionId"), field<&SetChoice::chosen>("chosen"),
                            field<&SetChoice::created_at>("createdAt"), field<&SetChoice::option_text>("optionText")),
    page_kind<SaveSharedBlock>("saveSharedBlock", "SaveSharedBlock", field<&SaveSharedBlock::block>("block"),
                               field<&SaveSharedBlock::opened>("opened")),
    kind<DeleteSharedBlock>("deleteSharedBlock", "DeleteSharedBlock", field<&DeleteSharedBlock::id>("id")),
    kind<SetGroupCollapsed>("setGroupCollapsed", "SetGroupCollapsed", field<&SetGroupCollapsed::key>("key"),
                            field<&SetGroupCollapsed::collapsed>("collapsed")),
    page_kind<SetPromptExpanded>("setPromptExpanded", "SetPromptExpanded", field<&SetPromptExpanded::id>("id"),
                                 field<&SetPromptExpanded::expanded>("expanded"),
                                 field<&SetPromptExpanded::created_at>("createdAt")),
    page_kind<RecordCopy>("recordCopy", "RecordCopy", field<&RecordCopy::id>("id"),
                          field<&RecordCopy::created_at>("createdAt")),
    page_kind<SavePrompt>("savePrompt", "SavePrompt", field<&SavePrompt::id>("id"),
                          field<&SavePrompt::bank_id>("bankId"), field<&SavePrompt::prompt_type_id>("promptTypeId"),
                          field<&SavePrompt::flagged>("flagged"), field<&SavePrompt::name>("name"),
                          field<&SavePrompt::text>("text"), field<&SavePrompt::blocks>("blocks"),
                          field<&SavePrompt::tag_names>("tagNames"), field<&SavePrompt::opened>("opened")),
    page_kind<DeletePrompts>("deletePrompts", "DeletePrompts", field<&DeletePrompts::ids>("ids"),
                             field<&DeletePrompts::created_at>("createdAt")),
    page_kind<MovePrompts, 2>("movePrompts", "MovePrompts", field<&MovePrompts::ids>("ids"),
                              field<&MovePrompts::bank_id>("bankId"), field<&MovePrompts::created_at>("createdAt"),
                              field<&MovePrompts::bank_name>("bankName")),
    page_kind<SetPromptsType>("setPromptsType", "SetPromptsType", field<&SetPromptsType::ids>("ids"),
                              field<&SetPromptsType::prompt_type_id>("promptTypeId"),
                              field<&SetPromptsType::created_at>("createdAt")),
    page_kind<TagPrompts>("tagPrompts", "TagPrompts", field<&TagPrompts::ids>("ids"),
                          field<&TagPrompts::tag_name>("tagName"), field<&TagPrompts::created_at>("createdAt")),
    page_kind<UntagPrompts, 2>("untagPrompts", "UntagPrompts", field<&UntagPrompts::ids>("ids"),
                               field<&UntagPrompts::tag_id>("tagId"), field<&UntagPrompts::created_at>("createdAt"),
                               field<&UntagPrompts::tag_name>("tagName")),
};

constexpr std::size_t kKindCount = std::tuple_size_v<decltype(kKinds)>;
static_assert(kKindCount == std::variant_size_v<Change>);

// "1 element" or "<n> elements".
std::string element_count(std::size_t count) { return std::to_string(count) + (count == 1 ? " element" : " elements"); }

template <std::size_t I>
TextResult<Change> read_kind(const nlohmann::json& value) {
  const auto& form = std::get<I>(kKinds);
  using K = typename std::remove_cvref_t<decltype(form)>::Kind;
  static_assert(std::is_same_v<K, std::variant_alternative_t<I, Change>>);
  const std::span<const JsonField<K>> fields(form.fields);
  K record{};
  if (value.is_array()) {
    JsonArrayShape shape;
    shape.first = 1;
    shape.needed = fields.size() - form.page_fields;
    shape.description = "struct variant Change::" + std::string(form.name) + " with " + element_count(shape.needed);
    shape.too_long = element_count(fields.size()) + " in sequence";
    QS_TRY(read_json_array_fields(value, fields, record, JsonPlace::InChange, shape));
  } else {
    QS_TRY(read_json_object_fields(value, fields, record, JsonPlace::InChange, OtherKeys::RefuseAllButType));
  }
  return Change(std::in_place_index<I>, std::move(record));
}

using KindReader = TextResult<Change> (*)(const nlohmann::json&);

template <std::size_t... I>
constexpr std::array<KindReader, kKindCount> kind_readers(std::index_sequence<I...>) {
  return {&read_kind<I>...};
}

template <std::size_t... I>
constexpr std::array<std::string_view, kKindCount> kind_tags(std::index_sequence<I...>) {
  return {std::get<I>(kKinds).tag...};
}

constexpr auto kReaders = kind_readers(std::make_index_sequence<kKindCount>());
constexpr auto kTags = kind_tags(std::make_index_sequence<kKindCount>());

// The kind that the value of "type" (or the array's first element) names.
TextResult<std::size_t> read_kind_index(const nlohmann::json& tag) {
  const auto* text = tag.get_ptr<const nlohmann::json::string_t*>();
  if (text == nullptr) return std::unexpected(invalid_type_message(tag, "variant identifier"));
  for (std::size_t i = 0; i < kTags.size(); ++i) {
    if (kTags[i] == *text) return i;
  }
  return std::unexpected("unknown variant `" + *text + "`, expected " + expected_names(kTags));
}

}  // namespace

TextResult<Change> read_change_json(const nlohmann::json& value) {
  const nlohmann::json* tag = nullptr;
  if (value.is_object()) {
    const auto found = value.find("type");
    if (found != value.end()) tag = &*found;
  } else if (value.is_array()) {
    if (!value.empty()) tag = &value[0];
  } else {
    return std::unexpected(invalid_type_message(value, "internally tagged enum Change"));
  }
  if (tag == nullptr) return std::unexpected(std::string("missing field `type`"));
  const std::size_t index = QS_TRY(read_kind_index(*tag));
  return kReaders[index](value);
}

}  // namespace qs
