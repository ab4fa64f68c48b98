/*
 * Fills a library file with pseudo-random but repeatable content for the benchmarks, all in one
 * transaction. Banks, types and tags go in first, then the shared blocks, then each prompt with
 * its own blocks, choices and tags. Later rows refer to earlier ones by id, so this order matters:
 * a prompt's choices need the option ids that the block inserts answered. The draws come from one
 * random engine, so adding, removing or moving a draw changes what is generated after it, and
 * timings no longer compare with earlier ones.
 */
#include "library_generator.h"

#include "library/library_file.h"
#include "library/sqlite.h"

#include <algorithm>
#include <array>
#include <random>
#include <string_view>
#include <vector>

namespace qs {

namespace {

constexpr std::array<std::string_view, 4> kBanks{"Work", "Writing", "Research", "Code reviews"};
constexpr std::array<std::pair<std::string_view, std::string_view>, 7> kTypes{{{"Email", "megaphone"},
                                                                               {"Essay", "pen-line"},
                                                                               {"Study", "graduation-cap"},
                                                                               {"Recipe", "chef-hat"},
                                                                               {"Travel", "plane"},
                                                                               {"Fitness", "dumbbell"},
                                                                               {"Ideas", "lightbulb"}}};
constexpr std::array<std::string_view, 20> kTags{
    "urgent", "draft",  "client",  "internal", "weekly", "launch",  "support", "sales",    "legal",   "hiring",
    "blog",   "social", "summary", "review",   "notes",  "meeting", "story",   "Ästhetik", "archive", "favorite"};
constexpr std::array<std::string_view, 20> kSharedKeys{"persona", "language",    "length",   "style",  "signature",
                                                       "context", "constraints", "examples", "output", "role",
                                                       "level",   "region",      "platform", "topic",  "deadline",
                                                       "budget",  "channel",     "brand",    "reader", "structure"};
// None of these is also a shared key, so a marker in a prompt's text names either the prompt's own
// block or a shared one.
constexpr std::array<std::string_view, 10> kOwnKeys{"tone",  "audience", "format", "focus", "detail",
                                                    "voice", "goal",     "angle",  "mood",  "scope"};
// Each word must start with a lower-case ASCII letter, as sentence() capitalizes by arithmetic on
// the first byte.
constexpr std::array<std::string_view, 48> kWords{
    "clear",   "concise", "summary",  "project",  "customer", "report",   "update",  "team",     "plan",   "result",
    "review",  "detail",  "question", "answer",   "example",  "context",  "goal",    "timeline", "budget", "risk",
    "feature", "release", "feedback", "document", "meeting",  "decision", "issue",   "solution", "data",   "trend",
    "market",  "product", "service",  "quality",  "process",  "approach", "idea",    "draft",    "story",  "reader",
    "step",    "outline", "section",  "point",    "argument", "evidence", "insight", "action"};

class Generator {
 public:
  // The fixed seed gives a build the same draws on every run.
  explicit Generator(Connection& connection) : connection_(connection), random_(20240601) {}

  LibResult<void> run(std::int64_t prompt_count, BankSelection selection) {
    for (const std::string_view bank : kBanks) QS_TRY(connection_.run("INSERT INTO banks(name) VALUES (?1)", bank));
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
      // Positions run from 3 to 9, after those of the types a new library already has; with these
      // seven, the type ids drawn below reach 10.
      QS_TRY(connection_.run("INSERT INTO prompt_types(name,icon,position) VALUES (?1,?2,?3)", kTypes[i].first,
                             kTypes[i].second, static_cast<std::int64_t>(3 + i)));
    }
    for (const std::string_view tag : kTags) QS_TRY(connection_.run("INSERT INTO tags(name) VALUES (?1)", tag));
    // Counted in the table rather than taken from kBanks, so that a bank the new library came with
    // gets prompts too. The ids are taken to run from 1 to this count without gaps.
    const std::int64_t bank_count = QS_TRY(connection_.query_int64("SELECT COUNT(*) FROM banks"));

    insert_block_ = QS_TRY(connection_.prepare("INSERT INTO blocks(prompt_id,key,mode) VALUES (?1,?2,?3)"));
    insert_option_ =
        QS_TRY(connection_.prepare("INSERT INTO block_options(block_id,position,name,text) VALUES (?1,?2,?3,?4)"));
    insert_choice_ = QS_TRY(connection_.prepare("INSERT INTO block_choices(prompt_id,option_id) VALUES (?1,?2)"));
    Statement insert_prompt = QS_TRY(connection_.prepare(
        "INSERT INTO prompts(bank_id,name,text,prompt_type_id,flagged,copy_count,last_copied_at,created_at,updated_at) "
        "VALUES (?1,?2,?3,?4,?5,?6,?7,strftime('%Y-%m-%dT%H:%M:%fZ',?8,'unixepoch'),"
        "strftime('%Y-%m-%dT%H:%M:%fZ',?8+?9,'unixepoch'))"));
    Statement insert_tag = QS_TRY(connection_.prepare("INSERT INTO prompt_tags(prompt_id,tag_id) VALUES (?1,?2)"));

    // Indexed like kSharedKeys: entry k holds the option ids of the block with key k.
    std::vector<std::vector<std::int64_t>> shared_options;
    for (const std::string_view key : kSharedKeys) {
      const auto mode = pick(4) == 0 ? "many" : "one";
      shared_options.push_back(QS_TRY(insert_block(std::nullopt, key, mode)));
    }

    for (std::int64_t i = 0; i < prompt_count; ++i) {
      std::vector<std::string_view> own_keys(kOwnKeys.begin(), kOwnKeys.end());
      std::shuffle(own_keys.begin(), own_keys.end(), random_);
      // Cutting a shuffled list gives two or three distinct keys; drawing them one by one could
      // repeat a key. The shared blocks below are picked the same way, two to four of them, so a
      // prompt has four to seven markers.
      own_keys.resize(2 + pick(2));
      std::vector<std::size_t> shared(kSharedKeys.size());
      for (std::size_t k = 0; k < shared.size(); ++k) shared[k] = k;
      std::shuffle(shared.begin(), shared.end(), random_);
      shared.resize(2 + pick(3));

      std::vector<std::string_view> markers(own_keys.begin(), own_keys.end());
      for (const std::size_t k : shared) markers.push_back(kSharedKeys[k]);
      std::shuffle(markers.begin(), markers.end(), random_);

      const std::int64_t bank_id = 1 + pick(static_cast<int>(bank_count));
      const std::optional<std::int64_t> type_id =
          pick(5) == 0 ? std::nullopt : std::optional<std::int64_t>(1 + pick(10));
      const bool copied = pick(5) < 3;
      // One prompt in ten has no name and one in eight is flagged. Creation times are a minute
      // apart: prompt 2 gets 1,600,000,120 seconds. The last value is the seconds from creation to
      // update, which the SQL adds to ?8, so no prompt is updated before it was created.
      QS_TRY(
          insert_prompt.run_with(bank_id, pick(10) == 0 ? std::string() : sentence(2 + pick(4)), prompt_text(markers),
                                 type_id, std::int64_t{pick(8) == 0 ? 1 : 0}, std::int64_t{copied ? pick(50) : 0},
                                 copied ? std::optional<std::int64_t>(1'700'000'000'000'000 + i * 1000) : std::nullopt,
                                 std::int64_t{1'600'000'000 + i * 60}, std::int64_t{pick(100000)}));
      // Read before the blocks go in, as their inserts move the connection's last row id.
      const std::int64_t prompt_id = connection_.last_insert_rowid();

      for (const std::string_view key : own_keys) {
        const bool many = pick(3) == 0;
        const std::vector<std::int64_t> options = QS_TRY(insert_block(prompt_id, key, many ? "many" : "one"));
        if (many) {
          // A block has at least three options, so the first and the last are two different
          // choices.
          QS_TRY(choose(prompt_id, options.front()));
          QS_TRY(choose(prompt_id, options.back()));
        } else {
          QS_TRY(choose(prompt_id, options[pick(static_cast<int>(options.size()))]));
        }
      }
      for (const std::size_t k : shared) {
        const std::vector<std::int64_t>& options = shared_options[k];
        // About a quarter of the shared blocks a prompt uses stay without a choice.
        if (pick(4) != 0) QS_TRY(choose(prompt_id, options[pick(static_cast<int>(options.size()))]));
      }
      std::vector<std::int64_t> tags;
      for (int t = pick(4); t > 0; --t) tags.push_back(1 + pick(static_cast<int>(kTags.size())));
      // The draws can repeat a tag, and unique drops only neighbours that are equal, so the sort
      // comes first: 7, 3, 7 becomes 3, 7, and each pair is inserted once.
      std::ranges::sort(tags);
      tags.erase(std::ranges::unique(tags).begin(), tags.end());
      for (const std::int64_t tag : tags) {
        QS_TRY(insert_tag.run_with(prompt_id, tag));
      }
    }
    if (selection == BankSelection::First) return {};  // a new library has its first bank selected
    return connection_.run("UPDATE preferences SET bank_id=NULL WHERE id=1");
  }

 private:
  // Answers 0 to bound - 1; the bound must be at least 1.
  int pick(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

  std::string sentence(int words) {
    std::string out;
    for (int w = 0; w < words; ++w) {
      if (w > 0) out += ' ';
      out += kWords[pick(static_cast<int>(kWords.size()))];
    }
    // Needs at least one word, as it writes the first byte.
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
    return out;
  }

  // About 600 bytes: paragraphs of plain sentences with the markers inline and on lines of their own.
  std::string prompt_text(const std::vector<std::string_view>& markers) {
    std::string text = "Write a " + sentence(3) + " for the {{" + std::string(markers[0]) + "}} reader.\n\n";
    for (std::size_t m = 1; m < markers.size(); ++m) {
      text += sentence(12 + pick(8)) + ". ";
      // Odd markers stand on lines of their own and even ones inline: of four markers, 0 is in the
      // opening line, 1 and 3 stand alone and 2 is inline.
      text += m % 2 == 0 ? "Use {{" + std::string(markers[m]) + "}} throughout.\n"
                         : "\n{{" + std::string(markers[m]) + "}}\n\n";
    }
    while (text.size() < 560) text += sentence(8 + pick(6)) + ". ";
    // The 560 bytes are a floor for the text before this line, not a limit: a text whose markers
    // already brought it that far gets no padding.
    text += "\nEnd with a short " + sentence(2) + ".";
    return text;
  }

  // Inserts a block with 3 to 5 options and answers the options' ids in order.
  LibResult<std::vector<std::int64_t>> insert_block(std::optional<std::int64_t> prompt_id, std::string_view key,
                                                    std::string_view mode) {
    // Without a prompt id the row's prompt_id is NULL, which makes the block a shared one. Its id
    // is read at once, as each option insert below moves the last row id.
    QS_TRY(insert_block_.run_with(prompt_id, key, mode));
    const std::int64_t block_id = connection_.last_insert_rowid();
    std::vector<std::int64_t> options;
    // The count is drawn once, in the loop's initializer; in the condition it would be drawn anew
    // for each option.
    for (int position = 0, count = 3 + pick(3); position < count; ++position) {
      QS_TRY(insert_option_.run_with(block_id, std::int64_t{position}, pick(3) == 0 ? std::string() : sentence(2),
                                     sentence(3 + pick(8))));
      options.push_back(connection_.last_insert_rowid());
    }
    return options;
  }

  LibResult<void> choose(std::int64_t prompt_id, std::int64_t option_id) {
    return insert_choice_.run_with(prompt_id, option_id);
  }

  Connection& connection_;
  std::mt19937_64 random_;
  // Empty until run() prepares them, so insert_block() and choose() work only after that.
  Statement insert_block_;
  Statement insert_option_;
  Statement insert_choice_;
};

}  // namespace

LibResult<void> generate_library(const std::string& path, std::int64_t prompt_count, BankSelection selection) {
  Connection connection = QS_TRY(open_library(path));
  Transaction transaction = QS_TRY(Transaction::begin(connection, Transaction::Kind::Immediate));
  {
    // The scope ends the generator, and with it the statements it holds, before the commit.
    Generator generator(connection);
    QS_TRY(generator.run(prompt_count, selection));
  }
  return transaction.commit();
}

}  // namespace qs
