/*
 * Fills a library with random but well-linked rows inside one transaction. Banks, types, tags and
 * shared blocks go in first, then the prompts, each followed by its own blocks, tag links and
 * option choices, since later rows refer to the ids of earlier ones. Random choices draw from a
 * single generator set up from the seed, so adding or removing a draw shifts the ones after it. A
 * failing insert is reported through GoogleTest and the filling goes on.
 */
#include "varied_library.h"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace qs {

namespace {

// Bank, type and tag names; "3" is a name that is also an id.
constexpr std::array<std::string_view, 5> kBanks{"Work", "3",
                                                 "\xC3\x89"
                                                 "clair",
                                                 "zed", "Apple"};
// A hex escape swallows the hex digits that follow it, so names in these tables are split into two
// literals where the next letter is one of a to f. The t here ends the escape by itself.
constexpr std::array<std::string_view, 4> kTypes{"Essay", "\xC3\xA9tude", "Zen", "mail"};
// "Ez" and "ea" with accents sort one way under SQLite's ASCII lower and the other under Unicode's.
constexpr std::array<std::string_view, 9> kTags{"beta",
                                                "Alpha",
                                                "\xC3\x84pfel",
                                                "\xC3\xA4pfel",
                                                "_x",
                                                "zeta",
                                                "Zed2",
                                                "\xC3\x89z",
                                                "\xC3\xA9"
                                                "a"};
// Shared keys: two equal under Unicode lower-casing only, one hidden by own blocks of that key.
// Own keys: two of them equal under Unicode lower-casing only, so which comes first counts.
constexpr std::array<std::string_view, 5> kSharedKeys{"tone", "Style", "caf\xC3\xA9", "CAF\xC3\x89", "length"};
constexpr std::array<std::string_view, 5> kOwnKeys{"Tone", "audience", "\xC3\x89t\xC3\xA9", "goal",
                                                   "\xC3\xA9T\xC3\x89"};
// Pieces of names and texts, with quotes, backslashes, controls, line ends and bad UTF-8.
constexpr std::array<std::string_view, 12> kWords{"plain",
                                                  "Mixed Case",
                                                  "\"quoted\"",
                                                  "back\\slash",
                                                  "tab\there",
                                                  "line\nbreak",
                                                  "crlf\r\n",
                                                  "\xC3\xA9t\xC3\xA9",
                                                  "\xF0\x9F\x98\x80",
                                                  "bad\xFF"
                                                  "byte",
                                                  "cut\xE2\x82",
                                                  "  spaced  "};

// Meant for one run on a new library, because run takes bank, type and tag ids to be 1 up to the
// row count. It keeps only a reference to the connection, which must outlive it.
class Filler {
 public:
  Filler(Connection& connection, std::uint32_t seed) : connection_(connection), random_(seed) {}

  void run(int prompt_count) {
    for (const std::string_view bank : kBanks) exec("INSERT INTO banks(name) VALUES (?1)", bank);
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
      exec("INSERT INTO prompt_types(name,icon,position) VALUES (?1,'sparkles',?2)", kTypes[i],
           static_cast<std::int64_t>(10 + i));
    }
    for (const std::string_view tag : kTags) exec("INSERT INTO tags(name) VALUES (?1)", tag);
    // The counts double as the highest ids: with five banks, 1 + pick(banks) gives 1 to 5.
    // Counting the tables rather than the arrays includes rows that were there before, but gaps in
    // the ids would break the links.
    const std::int64_t banks = count("banks"), types = count("prompt_types"), tags = count("tags");
    // No prompt id marks a block as shared. These exist before the first prompt so that its
    // choices can include their options.
    for (const std::string_view key : kSharedKeys) add_block(std::nullopt, key);
    for (int p = 0; p < prompt_count; ++p) {
      std::vector<std::string_view> markers;
      for (const std::string_view key : kSharedKeys) {
        if (pick(3) == 0) markers.push_back(key);
      }
      std::vector<std::string_view> own;
      for (const std::string_view key : kOwnKeys) {
        if (pick(3) == 0) own.push_back(key);
      }
      // No block has this key, so the marker finds nothing to stand for.
      if (pick(4) == 0) markers.push_back("missing");
      std::string text = pick(5) == 0 ? "\n\n  " : "";
      text += words(1 + pick(4));
      // Every own block gets a marker in its prompt's text, on top of the markers drawn for shared
      // keys.
      for (const std::string_view key : own) markers.push_back(key);
      for (const std::string_view marker : markers)
        text += " {{" + std::string(pick(2) ? marker : upper_ascii(marker)) + "}} " + words(pick(3));
      if (text.find_first_not_of(" \n") == std::string::npos) text += "x";
      // About a third of the names are blank, half of those empty and half two spaces; the others
      // have one or two words.
      const std::string name = pick(3) == 0 ? (pick(2) ? "" : "  ") : words(1 + pick(2));
      const std::optional<std::int64_t> type = pick(4) == 0 ? std::nullopt : std::optional(1 + pick(types));
      // The day is 1 to 9, which fits the single digit left open in the time. With more than nine
      // prompts, some must share a creation time.
      exec(
          "INSERT INTO prompts(bank_id,name,text,prompt_type_id,flagged,copy_count,last_copied_at,created_at) "
          "VALUES (?1,?2,?3,?4,?5,?6,?7,?8)",
          1 + pick(banks), name, text, type, std::int64_t{pick(3) == 0}, pick(5),
          pick(2) ? std::optional<std::int64_t>(pick(1000)) : std::nullopt,
          "2024-01-0" + std::to_string(1 + pick(9)) + "T00:00:00.000Z");
      // Read at once, since the inserts of blocks, tag links and choices below would move the last
      // rowid on.
      const std::int64_t prompt_id = connection_.last_insert_rowid();
      for (const std::string_view key : own) add_block(prompt_id, key);
      for (std::int64_t tag = 1; tag <= tags; ++tag) {
        if (pick(4) == 0) exec("INSERT INTO prompt_tags(prompt_id,tag_id) VALUES (?1,?2)", prompt_id, tag);
      }
      // Choices among the options of shared blocks and of its own, used or not.
      Statement options = connection_
                              .prepare(
                                  "SELECT o.id FROM block_options o JOIN blocks b ON b.id=o.block_id "
                                  "WHERE b.prompt_id IS NULL OR b.prompt_id=?1 ORDER BY o.id")
                              .value();
      EXPECT_TRUE(options.bind_all(prompt_id));
      // The ids are gathered before the first choice is inserted, so no row is written while the
      // query is still being stepped.
      std::vector<std::int64_t> option_ids;
      while (options.step().value_or(false)) option_ids.push_back(options.int64(0).value());
      for (const std::int64_t option : option_ids) {
        if (pick(4) == 0) exec("INSERT INTO block_choices(prompt_id,option_id) VALUES (?1,?2)", prompt_id, option);
      }
    }
  }

 private:
  template <typename... Args>
  void exec(std::string_view sql, const Args&... args) {
    const auto done = connection_.run(sql, args...);
    // EXPECT rather than ASSERT: a failed statement is shown with its SQL and the error text, and
    // the run continues.
    EXPECT_TRUE(done) << sql << ": " << (done ? "" : debug_text(done.error()));
  }

  std::int64_t count(std::string_view table) {
    // A table name cannot be a bound parameter, so it is joined into the SQL; callers pass fixed
    // names only.
    return connection_.query_int64("SELECT COUNT(*) FROM " + std::string(table)).value_or(0);
  }

  // Gives 0 to bound - 1, so pick(3) == 0 holds one time in three. The bound must be at least 1,
  // as the distribution needs a range that is not reversed; the bank and type tables therefore may
  // not be empty.
  std::int64_t pick(std::int64_t bound) { return std::uniform_int_distribution<std::int64_t>(0, bound - 1)(random_); }

  std::string words(std::int64_t n) {
    std::string out;
    for (std::int64_t i = 0; i < n; ++i)
      out += std::string(i > 0 ? " " : "") + std::string(kWords[pick(kWords.size())]);
    return out;
  }

  // Bytes beyond ASCII stay as they are, so "café" becomes "CAFé". A marker can thus differ from
  // its block's key in case.
  static std::string upper_ascii(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return out;
  }

  // A block of three options; modes vary.
  void add_block(std::optional<std::int64_t> prompt_id, std::string_view key) {
    static constexpr std::array<std::string_view, 3> kModes{"one", "many", "fixed"};
    const std::string_view mode = kModes[pick(3)];
    exec("INSERT INTO blocks(prompt_id,key,mode) VALUES (?1,?2,?3)", prompt_id, key, mode);
    const std::int64_t block_id = connection_.last_insert_rowid();
    // A fixed block gets one option, the other modes three.
    const std::int64_t options = mode == "fixed" ? 1 : 3;
    for (std::int64_t i = 0; i < options; ++i) {
      // Positions fall while ids rise: three options get positions 2, 1, 0, so ordering by id and
      // ordering by position give opposite results. The name is empty half the time, while the
      // closing "x" keeps the text from being so.
      exec("INSERT INTO block_options(block_id,position,name,text,flagged) VALUES (?1,?2,?3,?4,?5)", block_id,
           options - 1 - i, words(pick(2)), words(1 + pick(2)) + "x", std::int64_t{pick(2)});
    }
  }

  Connection& connection_;
  std::mt19937 random_;
};

}  // namespace

void fill_varied_library(Connection& connection, std::uint32_t seed, int prompt_count) {
  // An immediate transaction takes SQLite's write lock at the start, so a busy database shows up
  // here and not at the first insert.
  auto transaction = Transaction::begin(connection, Transaction::Kind::Immediate);
  // ASSERT returns from this function, so nothing is inserted without a transaction.
  ASSERT_TRUE(transaction);
  Filler(connection, seed).run(prompt_count);
  EXPECT_TRUE(transaction->commit());
}

}  // namespace qs
