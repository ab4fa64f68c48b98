import { describe, expect, it } from "vitest";
import { changedLibrary, generatedLibrary, random, readInPieces } from "../state/test_library_generator";
import type { LibrarySnapshot } from "../state/library_types";
import { createRecordMemory } from "./answer_records";

const records = (value: LibrarySnapshot) =>
  [value.promptTypes, value.banks, value.tags, value.prompts, value.sharedBlocks].flatMap((list) =>
    list.map((record) => ({ text: JSON.stringify(record), record }) as { text: string; record: object }),
  );

describe("recordReader", () => {
  it("gives what a whole parse gives after any reload, and keeps unchanged records' objects", () => {
    for (let seed = 1; seed <= 40; seed++) {
      const r = random(seed);
      const memory = createRecordMemory();
      let library = generatedLibrary(r);
      let shown = readInPieces<LibrarySnapshot>(r, memory, JSON.stringify(library));
      expect(shown).toEqual(JSON.parse(JSON.stringify(library)));
      for (let reload = 0; reload < 8; reload++) {
        library = changedLibrary(r, library);
        // A change answers the library inside a result, a load answers it bare.
        const asResult = r.next() < 0.5;
        const json = JSON.stringify(asResult ? { library, promptId: r.next() < 0.5 ? null : 7 } : library);
        const answer = readInPieces<LibrarySnapshot | { library: LibrarySnapshot }>(r, memory, json);
        expect(answer).toEqual(JSON.parse(json));
        const next = "library" in answer ? answer.library : answer;
        const before = new Map(records(shown).map(({ text, record }) => [text, record]));
        for (const { text, record } of records(next)) {
          if (before.has(text)) expect(record).toBe(before.get(text));
          else expect([...before.values()]).not.toContain(record);
        }
        shown = next;
      }
    }
  });

  it.each([
    ["records in lists inside lists", '{"a":[[{"id":1},{"id":2}],[],[{"id":3,"b":[{"c":"}"}]}]]}'],
    ["lists of other values beside records", '[1,{"id":2},"x",[{"id":3}],null,{"id":4,"v":[1,{"w":2}]}]'],
    ["a record at the top", '{"id":1,"list":[{"id":2}]}'],
    ["keys and strings with quotes, backslashes and brackets", '{"a\\"[{":[{"id":1,"t":"\\\\"}],"b":"]}","c\\\\":[{"x":"\\"{"}]}'],
    ["white space between every token", ' {\n "a" : [ { "id" : 1 } , {"id":2} ] ,\t"b":[ ] } \n'],
    ["a key given twice, the last keeping its records", '{"a":[{"id":1}],"a":[{"id":2},{"id":3}]}'],
    ["a key given twice, the last without records", '{"a":[{"id":1}],"a":[5]}'],
    ["a key given twice, the last no list", '{"a":{"b":[{"id":1}]},"a":{"b":{"0":7}}}'],
    ["keys that look like indexes", '{"1":[{"id":1}],"0":[{"id":2}],"__proto__":[{"id":3}]}'],
    ["a byte order mark at the start", '\ufeff{"a":[{"id":1}]}'],
    ["no list at all", '"just a text"'],
    ["null", "null"],
  ])("gives what a whole parse gives: %s", (_, json) => {
    const r = random(json.length);
    for (let round = 0; round < 5; round++) {
      expect(readInPieces(r, createRecordMemory(), json)).toEqual(JSON.parse(json.replace(/^\ufeff/, "")));
    }
  });

  it.each([
    ["a record cut short", '{"a":[{"id":1,"t":"x"'],
    ["a list left open", '{"a":[{"id":1}]'],
    ["a record that is no JSON", '{"a":[{"id":1,"t":tru}]}'],
    ["a record closed by a bracket", '{"a":[{"id":1]]}'],
    ["a byte order mark inside", '{"a":[{"id":1}\ufeff]}'],
    ["a frame that is no JSON", '{"a":[{"id":1}] "b":2}'],
    ["nothing", ""],
  ])("refuses what a whole parse refuses: %s", (_, json) => {
    expect(() => JSON.parse(json)).toThrow();
    expect(() => readInPieces(random(1), createRecordMemory(), json)).toThrow();
  });

  it("keeps no records of an answer it refused", () => {
    const memory = createRecordMemory();
    const first = readInPieces<{ a: object[] }>(random(2), memory, '{"a":[{"id":1,"t":"x"}]}');
    expect(() => readInPieces(random(3), memory, '{"a":[{"id":1,"t":"x"},{"id":2,"t":]}')).toThrow();
    const again = readInPieces<{ a: object[] }>(random(4), memory, '{"a":[{"id":1,"t":"x"}]}');
    expect(again.a[0]).toBe(first.a[0]);
  });
});
