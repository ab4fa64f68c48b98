// The JSON text of the records: the page's forms, written in one pass, and the command line's.
#pragma once

#include "composition/json_writer.h"
#include "library/records.h"

#include <string>
#include <vector>

namespace qs {

std::string write_library_json(const LibrarySnapshot& snapshot);
std::string write_change_result_json(ChangeResult&& result);

// The order of an object's keys: the record's field order, which the page reads, or byte order,
// which the command line prints.
enum class KeyOrder { Record, Sorted };

// Record writers: each appends the record's JSON object, with every member in `order`.
void write_record_json(std::string& out, const BlockOption& option, KeyOrder order);
void write_record_json(std::string& out, const Block& block, KeyOrder order);
void write_record_json(std::string& out, const BlockUsage& usage, KeyOrder order);
void write_record_json(std::string& out, const SharedBlock& block, KeyOrder order);
void write_record_json(std::string& out, const PromptType& type, KeyOrder order);
void write_record_json(std::string& out, const NamedCount& bank_or_tag, KeyOrder order);
void write_record_json(std::string& out, const Prompt& prompt, KeyOrder order);
void write_record_json(std::string& out, const Preferences& preferences, KeyOrder order);
void write_record_json(std::string& out, const LibrarySnapshot& snapshot, KeyOrder order);

// Appends an array of the records' objects.
template <typename Record>
void write_records_json(std::string& out, const std::vector<Record>& records, KeyOrder order) {
  JsonArrayWriter array(out);
  for (const Record& record : records) write_record_json(array.item(), record, order);
  array.close();
}

}  // namespace qs
