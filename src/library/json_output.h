// The JSON text of the records: the page's forms, written in one pass, and the command line's.
#pragma once

#include "library/records.h"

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

}  // namespace qs
