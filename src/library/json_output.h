// The JSON text the page receives, written in one pass, and the JSON value forms the command
// line builds its answers from.
#pragma once

#include "library/records.h"

#include <nlohmann/json.hpp>

#include <string>

namespace qs {

std::string write_library_json(const LibrarySnapshot& snapshot);
std::string write_change_result_json(ChangeResult&& result);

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

// The command line's forms: the same members, with their keys in byte order.
void write_sorted_record_json(std::string& out, const BlockOption& option);
void write_sorted_record_json(std::string& out, const Block& block);
void write_sorted_record_json(std::string& out, const BlockUsage& usage);
void write_sorted_record_json(std::string& out, const SharedBlock& block);

// Tree forms with the same keys and values as the text forms.
nlohmann::json to_json_value(BlockMode mode);
nlohmann::json to_json_value(const BlockOption& option);
nlohmann::json to_json_value(const Block& block);
nlohmann::json to_json_value(const SharedBlock& block);
nlohmann::json to_json_value(const BlockUsage& usage);

}  // namespace qs
