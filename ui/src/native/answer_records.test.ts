import { describe, expect, it } from "vitest";
import { changedLibrary, generatedLibrary, random, readInPieces } from "../state/test_library_generator";
import type { LibrarySnapshot } from "../state/library_types";
import { createRecordMemory, recordReader } from "./answer_records";

// An answer with one prompt of `size` characters of text and as many composed, beside small
// records; its text has what a reader of JSON can trip over every few characters.
const largeAnswer = (size: number, edit = (text: string) => text) => {
  const text = edit('a {{tone}} "b" \\ c [d] {e}\n'.repeat(Math.ceil(size / 24)).slice(0, size));
  const small = Array.from({ length: 20 }, (_, n) => ({ id: n + 2, name: `p${n}`, text: "t", composed: "t" }));
  return JSON.stringify({ banks: [{ id: 1, name: "B" }], prompts: [small[0], { id: 1, text, composed: text }, ...small.slice(1)] });
};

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
    ["a record's string of a stand-in's text beside a long one", `{"a":[{"id":1,"s":"\\u00000","t":"${"x\\n".repeat(40)}"}]}`],
    ["a record's long key", `{"a":[{"id":1,"${"k".repeat(200)}":1,"__proto__":"${"p".repeat(200)}"}]}`],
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
    ["a number before a record", '[1{"id":1}]'],
    ["a sign before a record", '[-{"id":1}]'],
    ["a fraction after a record", '[{"id":1}.5]'],
    ["an exponent after a record", '{"a":[{"id":1}e5]}'],
    ["two records without a comma", '[{"id":1}{"id":2}]'],
    ["nothing", ""],
  ])("refuses what a whole parse refuses: %s", (_, json) => {
    expect(() => JSON.parse(json)).toThrow();
    expect(() => readInPieces(random(1), createRecordMemory(), json)).toThrow();
  });

  it.each([
    ["the same text", (text: string) => text, true],
    ["a character changed in the middle", (text: string) => `${text.slice(0, 150_000)}X${text.slice(150_001)}`, false],
    ["a character changed at the end", (text: string) => `${text.slice(0, -1)}X`, false],
    ["a character more", (text: string) => `${text}X`, false],
    ["a character less", (text: string) => text.slice(0, -1), false],
  ])("answers a record of many pieces as the last answer's object only for its same text: %s", (_, edit, same) => {
    const memory = createRecordMemory();
    const first = readInPieces<{ prompts: object[] }>(random(5), memory, largeAnswer(300_000));
    const json = largeAnswer(300_000, edit);
    const again = readInPieces<{ prompts: object[] }>(random(6), memory, json);
    expect(again).toEqual(JSON.parse(json));
    if (same) expect(again.prompts[1]).toBe(first.prompts[1]);
    else expect(again.prompts[1]).not.toBe(first.prompts[1]);
    expect(again.prompts[0]).toBe(first.prompts[0]);
  });

  it("reads one record of many MiB in time in proportion to its size, as a whole parse does", () => {
    const bytes = new TextEncoder().encode(largeAnswer(16 << 20));
    const partBytes = 256 * 1024;
    const timed = (run: () => void) => {
      const started = performance.now();
      run();
      return performance.now() - started;
    };
    let whole = Infinity;
    let reader = Infinity;
    for (let round = 0; round < 3; round++) {
      whole = Math.min(whole, timed(() => JSON.parse(new TextDecoder().decode(bytes))));
      reader = Math.min(
        reader,
        timed(() => {
          const read = recordReader(createRecordMemory());
          for (let at = 0; at < bytes.length; at += partBytes) read.read(bytes.subarray(at, at + partBytes));
          read.finish();
        }),
      );
    }
    // About 2.5 times here; searched again from the record's start at each part, the reader took
    // 12 times as long at half this size.
    expect(reader / whole).toBeLessThan(8);
  });

  it.each([
    ["small", '{"id":1,"t":"x"}'],
    ["of many pieces", JSON.stringify({ id: 1, t: "x".repeat(300_000) })],
    ["without an id", '{"t":"x"}'],
  ])("gives two equal records of one answer objects of their own: %s", (_, record) => {
    const memory = createRecordMemory();
    const first = readInPieces<{ a: object[] }>(random(7), memory, `{"a":[${record}]}`);
    const json = `{"a":[${record},${record}],"b":[${record}]}`;
    const again = readInPieces<{ a: object[]; b: object[] }>(random(8), memory, json);
    expect(again).toEqual(JSON.parse(json));
    expect(again.a[0]).toBe(first.a[0]);
    expect(new Set([...again.a, ...again.b]).size).toBe(3);
  });

  it("keeps no records of an answer it refused", () => {
    const memory = createRecordMemory();
    const first = readInPieces<{ a: object[] }>(random(2), memory, '{"a":[{"id":1,"t":"x"}]}');
    expect(() => readInPieces(random(3), memory, '{"a":[{"id":1,"t":"x"},{"id":2,"t":]}')).toThrow();
    const again = readInPieces<{ a: object[] }>(random(4), memory, '{"a":[{"id":1,"t":"x"}]}');
    expect(again.a[0]).toBe(first.a[0]);
  });
});
