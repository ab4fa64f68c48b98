// The saves of the page's editors merge what the editor opened, the person's draft and what the
// library holds now: each case changes the library as another program would, edits the draft as
// the person would, and saves.
#include "block_builders.h"
#include "store_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

namespace qs {
namespace {

// The refusals are compared word for word with the text shown for the error, so a change of
// wording has to be made here too.
constexpr const char* kPromptDeleted = "This prompt was deleted outside the editor since you opened it.";
constexpr const char* kBlockDeleted = "This block was deleted outside the editor since you opened it.";

// Prompt 1 has its own block "who" and uses the shared block "tone", which prompt 2 uses too.
constexpr const char* kLibrary = R"(
  INSERT INTO banks(id,name) VALUES (2,'Work'), (3,'Home');
  INSERT INTO prompts(id,bank_id,name,text,prompt_type_id,flagged,copy_count,last_copied_at,created_at) VALUES
    (1,1,'Draft','Hi {{who}}, {{tone}}',1,0,2,5,'2024-05-01T10:00:00.000Z'),
    (2,1,'Other','Also {{tone}}',NULL,0,0,6,'2024-05-01T10:00:01.000Z');
  INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'who','one'), (20,NULL,'tone','many');
  INSERT INTO block_options(id,block_id,position,name,text,flagged) VALUES
    (100,10,0,'A','a',0), (101,10,1,'','b',1), (200,20,0,'','warm',0), (201,20,1,'','dry',0);
  INSERT INTO tags(id,name) VALUES (1,'mail'), (2,'work');
  INSERT INTO prompt_tags VALUES (1,1), (1,2);
  INSERT INTO block_choices VALUES (1,100), (1,200);
)";

// Has to mirror block 10 of kLibrary field by field, ids included. It serves both as what the
// editor opened and as the start of the draft, so any difference from the library would look like
// a change made outside.
Block who() {
  return Block{10, "who", BlockMode::One, false, {BlockOption{100, "A", "a", false}, BlockOption{101, "", "b", true}}};
}
// The same mirror for shared block 20. It goes into the draft and into the opened state alike, so
// that an unedited "tone" counts as unchanged by the person.
Block tone() {
  return Block{
      20, "tone", BlockMode::Many, true, {BlockOption{200, "", "warm", false}, BlockOption{201, "", "dry", false}}};
}

// The base of the merge: prompt 1 as kLibrary stores it, with its own block only. The shared block
// "tone" is kept beside it in OpenedPrompt. A side has changed a field when its value differs from
// the one here.
PromptVersion opened_version() {
  return PromptVersion{1, 1, false, "Draft", "Hi {{who}}, {{tone}}", {who()}, {"mail", "work"}};
}

// The editor's save of prompt 1 as opened, "tone" taken into the draft; cases edit it.
change::SavePrompt unedited_save() {
  change::SavePrompt save = save_prompt(1, "Hi {{who}}, {{tone}}", {who(), tone()}, {"mail", "work"});
  save.prompt_type_id = 1;
  save.name = "Draft";
  // The creation time tells this prompt from another one made later under the same id. The tag ids
  // 1 and 2 stand beside the names mail and work, so that a tag renamed outside can still be
  // recognised as the one that was opened.
  save.opened = OpenedPrompt{opened_version(), "2024-05-01T10:00:00.000Z", {tone()}, {1, 2}};
  return save;
}

// Finds a draft block by its exact key, so a case that renames a block has to look it up by the
// old key. The draft must hold at least one block: a key that is not there fails the test but
// still returns the first block, because a reference has to refer to something.
Block& draft_block(change::SavePrompt& save, std::string_view key) {
  for (Block& block : save.blocks) {
    if (block.key == key) return block;
  }
  ADD_FAILURE() << "no block " << key;
  return save.blocks.front();
}

// What a case expects: the prompt's fields, its own blocks, its tags and the shared blocks after
// a save; or "conflict:" and the fields named; or the refusal.
struct MergeCase {
  // Shown through SCOPED_TRACE when a check fails, since the name of the test itself holds only
  // the number of the case.
  const char* what;
  const char* outside;                      // SQL run as another program
  void (*edit)(change::SavePrompt& draft);  // the person's edit
  const char* outcome;
};

// What view() gives for kLibrary as it was inserted. Blocks read key:mode:texts with the texts in
// order of position, so "who" with the options a and b is who:one:a,b.
constexpr const char* kUnchanged =
    "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
    "shared=tone:many:warm,dry";

// Edits that are plain functions, or lambdas without captures, convert to the function pointer in
// the case tables; a lambda that captures would not.
void no_edit(change::SavePrompt&) {}
void name_mine(change::SavePrompt& d) { d.name = "Mine"; }
void text_mine(change::SavePrompt& d) { d.text = "Hi {{who}}, {{tone}}!"; }
// The draft holds its tags as a list of names, so a tag is removed by leaving it out: mail goes
// and work stays.
void mail_removed(change::SavePrompt& d) { d.tag_names = {"work"}; }

// Another program replaced "who" by "how" in one save: SQLite gave the new block and its options
// the ids of the deleted ones.
constexpr const char* kWhoReplacedUnderItsId =
    "UPDATE prompts SET text='Hi {{how}}, {{tone}}' WHERE id=1; DELETE FROM blocks WHERE id=10;"
    "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'how','one');"
    "INSERT INTO block_options(id,block_id,position,name,text,flagged) VALUES (100,10,0,'A','x',0), "
    "(101,10,1,'','y',1)";

// The cases also fix when a stored block still counts as the one that was opened. Its id alone is
// not enough: with id 10 kept but the key now "how" and the options x and y, "who" counts as
// removed and "how" as new. With the key "how" and the options still a and b, it counts as
// renamed, and the person's mode is merged into it. The index of a case becomes its test name, so
// a case put in the middle renumbers those after it.
const MergeCase kMergeCases[] = {
    {"nothing changed", "", no_edit, kUnchanged},
    {"copies, choices and other prompts take no part",
     "UPDATE prompts SET copy_count=7,last_copied_at=99 WHERE id=1; DELETE FROM block_choices;"
     "UPDATE prompts SET name='x' WHERE id=2",
     name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the name, changed outside", "UPDATE prompts SET name='Agent' WHERE id=1", no_edit,
     "bank=1 type=1 flagged=0 name=Agent text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the name outside, the text by the person", "UPDATE prompts SET name='Agent' WHERE id=1", text_mine,
     "bank=1 type=1 flagged=0 name=Agent text=Hi {{who}}, {{tone}}! | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the name, both to the same", "UPDATE prompts SET name='Same' WHERE id=1",
     [](change::SavePrompt& d) { d.name = " Same "; },
     "bank=1 type=1 flagged=0 name=Same text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the name, both to different ones", "UPDATE prompts SET name='Agent' WHERE id=1", name_mine, "conflict: name"},
    {"the text outside, the name by the person", "UPDATE prompts SET text='Yo {{who}}, {{tone}}' WHERE id=1", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Yo {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the text, both to different ones", "UPDATE prompts SET text='Yo {{who}}, {{tone}}' WHERE id=1", text_mine,
     "conflict: text"},
    {"the bank outside, the flag by the person", "UPDATE prompts SET bank_id=2 WHERE id=1",
     [](change::SavePrompt& d) { d.flagged = true; },
     "bank=2 type=1 flagged=1 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the bank, both to different ones", "UPDATE prompts SET bank_id=2 WHERE id=1",
     [](change::SavePrompt& d) { d.bank_id = 3; }, "conflict: bankId"},
    {"no type outside", "UPDATE prompts SET prompt_type_id=NULL WHERE id=1", no_edit,
     "bank=1 type=- flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"the type, both to different ones", "UPDATE prompts SET prompt_type_id=2 WHERE id=1",
     [](change::SavePrompt& d) { d.prompt_type_id.reset(); }, "conflict: promptTypeId"},
    {"flagged on both sides", "UPDATE prompts SET flagged=1 WHERE id=1",
     [](change::SavePrompt& d) { d.flagged = true; },
     "bank=1 type=1 flagged=1 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a tag added outside, one removed by the person",
     "INSERT INTO tags(id,name) VALUES (3,'new'); INSERT INTO prompt_tags VALUES (1,3)",
     [](change::SavePrompt& d) { d.tag_names = {"work"}; },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=new,work | "
     "shared=tone:many:warm,dry"},
    {"a tag removed outside, one added by the person", "DELETE FROM prompt_tags WHERE tag_id=2",
     [](change::SavePrompt& d) { d.tag_names.push_back("x"); },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,x | "
     "shared=tone:many:warm,dry"},
    {"a tag renamed outside", "UPDATE tags SET name='Mail' WHERE id=1", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=Mail,work | "
     "shared=tone:many:warm,dry"},
    {"a tag renamed outside, kept by the person", "UPDATE tags SET name='post' WHERE id=1", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=post,work | "
     "shared=tone:many:warm,dry"},
    {"a tag renamed outside, removed by the person", "UPDATE tags SET name='post' WHERE id=1", mail_removed,
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=work | "
     "shared=tone:many:warm,dry"},
    {"a tag renamed and removed outside, kept by the person",
     "UPDATE tags SET name='post' WHERE id=1; DELETE FROM prompt_tags WHERE tag_id=1", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=work | "
     "shared=tone:many:warm,dry"},
    {"a tag removed by the person, one of its name added outside",
     "DELETE FROM prompt_tags WHERE tag_id=1; UPDATE tags SET name='post' WHERE id=1;"
     "INSERT INTO tags(id,name) VALUES (3,'mail'); INSERT INTO prompt_tags VALUES (1,3)",
     mail_removed,
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block's option outside, its mode by the person", "UPDATE block_options SET text='c' WHERE id=101",
     [](change::SavePrompt& d) { draft_block(d, "who").mode = BlockMode::Many; },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:many:a,c | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block's options, both to different ones", "UPDATE block_options SET text='c' WHERE id=101",
     [](change::SavePrompt& d) { draft_block(d, "who").options[0].text = "z"; }, "conflict: options who"},
    {"a block's options, both to the same",
     "INSERT INTO block_options(id,block_id,position,text) VALUES (102,10,2,'c')",
     [](change::SavePrompt& d) { draft_block(d, "who").options.push_back(option("c")); },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b,c | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block's mode, both to different ones", "UPDATE blocks SET mode='many' WHERE id=10",
     [](change::SavePrompt& d) {
       // The person goes from one to fixed and drops b, while the other program goes from one to
       // many and leaves the options alone. Only the mode was changed by both, so only the mode is
       // asked about.
       Block& b = draft_block(d, "who");
       b.mode = BlockMode::Fixed;
       b.options.pop_back();
     },
     "conflict: mode who"},
    {"a block made fixed outside, an option added by the person",
     "UPDATE blocks SET mode='fixed' WHERE id=10; DELETE FROM block_options WHERE id=101",
     [](change::SavePrompt& d) { draft_block(d, "who").options.push_back(option("c")); },
     "conflict: options who, mode who"},
    {"a block made fixed by the person, an option added outside",
     "INSERT INTO block_options(id,block_id,position,text) VALUES (102,10,2,'c')",
     [](change::SavePrompt& d) {
       // Both sides changed the options, from a,b to a here and to a,b,c outside. The mode differs
       // on the person's side only and is not named. In the case before, the fixed mode came from
       // outside while the person had three options, and there the mode is named with the options.
       Block& b = draft_block(d, "who");
       b.mode = BlockMode::Fixed;
       b.options.pop_back();
     },
     "conflict: options who"},
    {"an option removed outside, the name by the person", "DELETE FROM block_options WHERE id=101", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{who}}, {{tone}} | own=who:one:a | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block added outside with its marker",
     "UPDATE prompts SET text='Hi {{who}}, {{tone}} {{x}}' WHERE id=1;"
     "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (11,1,'x','fixed');"
     "INSERT INTO block_options(id,block_id,position,text) VALUES (110,11,0,'ex')",
     name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{who}}, {{tone}} {{x}} | own=who:one:a,b x:fixed:ex | "
     "tags=mail,work | shared=tone:many:warm,dry"},
    {"a block both added alike",
     "UPDATE prompts SET text='Hi {{who}}, {{tone}} {{x}}' WHERE id=1;"
     "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (11,1,'x','one')",
     [](change::SavePrompt& d) {
       // Both sides end with the same text, so the text is no conflict although both differ from
       // what was opened.
       d.text = "Hi {{who}}, {{tone}} {{x}}";
       // The stored block has id 11 and the draft's block does not name it, so the two meet by
       // their key. Mode one and no options on both sides make them the same addition, shown as
       // x:one: with nothing after the last colon.
       d.blocks.push_back(block("x", BlockMode::One, {}));
     },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} {{x}} | own=who:one:a,b x:one: | "
     "tags=mail,work | shared=tone:many:warm,dry"},
    {"a block both added differently",
     "UPDATE prompts SET text='Hi {{who}}, {{tone}} {{x}}' WHERE id=1;"
     "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (11,1,'x','many')",
     [](change::SavePrompt& d) {
       // The text is again the same on both sides, which leaves the block as the only thing to ask
       // about.
       d.text = "Hi {{who}}, {{tone}} {{x}}";
       // Mode one here against many outside. Nothing was opened under this key that could show
       // which side changed what, so the conflict names the block as a whole and not its mode.
       d.blocks.push_back(block("x", BlockMode::One, {}));
     },
     "conflict: block x"},
    {"a block whose marker the person removed, changed outside", "UPDATE block_options SET text='c' WHERE id=101",
     [](change::SavePrompt& d) {
       // Only the person changed the text, so the text is not named. The conflict is about the
       // block: removing it would lose the option that became c outside.
       d.text = "Hi, {{tone}}";
       // The first block is "who", because unedited_save() lists it before "tone".
       d.blocks.erase(d.blocks.begin());
     },
     "conflict: block who"},
    {"a block whose marker the person removed, unchanged outside", "UPDATE prompts SET name='Agent' WHERE id=1",
     [](change::SavePrompt& d) {
       // The same removal as in the case before, but the other program changed only the name. The
       // block is as it was opened, so it goes with its marker, and the name Agent is kept.
       d.text = "Hi, {{tone}}";
       d.blocks.erase(d.blocks.begin());
     },
     "bank=1 type=1 flagged=0 name=Agent text=Hi, {{tone}} | own= | tags=mail,work | shared=tone:many:warm,dry"},
    {"a block removed outside with its marker, changed by the person",
     "UPDATE prompts SET text='Hi, {{tone}}' WHERE id=1; DELETE FROM blocks WHERE id=10",
     [](change::SavePrompt& d) { draft_block(d, "who").options[0].text = "z"; }, "conflict: text, block who"},
    {"a block replaced outside under its id, its mode by the person", kWhoReplacedUnderItsId,
     [](change::SavePrompt& d) { draft_block(d, "who").mode = BlockMode::Many; }, "conflict: text, block who"},
    {"a block replaced outside under its id, an option by the person", kWhoReplacedUnderItsId,
     [](change::SavePrompt& d) { draft_block(d, "who").options[1].flagged = false; }, "conflict: text, block who"},
    {"a block replaced outside under its id, the name by the person", kWhoReplacedUnderItsId, name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{how}}, {{tone}} | own=how:one:x,y | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block renamed outside keeping its id and options, its mode by the person",
     "UPDATE prompts SET text='Hi {{how}}, {{tone}}' WHERE id=1; UPDATE blocks SET key='how' WHERE id=10",
     [](change::SavePrompt& d) { draft_block(d, "who").mode = BlockMode::Many; },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{how}}, {{tone}} | own=how:many:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block removed outside with its marker, the name by the person",
     "UPDATE prompts SET text='Hi, {{tone}}' WHERE id=1; DELETE FROM blocks WHERE id=10", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi, {{tone}} | own= | tags=mail,work | shared=tone:many:warm,dry"},
    {"a block shared outside, its option by the person", "UPDATE blocks SET prompt_id=NULL WHERE id=10",
     [](change::SavePrompt& d) { draft_block(d, "who").options[0].text = "z"; },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own= | tags=mail,work | "
     "shared=tone:many:warm,dry who:one:z,b"},
    {"a block renamed by the person, its option outside", "UPDATE block_options SET text='c' WHERE id=101",
     [](change::SavePrompt& d) {
       // The marker has to follow the new key, or the text would still ask for "who".
       d.text = "Hi {{whom}}, {{tone}}";
       // The block keeps id 10 under its new key, so the change made outside to its option 101
       // still finds it: b becomes c, and the result is whom:one:a,c.
       draft_block(d, "who").key = "whom";
     },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{whom}}, {{tone}} | own=whom:one:a,c | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a block renamed outside, the name by the person",
     "UPDATE prompts SET text='Hi {{whom}}, {{tone}}' WHERE id=1; UPDATE blocks SET key='whom' WHERE id=10", name_mine,
     "bank=1 type=1 flagged=0 name=Mine text=Hi {{whom}}, {{tone}} | own=whom:one:a,b | tags=mail,work | "
     "shared=tone:many:warm,dry"},
    {"a shared block's option outside, its mode by the person", "UPDATE block_options SET text='cold' WHERE id=200",
     [](change::SavePrompt& d) { draft_block(d, "tone").mode = BlockMode::One; },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=tone:one:cold,dry"},
    {"a shared block's options, both to different ones", "UPDATE block_options SET text='cold' WHERE id=200",
     [](change::SavePrompt& d) { draft_block(d, "tone").options.pop_back(); }, "conflict: options #20"},
    {"a shared block replaced outside under its id, its option by the person",
     "DELETE FROM blocks WHERE id=20; INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'mood','one');"
     "INSERT INTO block_options(id,block_id,position,text) VALUES (200,20,0,'calm')",
     [](change::SavePrompt& d) { draft_block(d, "tone").options[0].text = "mild"; },
     "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b | tags=mail,work | "
     "shared=mood:one:calm tone:many:mild,dry"},
    {"the prompt deleted", "DELETE FROM prompts WHERE id=1", name_mine, kPromptDeleted},
    {"a prompt made again under its id",
     "DELETE FROM prompts WHERE id=1; INSERT INTO prompts(id,bank_id,name,text,prompt_type_id,created_at) VALUES "
     "(1,1,'Draft','Hi {{who}}, {{tone}}',1,'2024-05-02T08:00:00.000Z');"
     "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (10,1,'who','one');"
     "INSERT INTO block_options(id,block_id,position,name,text,flagged) VALUES (100,10,0,'A','a',0), "
     "(101,10,1,'','b',1);"
     "INSERT INTO prompt_tags VALUES (1,1), (1,2)",
     no_edit, kPromptDeleted},
};

// Gives each test the library of kLibrary and a way to write the stored result as one line of
// text, so that a case can state everything it expects in a single string.
class EditorMergeTest : public StoreTest {
 protected:
  void SetUp() override { sql(kLibrary); }

  // The blocks of one owner: "key:mode:texts" each, by key.
  std::string blocks_of(const std::string& owner) {
    // The owner is a condition on the alias b, such as b.prompt_id=1 or b.id=20, and goes into the
    // SQL as it stands. The options are sorted in an inner query because group_concat joins rows
    // in the order it gets them. IFNULL is needed for a block without options: a NULL there would
    // make the whole joined row NULL. Sorting by the key in lower case keeps the order steady when
    // a case changes only the capitals.
    std::string out;
    for (const std::string& row :
         column("SELECT b.key||':'||b.mode||':'||IFNULL((SELECT group_concat(t,',') FROM (SELECT o.text AS t FROM "
                "block_options o WHERE o.block_id=b.id ORDER BY o.position)),'') FROM blocks b WHERE " +
                owner + " ORDER BY lower(b.key)")) {
      out += (out.empty() ? "" : " ") + row;
    }
    return out;
  }

  // Shows the bank, type, flag, name and text of prompt 1, then its own blocks, its tags and all
  // shared blocks. Choices and copy counts are left out, so a test about those has to query them
  // itself. A missing type shows as "-", since a NULL would turn the whole row into NULL.
  std::string view() {
    const std::vector<std::string> row = column(
        "SELECT 'bank='||bank_id||' type='||IFNULL(prompt_type_id,'-')||' flagged='||flagged||' name='||name||' "
        "text='||text FROM prompts WHERE id=1");
    std::string tags;
    // The tags are sorted by name and not by id, so a tag that is renamed may change its place in
    // the expected string.
    for (const std::string& tag : column("SELECT g.name FROM prompt_tags pt JOIN tags g ON g.id=pt.tag_id WHERE "
                                         "pt.prompt_id=1 ORDER BY g.name")) {
      tags += (tags.empty() ? "" : ",") + tag;
    }
    // Without this check, reading the first row would go past the end when prompt 1 does not
    // exist.
    return (row.empty() ? "no prompt" : row[0]) + " | own=" + blocks_of("b.prompt_id=1") + " | tags=" + tags +
           " | shared=" + blocks_of("b.prompt_id IS NULL");
  }
};

// Writes a conflict the way the case tables spell it, in the order in which the save reports the
// fields. A field of the prompt is a bare name, as in "text"; a field of an own block is followed
// by the key, as in "options who"; a field of a shared block is followed by the id, as in "options
// #20".
std::string field_names(const SaveConflict& conflict) {
  std::string out;
  for (const ConflictField& f : conflict.fields) {
    out += (out.empty() ? "" : ", ") + std::string(editor_field_text(f.field));
    if (f.block_key) out += " " + *f.block_key;
    if (f.block_id) out += " #" + std::to_string(*f.block_id);
  }
  return out;
}

class PromptMergeTest : public EditorMergeTest, public ::testing::WithParamInterface<MergeCase> {};

// A field that differs from the opened version on one side takes that side's value. If both sides
// differ but agree with each other, the value is kept without a question; if they disagree, the
// save reports a conflict. With the name changed to Agent outside and "!" added to the text by the
// person, the prompt ends up with both. The three branches match the three kinds of outcome, and a
// save of the wrong kind fails on the comparison of strings.
TEST_P(PromptMergeTest, KeepsWhatOneSideChangedAndAsksWhatBothDid) {
  SCOPED_TRACE(GetParam().what);
  sql(GetParam().outside);
  change::SavePrompt save = unedited_save();
  GetParam().edit(save);
  // Taken after the change made outside, so the comparisons below show what the save itself did. A
  // refusal and a conflict must both leave the library exactly like this.
  const std::string before = state();
  const auto result = apply(save);
  // Holds for all three outcomes: a save that ends early must not leave its transaction open
  // either.
  EXPECT_FALSE(db().in_transaction());
  const std::string expected = GetParam().outcome;
  if (!result) {
    EXPECT_EQ(display_text(result.error()), expected);
    EXPECT_EQ(state(), before);
  } else if (result->conflict) {
    EXPECT_EQ("conflict: " + field_names(*result->conflict), expected);
    EXPECT_EQ(state(), before);
    EXPECT_FALSE(result->prompt_id);
  } else {
    EXPECT_EQ(view(), expected);
    // The prompt is changed in place and keeps its id.
    EXPECT_EQ(result->prompt_id, 1);
  }
}

// Names are built from the index because GoogleTest does not accept the spaces and commas in the
// descriptions.
INSTANTIATE_TEST_SUITE_P(Sides, PromptMergeTest, ::testing::ValuesIn(kMergeCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// Two things change outside, but only the text is also changed by the person. The answer still
// carries the whole prompt and the shared block as they are stored now, not just the field in
// question.
TEST_F(EditorMergeTest, AConflictNamesWhatIsStoredNow) {
  sql("UPDATE prompts SET text='Yo {{who}}, {{tone}}' WHERE id=1; UPDATE block_options SET text='cold' WHERE id=200");
  change::SavePrompt save = unedited_save();
  text_mine(save);
  const auto result = apply(save);
  ASSERT_TRUE(result && result->conflict);
  // Built from the opened version with the other program's text, so the "!" that the person added
  // must not show up in the answer.
  PromptVersion stored = opened_version();
  stored.text = "Yo {{who}}, {{tone}}";
  EXPECT_EQ(result->conflict->prompt, stored);
  // "tone" is no conflict, as only the other program changed it, from warm to cold. It is expected
  // in its stored form all the same.
  Block tone_now = tone();
  tone_now.options[0].text = "cold";
  EXPECT_EQ(result->conflict->shared_blocks, std::vector<Block>{tone_now});
  // Nothing changed: the answer holds no library.
  EXPECT_EQ(result->library, std::nullopt);
}

// Plays the whole round: a save that asks, a further change from outside while the question is
// open, and the save that answers it.
TEST_F(EditorMergeTest, SavingOverTheStoredValuesItShowedTakesThePersonsAndMergesTheRest) {
  sql("UPDATE prompts SET text='Yo {{who}}, {{tone}}' WHERE id=1");
  change::SavePrompt save = unedited_save();
  text_mine(save);
  ASSERT_TRUE(apply(save)->conflict);
  // The question showed the stored text; meanwhile another program changed the name too.
  sql("UPDATE prompts SET name='Agent' WHERE id=1");
  // Answering means moving the opened text on to the stored one that was shown. The stored text
  // now equals the base, so the person's text is the only change and wins. The opened name is left
  // at Draft, so Agent still counts as a change from outside and is merged in.
  save.opened->prompt->text = "Yo {{who}}, {{tone}}";
  ASSERT_TRUE(apply(save).value().prompt_id);
  EXPECT_EQ(view(),
            "bank=1 type=1 flagged=0 name=Agent text=Hi {{who}}, {{tone}}! | own=who:one:a,b | tags=mail,work | "
            "shared=tone:many:warm,dry");
}

// The answer to a question covers only the value that was shown. Here the opened text is moved on
// to "Yo", but the library already holds "Hey" when the save arrives.
TEST_F(EditorMergeTest, SavingOverAValueThatChangedAgainAsksAgain) {
  sql("UPDATE prompts SET text='Yo {{who}}, {{tone}}' WHERE id=1");
  change::SavePrompt save = unedited_save();
  text_mine(save);
  save.opened->prompt->text = "Yo {{who}}, {{tone}}";
  // Now base, draft and library hold three different texts, so the save has to ask again, this
  // time with "Hey" as the stored value.
  sql("UPDATE prompts SET text='Hey {{who}}, {{tone}}' WHERE id=1");
  const std::string before = state();
  const auto result = apply(save);
  ASSERT_TRUE(result && result->conflict);
  EXPECT_EQ(field_names(*result->conflict), "text");
  EXPECT_EQ(result->conflict->prompt->text, "Hey {{who}}, {{tone}}");
  EXPECT_EQ(state(), before);
}

TEST_F(EditorMergeTest, SavingOverAFixedModeAndOptionsTakesThePersonsPair) {
  // Leaves "who" as fixed with the option a alone, while the draft below has mode one with a, b
  // and c.
  sql("UPDATE blocks SET mode='fixed' WHERE id=10; DELETE FROM block_options WHERE id=101");
  change::SavePrompt save = unedited_save();
  draft_block(save, "who").options.push_back(option("c"));
  // Over the stored values the question showed: the fixed mode and its one option.
  Block& opened_who = save.opened->prompt->blocks[0];
  opened_who.mode = BlockMode::Fixed;
  // The opened block is now fixed with a, just as it is stored. Both the mode and the options
  // therefore differ on the person's side only, and they are taken together as who:one:a,b,c. That
  // includes b, which the other program had deleted while the draft kept it.
  opened_who.options.pop_back();
  const auto result = apply(save);
  ASSERT_TRUE(result && !result->conflict) << (result ? field_names(*result->conflict) : display_text(result.error()));
  EXPECT_EQ(view(),
            "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:one:a,b,c | tags=mail,work | "
            "shared=tone:many:warm,dry");
}

TEST_F(EditorMergeTest, TextsCompareAsThePageWasShownThem) {
  // Another program wrote bytes that are not UTF-8; the page was shown U+FFFD in their place.
  sql("UPDATE prompts SET name=CAST(X'4472616674FF' AS TEXT) WHERE id=1;"
      "UPDATE block_options SET text=CAST(X'6180' AS TEXT) WHERE id=100;"
      "UPDATE block_options SET text=CAST(X'77E282' AS TEXT) WHERE id=200");
  // The opened state and the draft both get the text with U+FFFD, because a page can only send
  // back what it was shown. Compared with these by raw bytes, the stored texts would all seem to
  // have been changed outside.
  change::SavePrompt save = unedited_save();
  save.opened->prompt->name = "Draft\uFFFD";
  save.opened->prompt->blocks[0].options[0].text = "a\uFFFD";
  save.opened->shared_blocks[0].options[0].text = "w\uFFFD";
  save.blocks[0].options[0].text = "a\uFFFD";
  save.blocks[1].options[0].text = "w\uFFFD";
  // Only the person changed the name. Were the stored name taken as changed too, this would end in
  // a conflict and not in "Mine".
  save.name = "Mine";
  // Editing the second option makes the options of "tone" the person's change. The first option
  // must still compare as unchanged, or the two sides would clash over the list.
  save.blocks[1].options[1].text = "mild";
  const auto result = apply(save);
  ASSERT_TRUE(result && !result->conflict) << (result ? field_names(*result->conflict) : display_text(result.error()));
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=1"), (std::vector<std::string>{"Mine"}));
  EXPECT_EQ(column("SELECT text FROM block_options WHERE block_id=20 ORDER BY position"),
            (std::vector<std::string>{"w\uFFFD", "mild"}));
}

TEST_F(EditorMergeTest, ABlockThePersonRenamesKeepsItsOptionsAndTheirChoices) {
  // The draft block keeps id 10 while its key changes, which marks this as a rename and not as one
  // block removed and another added.
  change::SavePrompt save = unedited_save();
  save.text = "Hi {{whom}}, {{tone}}";
  draft_block(save, "who").key = "whom";
  ASSERT_TRUE(apply(save).value().prompt_id);
  EXPECT_EQ(column("SELECT id || ':' || key FROM blocks WHERE prompt_id=1"), (std::vector<std::string>{"10:whom"}));
  // Choices refer to options by id. If the rename stored the block anew with other option ids, the
  // choice of option 100 would be lost.
  EXPECT_EQ(column("SELECT option_id FROM block_choices WHERE prompt_id=1 ORDER BY option_id"),
            (std::vector<std::string>{"100", "200"}));
}

TEST_F(EditorMergeTest, KeepsTheIdsOfWhatItStoresOver) {
  // Another program sent "who" anew, its options without ids.
  sql("DELETE FROM blocks WHERE id=10;"
      "INSERT INTO blocks(id,prompt_id,key,mode) VALUES (12,1,'who','one');"
      "INSERT INTO block_options(id,block_id,position,name,text,flagged) VALUES (120,12,0,'A','a',0), "
      "(121,12,1,'','b',1);"
      "INSERT INTO block_choices VALUES (1,121)");
  // The draft still names block 10 with the options 100 and 101, none of which exist any more.
  // Block 12 has the same key and content, so nothing counts as changed outside, and the person's
  // mode goes onto the stored block.
  change::SavePrompt save = unedited_save();
  draft_block(save, "who").mode = BlockMode::Many;
  ASSERT_TRUE(apply(save).value().prompt_id);
  EXPECT_EQ(column("SELECT id || ':' || mode FROM blocks WHERE prompt_id=1"), (std::vector<std::string>{"12:many"}));
  // 121 is the choice made on the block that was sent anew. It survives because options 120 and
  // 121 are kept and not replaced by new rows for the ids in the draft.
  EXPECT_EQ(column("SELECT option_id FROM block_choices WHERE prompt_id=1 ORDER BY option_id"),
            (std::vector<std::string>{"121", "200"}));
}

// The stored block 10 is now "how", while the draft still has its "who" under the same id. Saving
// over it must bring back "who" and must not mix the two.
TEST_F(EditorMergeTest, SavingOverABlockReplacedUnderItsIdKeepsThePersonsBlockAndText) {
  sql(kWhoReplacedUnderItsId);
  change::SavePrompt save = unedited_save();
  draft_block(save, "who").mode = BlockMode::Many;
  // The person never edited the text, yet it is named next to the block: the stored text no longer
  // has the marker of the block that the person wants to keep.
  ASSERT_EQ(field_names(*apply(save).value().conflict), "text, block who");
  // Over the stored values the question showed: the other program's text, and no block "who".
  save.opened->prompt->text = "Hi {{how}}, {{tone}}";
  // With no block in the opened version, the draft's "who" counts as added by the person. The
  // opened text now equals the stored one, so the draft's text wins as well. "how" then has no
  // marker left and is gone from the result.
  save.opened->prompt->blocks.clear();
  const auto result = apply(save);
  ASSERT_TRUE(result && !result->conflict) << (result ? field_names(*result->conflict) : display_text(result.error()));
  EXPECT_EQ(view(),
            "bank=1 type=1 flagged=0 name=Draft text=Hi {{who}}, {{tone}} | own=who:many:a,b | tags=mail,work | "
            "shared=tone:many:warm,dry");
}

TEST_F(EditorMergeTest, AnOptionKeepsTheChoicesOfTheOptionInItsPlace) {
  // Another program sent the options of "who" anew: SQLite gave them each other's ids.
  sql("DELETE FROM block_options WHERE block_id=10;"
      "INSERT INTO block_options(id,block_id,position,name,text,flagged) VALUES (101,10,0,'A','a',0), "
      "(100,10,1,'','b',1);"
      "INSERT INTO block_choices VALUES (1,101)");
  // The draft has a under id 100 and b under 101, while the library now has a under 101 and b
  // under 100, with 101 chosen. Written by id, the edited "c" would land on 101, and the choice
  // would move from a to c. Options are therefore matched by their place: the first keeps 101, and
  // the second keeps 100 and gets the new text.
  change::SavePrompt save = unedited_save();
  draft_block(save, "who").options[1].text = "c";
  ASSERT_TRUE(apply(save).value().prompt_id);
  EXPECT_EQ(column("SELECT id || ':' || text FROM block_options WHERE block_id=10 ORDER BY position"),
            (std::vector<std::string>{"101:a", "100:c"}));
  // Asks for the text of the chosen option and not for its id, since what matters is that the
  // prompt still has a chosen.
  EXPECT_EQ(column("SELECT o.text FROM block_choices c JOIN block_options o ON o.id=c.option_id WHERE c.prompt_id=1 "
                   "AND o.block_id=10"),
            (std::vector<std::string>{"a"}));
}

TEST_F(EditorMergeTest, APromptDeletedOutsideIsSavedAsANewOne) {
  sql("DELETE FROM prompts WHERE id=1");
  change::SavePrompt save = unedited_save();
  save.name = "Mine";
  draft_block(save, "tone").options[1].text = "mild";
  // The first try still names prompt 1 and is refused. The steps below turn the same draft into a
  // new prompt.
  ASSERT_EQ(outcome(save), kPromptDeleted);
  save.id.reset();
  // Only the opened prompt and its creation time are dropped. The opened shared blocks stay, so
  // "tone" is still merged with the stored block 20 and is not taken for a new one.
  save.opened->prompt.reset();
  save.opened->created_at.reset();
  const auto result = apply(save);
  ASSERT_TRUE(result && result->prompt_id) << (result ? "conflict" : display_text(result.error()));
  const std::string id = std::to_string(*result->prompt_id);
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=" + id), (std::vector<std::string>{"Mine"}));
  // The draft's own block still carries the old option ids. The last part of each row is 0 when
  // the stored option has neither 100 nor 101, which shows that the new prompt got options of its
  // own.
  EXPECT_EQ(column("SELECT b.key || ':' || o.text || ':' || (o.id IN (100,101)) FROM blocks b JOIN block_options o "
                   "ON o.block_id=b.id WHERE b.prompt_id=" +
                   id + " ORDER BY o.position"),
            (std::vector<std::string>{"who:a:0", "who:b:0"}));
  // The person's edit of the shared block reaches block 20 along with the new prompt.
  EXPECT_EQ(column("SELECT text FROM block_options WHERE block_id=20 ORDER BY position"),
            (std::vector<std::string>{"warm", "mild"}));
}

TEST_F(EditorMergeTest, ASaveOfTheCommandLineReplacesWhatItNamesAsBefore) {
  sql("UPDATE prompts SET name='Agent' WHERE id=1; DELETE FROM block_options WHERE id=101");
  change::SavePrompt save = unedited_save();
  // Without an opened state there is nothing to merge against, and the save replaces what it
  // names. The name Agent set outside is overwritten with no question.
  save.opened.reset();
  save.name = "Mine";
  // The draft still names option 101, which was deleted outside. Such a save is refused and does
  // not create the option again.
  EXPECT_EQ(outcome(save), "This item no longer exists. Reload the library.");
  // Drops b, the option that is gone, so that each id left in the draft exists again.
  draft_block(save, "who").options.pop_back();
  const auto result = apply(save);
  ASSERT_TRUE(result) << display_text(result.error());
  EXPECT_EQ(column("SELECT name FROM prompts WHERE id=1"), (std::vector<std::string>{"Mine"}));
}

struct BlockCase {
  const char* what;
  const char* outside;
  // Edits the block alone. The opened block handed to the save stays as tone() gives it.
  void (*edit)(Block& draft);
  const char* outcome;  // "key:mode:texts" of the block after the save, or "conflict: ..." or the refusal
};

// Replaces warm, the first option, so the options of the block differ from what was opened and dry
// stays.
void option_mine(Block& b) { b.options[0].text = "mild"; }

// Two of the cases leave id 20 with the key "mood" and the mode many. With the options warm and
// dry still there, it is the same block renamed, and the edit merges to mood:many:mild,dry. With
// warm alone, it counts as another block made under the old id, and the save is refused as if
// "tone" had been deleted.
const BlockCase kBlockCases[] = {
    {"users and choices take no part", "UPDATE prompts SET text='No markers' WHERE id=2; DELETE FROM block_choices",
     option_mine, "tone:many:mild,dry"},
    {"the key outside, an option by the person", "UPDATE blocks SET key='Tone' WHERE id=20", option_mine,
     "Tone:many:mild,dry"},
    {"the key, both to different ones", "UPDATE blocks SET key='tone2' WHERE id=20", [](Block& b) { b.key = "tone3"; },
     "conflict: key #20"},
    {"the mode outside, an option by the person", "UPDATE blocks SET mode='one' WHERE id=20", option_mine,
     "tone:one:mild,dry"},
    {"the options, both to different ones", "UPDATE block_options SET text='cold' WHERE id=200", option_mine,
     "conflict: options #20"},
    {"the block deleted", "DELETE FROM blocks WHERE id=20", option_mine, kBlockDeleted},
    {"the key outside, its options kept", "UPDATE blocks SET key='mood' WHERE id=20", option_mine,
     "mood:many:mild,dry"},
    {"another block made under its id",
     "DELETE FROM blocks WHERE id=20; INSERT INTO blocks(id,prompt_id,key,mode) VALUES (20,NULL,'mood','many');"
     "INSERT INTO block_options(id,block_id,position,text) VALUES (200,20,0,'warm')",
     option_mine, kBlockDeleted},
};

class SharedBlockMergeTest : public EditorMergeTest, public ::testing::WithParamInterface<BlockCase> {};

// The rules are those of the prompt's merge, but for a save of the shared block by itself: the
// edited block goes in together with the block as it was opened.
TEST_P(SharedBlockMergeTest, KeepsWhatOneSideChangedAndAsksWhatBothDid) {
  SCOPED_TRACE(GetParam().what);
  sql(GetParam().outside);
  Block edited = tone();
  GetParam().edit(edited);
  const std::string before = state();
  const auto result = apply(change::SaveSharedBlock{edited, tone()});
  EXPECT_FALSE(db().in_transaction());
  const std::string expected = GetParam().outcome;
  if (!result) {
    EXPECT_EQ(display_text(result.error()), expected);
    EXPECT_EQ(state(), before);
  } else if (result->conflict) {
    EXPECT_EQ("conflict: " + field_names(*result->conflict), expected);
    EXPECT_EQ(state(), before);
  } else {
    // Looked up by id, because several cases change the key.
    EXPECT_EQ(blocks_of("b.id=20"), expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Sides, SharedBlockMergeTest, ::testing::ValuesIn(kBlockCases),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// One edit of the shared block "tone", saved by the block editor or by a draft that took it (its
// text naming the block by the key it is given).
struct SharedEditCase {
  const char* what;
  const char* outside;
  void (*edit)(Block& block);
  // Used only when a draft saves the block. The marker holds the key without the spaces around it,
  // as in {{Tone}} for the key " Tone ".
  const char* draft_text;
  const char* outcome;  // "key:mode:texts" of the block after the save, or "conflict: ..."
  // GoogleTest finds this through the type of the argument and prints the description; otherwise
  // it would print the bytes of the struct.
  friend void PrintTo(const SharedEditCase& c, std::ostream* os) { *os << c.what; }
};

// Spaces around a key do not count when it is compared or stored. " mood " equals the "mood" set
// outside, so both sides made the same change, and " tone" equals the opened key, so the person
// changed nothing there. " Tone " against "mood" remains a real conflict.
const SharedEditCase kSharedEditCases[] = {
    {"the same key on both sides, the person's with spaces", "UPDATE blocks SET key='mood' WHERE id=20",
     [](Block& b) { b.key = " mood "; }, "Hi {{who}}, {{mood}}", "mood:many:warm,dry"},
    {"the same key on both sides, the person's with spaces, an option by the person",
     "UPDATE blocks SET key='mood' WHERE id=20",
     [](Block& b) {
       // Once the space is ignored, both sides agree on the key, and the option is the only change
       // left to merge.
       b.key = "mood ";
       option_mine(b);
     },
     "Hi {{who}}, {{mood}}", "mood:many:mild,dry"},
    {"the key as opened with spaces, an option outside", "UPDATE block_options SET text='cold' WHERE id=200",
     [](Block& b) { b.key = " tone"; }, "Hi {{who}}, {{tone}}", "tone:many:cold,dry"},
    {"the key renamed with spaces, nothing outside", "", [](Block& b) { b.key = " Tone "; }, "Hi {{who}}, {{Tone}}",
     "Tone:many:warm,dry"},
    {"the key, both to different ones", "UPDATE blocks SET key='mood' WHERE id=20", [](Block& b) { b.key = " Tone "; },
     "Hi {{who}}, {{Tone}}", "conflict: key #20"},
};

// The two ways in which the person's edit of a shared block can reach the library; each case above
// runs through both and expects the same outcome.
enum class SharedSave { BlockEditor, Draft };

class SharedEditTest : public EditorMergeTest,
                       public ::testing::WithParamInterface<std::tuple<SharedEditCase, SharedSave>> {};

TEST_P(SharedEditTest, MergesAlikeWhicheverEditorSaves) {
  const auto& [c, save] = GetParam();
  SCOPED_TRACE(c.what);
  sql(c.outside);
  Block edited = tone();
  c.edit(edited);
  const std::string before = state();
  // A lambda called on the spot lets both ways of saving fill one const result.
  const LibResult<ChangeResult> result = [&] {
    if (save == SharedSave::BlockEditor) return apply(change::SaveSharedBlock{edited, tone()});
    change::SavePrompt draft = unedited_save();
    // Replaces the block in an otherwise unedited draft, so that the edit of "tone" and the text
    // that names it are all the person changed.
    draft_block(draft, "tone") = edited;
    draft.text = c.draft_text;
    return apply(draft);
  }();
  // A refusal is not among the outcomes of these cases, so an error ends the test here with its
  // message.
  ASSERT_TRUE(result) << display_text(result.error());
  if (result->conflict) {
    EXPECT_EQ("conflict: " + field_names(*result->conflict), c.outcome);
    EXPECT_EQ(state(), before);
  } else {
    EXPECT_EQ(blocks_of("b.id=20"), c.outcome);
  }
}

INSTANTIATE_TEST_SUITE_P(Saves, SharedEditTest,
                         ::testing::Combine(::testing::ValuesIn(kSharedEditCases),
                                            ::testing::Values(SharedSave::BlockEditor, SharedSave::Draft)),
                         [](const auto& info) {
                           // Combine varies its last list fastest, so two tests in a row share one
                           // case: index 5 is 5 / 2 = 2 and becomes Case2Draft. The divisor is the
                           // number of ways to save and has to grow with that list.
                           return "Case" + std::to_string(info.index / 2) +
                                  (std::get<1>(info.param) == SharedSave::BlockEditor ? "BlockEditor" : "Draft");
                         });

TEST_F(EditorMergeTest, ABlockDeletedOutsideIsSavedAsANewOne) {
  sql("DELETE FROM blocks WHERE id=20");
  Block edited = tone();
  ASSERT_EQ(outcome(change::SaveSharedBlock{edited, tone()}), kBlockDeleted);
  // Without its id the block is saved as a new one, although the opened block is still sent along
  // and still carries id 20.
  edited.id.reset();
  ASSERT_EQ(outcome(change::SaveSharedBlock{edited, tone()}), "ok");
  // Lists all shared blocks, so it also shows that exactly one "tone" exists afterwards, whatever
  // id it was given.
  EXPECT_EQ(blocks_of("b.prompt_id IS NULL"), "tone:many:warm,dry");
}

}  // namespace
}  // namespace qs
