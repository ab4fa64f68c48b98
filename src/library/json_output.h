// The JSON text the page receives, written in one pass, and the JSON value forms the command
// line builds its answers from.
#pragma once

#include "library/records.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace qs {

std::string write_library_json(const LibrarySnapshot& snapshot);
std::string write_change_result_json(ChangeResult&& result);

// Appends `text` as a JSON string. Ill-formed UTF-8 is written with U+FFFD in its place.
void write_json_string(std::string& out, std::string_view text);

// Member writers: "," unless `first`, the key as a JSON string, ":" and the value.
void write_int_field(std::string& out, bool first, std::string_view key, std::int64_t value);
void write_optional_int_field(std::string& out, bool first, std::string_view key, std::optional<std::int64_t> value);
void write_int_list_field(std::string& out, bool first, std::string_view key, std::span<const std::int64_t> values);
void write_text_field(std::string& out, bool first, std::string_view key, std::string_view value);
void write_text_list_field(std::string& out, bool first, std::string_view key, std::span<const std::string> values);
void write_bool_field(std::string& out, bool first, std::string_view key, bool value);

// Record writers: each appends the record's JSON object, every field in the record's order.
void write_record_json(std::string& out, const BlockOption& option);
void write_record_json(std::string& out, const Block& block);
void write_record_json(std::string& out, const BlockUsage& usage);
void write_record_json(std::string& out, const SharedBlock& block);
void write_record_json(std::string& out, const PromptType& type);
void write_record_json(std::string& out, const NamedCount& bank_or_tag);
void write_record_json(std::string& out, const Prompt& prompt);
void write_record_json(std::string& out, const Preferences& preferences);
void write_record_json(std::string& out, const LibrarySnapshot& snapshot);

// Tree forms with the same keys and values as the text forms.
nlohmann::json to_json_value(BlockMode mode);
nlohmann::json to_json_value(const BlockOption& option);
nlohmann::json to_json_value(const Block& block);
nlohmann::json to_json_value(const SharedBlock& block);
nlohmann::json to_json_value(const BlockUsage& usage);

}  // namespace qs
