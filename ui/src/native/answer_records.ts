// A library answer read as its bytes arrive. Every record of its lists (an object that is an
// element of an array not inside another record) is cut out of the text as soon as it is whole
// and parsed on its own; a record whose text is the one the last answer had for it is not parsed
// again but answered as the value parsed then, so unchanged records stay the same objects. What is
// left, the answer's frame with a 0 in each record's place, is parsed at the end and the records
// are put back in their places. The result is the value that JSON.parse of the whole text gives.
//
// Each piece is looked at once: a record's text is kept as the pieces it came in and compared
// with the last answer's text piece by piece as they come; a string of it that does not arrive
// in one piece is decoded as it comes (long_strings.ts). So one record of many megabytes costs
// what its size costs, a piece at a time.

import { longString, placeLongStrings, standIn, type LongString } from "./long_strings";
import { follows, followedToEnd, following, type Following, type PartedText } from "./parted_text";

export interface AnswerReader<T> {
  /** Reads the next piece of the answer's bytes. */
  read(piece: Uint8Array): void;
  /** The answer's value, once every piece has been read; throws what JSON.parse throws. */
  finish(): T;
}

interface Parsed {
  text: PartedText;
  value: unknown;
}

/** The records of the last answer read, by list and id. */
export interface RecordMemory {
  records: Map<string, Parsed>;
}

export function createRecordMemory(): RecordMemory {
  return { records: new Map() };
}

type Step = string | number;

/** The records cut out of one array, and where they go. */
interface Holes {
  path: Step[];
  positions: number[];
  values: unknown[];
}

/** An array or object outside the records, being read. */
interface Frame {
  path: Step[];
  /** In an array: the index of the element being read; in an object: the key of its member. */
  step: Step;
  array: boolean;
  expectKey: boolean;
  holes: Holes | null;
}

const quote = 0x22;
const backslash = 0x5c;
const comma = 0x2c;
const openBrace = 0x7b;
const closeBrace = 0x7d;
const openBracket = 0x5b;
const closeBracket = 0x5d;

// A record's place in the frame. The spaces keep it a value of its own: beside a number or a
// sign a bare 0 would join it ("[1{...}]" read as [10]).
const placeholder = " 0 ";

const idLead = '{"id":';
// Enough of a record's start to hold the lead and any id the library writes.
const headLength = 64;

/** What tells a record from the other records of its list: its id when it begins with one, as
 *  the library writes every record, else its whole text. Undefined while `text` is only the
 *  start of a record that does not show its whole id. */
function recordKey(list: Step, text: string, whole: boolean): string | undefined {
  if (text.startsWith(idLead)) {
    let end = idLead.length;
    while (end < text.length && text.charCodeAt(end) !== comma && text.charCodeAt(end) !== closeBrace) end++;
    if (end < text.length || whole) return `${String(list)}\u0000${text.slice(idLead.length, end)}`;
  }
  return whole ? `${String(list)}\u0001${text}` : undefined;
}

/** A record being read: its text as the pieces it came in, and the last answer's record of the
 *  same key for as long as each piece matches its text; beside them its text with a stand-in for
 *  each string that went on from one piece to the next, and those strings. */
interface Cut {
  text: PartedText;
  key: string | undefined;
  /** undefined: not looked up yet; null: none, or its text differs. */
  known: Parsed | null | undefined;
  followed: Following | null;
  shortParts: string[];
  longs: LongString[];
}

const joined = ({ parts }: PartedText): string => (parts.length === 1 ? parts[0] : parts.join(""));

export function recordReader<T>(
  memory: RecordMemory,
  /** Whether the memory is to hold this answer's records; an answer without the library (a save
   *  that met a conflict) leaves it as it was. */
  remembers: (value: T) => boolean = () => true,
): AnswerReader<T> {
  const before = memory.records;
  const now = new Map<string, Parsed>();
  // ignoreBOM: a byte order mark inside the text is kept, as a decoding of the whole text keeps it.
  const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  const frameParts: string[] = [];
  const holesByPath = new Map<string, Holes>();
  const frames: Frame[] = [];

  let piece = ""; // the decoded piece being looked at
  let at = 0; // the next character of it to look at
  let from = 0; // where the piece's part of the frame, or of the record being cut, begins
  let cut: Cut | null = null; // the record being cut
  let depth = 0; // inside the record
  let keyParts: string[] | null = null; // the key being read, from its opening quote
  let keyFrom = 0;
  let inString = false;
  let stringAt = 0; // the opening quote of the record's string being read, in this piece
  let shortFrom = 0; // where the piece's part of the record's short text begins
  let long: LongString | null = null; // the record's string that went on from the last piece
  // In a string that goes on from the last piece: whether the odd run of backslashes that ended
  // it escapes this piece's first character.
  let escaped = false;

  /** Whether the quote (or the piece's end) at `end` is escaped: by an odd run of backslashes
   *  before it, which may begin in the last piece. */
  const escapedAt = (end: number): boolean => {
    let start = end;
    while (start > 0 && piece.charCodeAt(start - 1) === backslash) start--;
    return (end - start + (start === 0 && escaped ? 1 : 0)) % 2 === 1;
  };

  // Inside a string: past its closing quote, or at the piece's end when it has not come yet.
  const closeString = (): boolean => {
    for (;;) {
      const found = piece.indexOf('"', at);
      if (found < 0) {
        escaped = escapedAt(piece.length);
        at = piece.length;
        return false;
      }
      at = found + 1;
      if (!escapedAt(found)) {
        escaped = false;
        return true;
      }
    }
  };

  const list = (): Step => {
    const path = frames[frames.length - 1].path;
    return path.length > 0 ? path[path.length - 1] : "";
  };

  // The record's next part, held against the last answer's record from the moment its key shows.
  const addPart = (record: Cut, part: string, last: boolean) => {
    if (part.length === 0) return;
    record.text.parts.push(part);
    record.text.length += part.length;
    if (record.known !== undefined) {
      if (record.known && !follows(record.followed!, part)) record.known = null;
      return;
    }
    // A whole record that came in one piece is looked up at its end, by its whole text.
    if (last || record.text.length < headLength) return;
    record.key = recordKey(list(), joined(record.text).slice(0, headLength), false);
    lookUp(record, record.key);
  };

  // A record that this answer gave already is another record of the same text: it gets an object
  // of its own.
  const lookUp = (record: Cut, key: string | undefined) => {
    const known = key === undefined || now.has(key) ? undefined : before.get(key);
    record.followed = known ? following(known.text) : null;
    record.known = known && record.text.parts.every((part) => follows(record.followed!, part)) ? known : null;
  };

  const parse = (record: Cut): unknown => {
    if (record.longs.length === 0) return JSON.parse(joined(record.text));
    const value = JSON.parse(record.shortParts.join("")) as unknown;
    return placeLongStrings(value, record.longs.map((s) => s.value())) ? value : JSON.parse(joined(record.text));
  };

  const endRecord = (last: number) => {
    const record = cut!;
    addPart(record, piece.slice(from, last + 1), true);
    if (record.longs.length > 0) record.shortParts.push(piece.slice(shortFrom, last + 1));
    if (record.key === undefined) {
      record.key = recordKey(list(), joined(record.text), true)!;
      lookUp(record, record.key);
    }
    const known = record.known && followedToEnd(record.followed!) ? record.known : undefined;
    const parsed = known ?? { text: record.text, value: parse(record) };
    if (!now.has(record.key)) now.set(record.key, parsed);
    frames[frames.length - 1].holes!.values.push(parsed.value);
    cut = null;
    from = last + 1;
  };

  const beginRecord = (top: Frame) => {
    frameParts.push(piece.slice(from, at), placeholder);
    if (!top.holes) {
      top.holes = { path: [...top.path], positions: [], values: [] };
      holesByPath.set(JSON.stringify(top.path), top.holes);
    }
    top.holes.positions.push(top.step as number);
    cut = { text: { parts: [], length: 0 }, key: undefined, known: undefined, followed: null, shortParts: [], longs: [] };
    from = at;
    shortFrom = at;
    depth = 1;
  };

  const open = (array: boolean) => {
    const parent = frames[frames.length - 1];
    const path = parent ? [...parent.path, parent.step] : [];
    // A key given twice keeps its last value: an earlier array at the same place gives up its holes.
    if (array) holesByPath.delete(JSON.stringify(path));
    frames.push({ path, step: array ? 0 : "", array, expectKey: !array, holes: null });
  };

  const scan = () => {
    const length = piece.length;
    while (at < length) {
      if (inString) {
        if (!closeString()) return;
        inString = false;
        if (long) {
          long.add(piece.slice(0, at - 1));
          long = null;
          shortFrom = at;
        }
        if (keyParts) {
          keyParts.push(piece.slice(keyFrom, at));
          frames[frames.length - 1].step = JSON.parse(keyParts.join("")) as string;
          keyParts = null;
        }
        continue;
      }
      const c = piece.charCodeAt(at);
      if (cut) {
        if (c === quote) {
          inString = true;
          stringAt = at;
        }
        else if (c === openBrace || c === openBracket) depth++;
        else if ((c === closeBrace || c === closeBracket) && --depth === 0) endRecord(at);
        at++;
        continue;
      }
      const top = frames[frames.length - 1];
      if (c === quote) {
        inString = true;
        if (top && !top.array && top.expectKey) {
          keyParts = [];
          keyFrom = at;
          top.expectKey = false;
        }
      } else if (c === comma) {
        if (top?.array) top.step = (top.step as number) + 1;
        else if (top) top.expectKey = true;
      } else if (c === openBrace) {
        if (top?.array) beginRecord(top);
        else open(false);
      } else if (c === openBracket) {
        open(true);
      } else if (c === closeBrace || c === closeBracket) {
        frames.pop();
      }
      at++;
    }
  };

  // The piece's rest goes to the record being cut, or to the frame, and to the key being read.
  const take = (text: string) => {
    piece = text;
    at = 0;
    from = 0;
    keyFrom = 0;
    shortFrom = 0;
    scan();
    if (keyParts) keyParts.push(piece.slice(keyFrom));
    if (!cut) {
      frameParts.push(piece.slice(from));
      return;
    }
    addPart(cut, piece.slice(from), false);
    if (long) long.add(piece);
    else if (inString) {
      cut.shortParts.push(piece.slice(shortFrom, stringAt), standIn(cut.longs.length));
      long = longString();
      cut.longs.push(long);
      long.add(piece.slice(stringAt + 1));
    } else cut.shortParts.push(piece.slice(shortFrom));
  };

  return {
    read(bytes) {
      take(decoder.decode(bytes, { stream: true }));
    },
    finish() {
      take(decoder.decode());
      // A record cut short leaves its list open, which the frame's parse refuses.
      let frameText = frameParts.join("");
      // As a decoding of the whole text does, a byte order mark at its start is dropped.
      if (frameText.charCodeAt(0) === 0xfeff) frameText = frameText.slice(1);
      const value = JSON.parse(frameText) as unknown;
      for (const holes of holesByPath.values()) {
        let target: unknown = value;
        for (const step of holes.path) {
          target =
            typeof target === "object" && target !== null && Object.hasOwn(target, step)
              ? (target as Record<Step, unknown>)[step]
              : undefined;
        }
        if (!Array.isArray(target)) continue;
        holes.positions.forEach((position, n) => (target[position] = holes.values[n]));
      }
      if (remembers(value as T)) memory.records = now;
      return value as T;
    },
  };
}
