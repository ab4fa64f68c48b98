/*
 * Turns the JSON input of a save into a SaveArgs, or into one line saying what is wrong and where.
 * A single JsonTextReader is shared by reference, so each helper must consume exactly its own
 * value before the next one runs. Field tables map a key or an array place to the same index,
 * which lets the object form and the array form share their per-field readers. The outer object
 * refuses unknown fields, while blocks and options skip them. Errors carry a byte offset up to
 * read_save_args, which words them against the text.
 */
#include "cli/save_args.h"

#include "cli/cli_text.h"
#include "cli/json_text_reader.h"
#include "library/json_value_text.h"
#include "library/library_error.h"
#include "library/record_forms.h"
#include "library/records.h"
#include "platform/text_result.h"

#include <array>
#include <bitset>
#include <type_traits>
#include <utility>

namespace qs {

namespace {

// Names in declared order: the order of the array forms and of the unknown-field message.
constexpr std::array<std::string_view, 8> kSaveFields{"id",      "bank", "name", "text",
                                                      "flagged", "type", "tags", "blocks"};

// A linear search for the exact, case-sensitive name; the place found also indexes the caller's
// seen bits and readers, so a table's order must match its readers.
template <std::size_t N>
std::optional<std::size_t> field_index(const std::array<std::string_view, N>& fields, std::string_view key) {
  for (std::size_t i = 0; i < N; ++i) {
    if (fields[i] == key) return i;
  }
  return std::nullopt;
}

// A key or mode name between backquotes, escaped as in quoted_text so the message stays one line.
std::string shown(std::string_view name) {
  std::string text = quoted_text(name);
  text.front() = '`';
  text.back() = '`';
  return text;
}

enum class UnknownFields { Skip, Refuse };

// Reads an object's members in text order, handing each known one to `read_field` by its place in
// `fields`; a repeated field fails. Answers which fields were seen.
template <std::size_t N, typename ReadField>
JsonRead<std::bitset<N>> read_fields(JsonTextReader& reader, const std::array<std::string_view, N>& fields,
                                     UnknownFields unknown, ReadField read_field) {
  QS_TRY(reader.begin_object());
  std::bitset<N> seen;
  while (true) {
    const std::optional<JsonKey> key = QS_TRY(reader.next_key());
    if (!key) return seen;
    const auto field = field_index(fields, key->name);
    if (!field && unknown == UnknownFields::Refuse) {
      return std::unexpected(
          JsonReadError{"unknown field " + shown(key->name) + ", expected " + expected_names(fields), key->offset});
    }
    // A skipped field leaves no mark in seen, so an unknown key may repeat without failing. Its
    // value must still be consumed, or the next key would be looked for in the middle of it.
    if (!field) {
      QS_TRY(reader.skip_value());
      continue;
    }
    // Checked before the value is read: in {"id":1,"id":2} the second key fails at its own offset
    // and the 2 is never parsed.
    if (seen[*field]) return std::unexpected(JsonReadError{"duplicate field " + shown(key->name), key->offset});
    seen[*field] = true;
    QS_TRY(read_field(*field));
  }
}

// Reads an array form's elements in order, handing each to `read_field` by its place, up to N of
// them; more fails. Answers how many there were.
template <std::size_t N, typename ReadField>
JsonRead<std::size_t> read_elements(JsonTextReader& reader, ReadField read_field) {
  QS_TRY(reader.begin_array());
  for (std::size_t count = 0; count < N; ++count) {
    if (!QS_TRY(reader.next_element())) return count;
    QS_TRY(read_field(count));
  }
  // Reached only after N elements. With N = 8 a ninth element fails here, while an array ending
  // after five has already returned 5 from the loop.
  if (QS_TRY(reader.next_element())) return std::unexpected(reader.error_at(reader.offset(), "trailing characters"));
  return N;
}

// A value that may be null: none for null, else the value read by `read`.
template <typename Read>
auto read_nullable(JsonTextReader& reader, Read read)
    -> JsonRead<std::optional<typename decltype(read())::value_type>> {
  // The null is consumed here and reported as a successful empty optional, so a field sent as null
  // ends up like one left out. In the array form null is the way to pass over a place.
  if (reader.peek() == JsonKind::Null) {
    QS_TRY(reader.read_null());
    return std::nullopt;
  }
  return QS_TRY(read());
}

// Reads a list of any length; the first element that fails ends it and drops those already read.
// An empty list gives an empty vector, which inside read_nullable stays distinct from null.
template <typename Read>
auto read_list(JsonTextReader& reader, Read read_element)
    -> JsonRead<std::vector<typename decltype(read_element())::value_type>> {
  std::vector<typename decltype(read_element())::value_type> items;
  QS_TRY(reader.begin_array());
  while (QS_TRY(reader.next_element())) items.push_back(QS_TRY(read_element()));
  return items;
}

JsonRead<BlockMode> read_mode(JsonTextReader& reader) {
  static constexpr std::array<std::string_view, 3> kModes{"one", "many", "fixed"};
  const auto variant = [&](const std::string& name, std::size_t offset) -> JsonRead<BlockMode> {
    if (auto mode = parse_block_mode(name)) return *mode;
    return std::unexpected(
        JsonReadError{"unknown variant " + shown(name) + ", expected " + expected_names(kModes), offset});
  };
  switch (reader.peek()) {
    case JsonKind::String: {
      // Taken before the string is read, since the reader then moves on and the message should
      // point at the name.
      const std::size_t offset = reader.offset();
      return variant(QS_TRY(reader.read_string()), offset);
    }
    case JsonKind::Object: {
      // The general form of a variant without data: {"one": null}.
      QS_TRY(reader.begin_object());
      const std::optional<JsonKey> key = QS_TRY(reader.next_key());
      if (!key)
        return std::unexpected(reader.error_at(reader.closing_offset(), "expected a mode name, found an empty object"));
      const BlockMode mode = QS_TRY(variant(key->name, key->offset));
      QS_TRY(reader.read_null());
      // A second key is refused, so {"one":null,"many":null} fails at "many" instead of letting
      // one of them win.
      if (const auto extra = QS_TRY(reader.next_key())) {
        return std::unexpected(reader.error_at(extra->offset, "expected `}` after the mode"));
      }
      return mode;
    }
    default: return std::unexpected(reader.wrong_type("a mode name, " + expected_names(kModes)));
  }
}

// Declared ahead because the option-list overload below calls it, while its definition needs these
// overloads through read_member: a Block leads to its options, and each option back to
// read_record.
template <typename R>
JsonRead<R> read_record(JsonTextReader& reader);

JsonRead<void> read_value_into(JsonTextReader& reader, std::optional<std::int64_t>& out) {
  out = QS_TRY(read_nullable(reader, [&] { return reader.read_int64(); }));
  return {};
}
JsonRead<void> read_value_into(JsonTextReader& reader, std::string& out) {
  out = QS_TRY(reader.read_string());
  return {};
}
JsonRead<void> read_value_into(JsonTextReader& reader, bool& out) {
  out = QS_TRY(reader.read_boolean());
  return {};
}
JsonRead<void> read_value_into(JsonTextReader& reader, BlockMode& out) {
  out = QS_TRY(read_mode(reader));
  return {};
}
JsonRead<void> read_value_into(JsonTextReader& reader, std::vector<BlockOption>& out) {
  out = QS_TRY(read_list(reader, [&] { return read_record<BlockOption>(reader); }));
  return {};
}

// The overload is picked by the member's type. A new member type needs its read_value_into above
// this template, because lookup does not find one declared later in the unnamed namespace.
template <auto Member, typename R>
JsonRead<void> read_member(JsonTextReader& reader, R& record) {
  return read_value_into(reader, record.*Member);
}

// A block or an option, read by its JSON form: the members' keys and which of them input must hold.
template <typename R>
JsonRead<R> read_record(JsonTextReader& reader) {
  // The three tables below are built at compile time from the same member list, so one index means
  // the same member in kKeys, kRequired and kReaders.
  static constexpr const auto& kForm = JsonFormOf<R>::kForm;
  constexpr std::size_t kSize = std::remove_cvref_t<decltype(kForm)>::kSize;
  static constexpr auto kKeys = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<std::string_view, kSize>{std::get<I>(kForm.members).key...};
  }
  (std::make_index_sequence<kSize>());
  static constexpr auto kRequired = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<bool, kSize>{(std::get<I>(kForm.members).required == Required::Yes)...};
  }
  (std::make_index_sequence<kSize>());
  using MemberReader = JsonRead<void> (*)(JsonTextReader&, R&);
  static constexpr auto kReaders = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<MemberReader, kSize>{&read_member<std::get<I>(kForm.members).get, R>...};
  }
  (std::make_index_sequence<kSize>());

  // Optional members that the input leaves out keep the defaults of the struct, such as mode One
  // or flagged false.
  R record;
  const auto read_field = [&](std::size_t field) { return kReaders[field](reader, record); };
  switch (reader.peek()) {
    case JsonKind::Object: {
      const std::bitset<kSize> seen = QS_TRY(read_fields(reader, kKeys, UnknownFields::Skip, read_field));
      // Runs once the whole object is read, as keys may come in any order; the first missing one
      // in the form's order is named.
      for (std::size_t field = 0; field < kSize; ++field) {
        if (kRequired[field] && !seen[field]) {
          return std::unexpected(
              reader.error_at(reader.closing_offset(), "missing field `" + std::string(kKeys[field]) + "`"));
        }
      }
      return record;
    }
    case JsonKind::Array: {
      const std::size_t count = QS_TRY(read_elements<kSize>(reader, read_field));
      // A missing element is named by the place of the first required member it leaves out.
      for (std::size_t field = count; field < kSize; ++field) {
        // Trailing optional members may be left out. With two elements read, place 2 optional and
        // place 3 required, the message says invalid length 3, not 2.
        if (kRequired[field]) {
          return std::unexpected(reader.error_at(
              reader.closing_offset(), "invalid length " + std::to_string(field) + ", expected struct " +
                                           std::string(kForm.name) + " with " + std::to_string(kSize) + " elements"));
        }
      }
      return record;
    }
    default: return std::unexpected(reader.wrong_type("struct " + std::string(kForm.name)));
  }
}

// The case numbers are places in kSaveFields and must change together with it. Both callers pass
// an index below 8, so default can only mean 7, the blocks.
JsonRead<void> read_save_field(JsonTextReader& reader, std::size_t field, SaveArgs& args) {
  const auto string = [&] { return reader.read_string(); };
  switch (field) {
    case 0: args.id = QS_TRY(read_nullable(reader, [&] { return reader.read_int64(); })); break;
    case 1: args.bank = QS_TRY(read_nullable(reader, string)); break;
    case 2: args.name = QS_TRY(read_nullable(reader, string)); break;
    case 3: args.text = QS_TRY(read_nullable(reader, string)); break;
    case 4: args.flagged = QS_TRY(read_nullable(reader, [&] { return reader.read_boolean(); })); break;
    case 5: args.type = QS_TRY(read_nullable(reader, string)); break;
    case 6: args.tags = QS_TRY(read_nullable(reader, [&] { return read_list(reader, string); })); break;
    default:
      args.blocks =
          QS_TRY(read_nullable(reader, [&] { return read_list(reader, [&] { return read_record<Block>(reader); }); }));
      break;
  }
  return {};
}

JsonRead<SaveArgs> read_save_value(JsonTextReader& reader) {
  SaveArgs args;
  switch (reader.peek()) {
    case JsonKind::Object: {
      QS_TRY(read_fields(reader, kSaveFields, UnknownFields::Refuse,
                         [&](std::size_t field) { return read_save_field(reader, field, args); }));
      return args;
    }
    case JsonKind::Array: {
      const std::size_t count = QS_TRY(read_elements<kSaveFields.size()>(
          reader, [&](std::size_t field) { return read_save_field(reader, field, args); }));
      // Unlike in read_record, no trailing element may be left out, though each may be null: seven
      // elements fail with invalid length 7. More than eight have already failed in read_elements.
      if (count < kSaveFields.size()) {
        return std::unexpected(
            reader.error_at(reader.closing_offset(),
                            "invalid length " + std::to_string(count) + ", expected struct SaveArgs with 8 elements"));
      }
      return args;
    }
    default: return std::unexpected(reader.wrong_type("struct SaveArgs"));
  }
}

}  // namespace

TextResult<SaveArgs> read_save_args(std::string_view text) {
  JsonTextReader reader(text);
  auto args = read_save_value(reader);
  if (args) {
    // Whatever expect_end refuses after the value discards the arguments already read, so a
    // complete object followed by more text is an error as a whole.
    if (auto end = reader.expect_end(); !end) args = std::unexpected(end.error());
  }
  if (!args) return std::unexpected(describe_json_error(args.error(), text));
  return std::move(*args);
}

}  // namespace qs
