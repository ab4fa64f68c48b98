// A library answer read as its bytes arrive. Every record of its lists (an object that is an
// element of an array not inside another record) is cut out of the text as soon as it is whole
// and parsed on its own; a record whose text is the one the last answer had for it is not parsed
// again but answered as the value parsed then, so unchanged records stay the same objects. What is
// left, the answer's frame with a 0 in each record's place, is parsed at the end and the records
// are put back in their places. The result is the value that JSON.parse of the whole text gives.

export interface AnswerReader<T> {
  /** Reads the next piece of the answer's bytes. */
  read(piece: Uint8Array): void;
  /** The answer's value, once every piece has been read; throws what JSON.parse throws. */
  finish(): T;
}

interface Parsed {
  text: string;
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

/** What tells a record from the other records of its list: its id when it begins with one, as
 *  the library writes every record, else its whole text. */
function recordKey(list: Step, text: string): string {
  const idStart = 6; // after {"id":
  if (text.startsWith('{"id":')) {
    let end = idStart;
    while (end < text.length && text.charCodeAt(end) !== comma && text.charCodeAt(end) !== closeBrace) end++;
    return `${String(list)}\u0000${text.slice(idStart, end)}`;
  }
  return `${String(list)}\u0001${text}`;
}

export function recordReader<T>(memory: RecordMemory): AnswerReader<T> {
  const before = memory.records;
  const now = new Map<string, Parsed>();
  // ignoreBOM: a byte order mark inside the text is kept, as a decoding of the whole text keeps it.
  const decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  const frameParts: string[] = [];
  const holesByPath = new Map<string, Holes>();
  const frames: Frame[] = [];

  let text = ""; // the text decoded and still needed
  let at = 0; // the next character to look at
  let segment = 0; // the first character of the frame not yet taken
  let record = -1; // the first character of the record being cut
  let depth = 0; // inside the record
  let key = -1; // the opening quote of the key being read
  let inString = false;

  // Inside a string: past its closing quote, or at the text's end when it has not come yet. Every
  // run of backslashes before a quote is in `text` (see `keep`).
  const closeString = (): boolean => {
    for (;;) {
      const found = text.indexOf('"', at);
      if (found < 0) {
        at = text.length;
        return false;
      }
      let run = found;
      while (text.charCodeAt(run - 1) === backslash) run--;
      at = found + 1;
      if ((found - run) % 2 === 0) return true;
    }
  };

  const endRecord = (last: number) => {
    const top = frames[frames.length - 1];
    const recordText = text.slice(record, last + 1);
    const list = top.path.length > 0 ? top.path[top.path.length - 1] : "";
    const id = recordKey(list, recordText);
    const known = before.get(id);
    const parsed = known && known.text === recordText ? known : { text: recordText, value: JSON.parse(recordText) };
    now.set(id, parsed);
    top.holes!.values.push(parsed.value);
    record = -1;
    segment = last + 1;
  };

  const beginRecord = (top: Frame, start: number) => {
    frameParts.push(text.slice(segment, start), "0");
    if (!top.holes) {
      top.holes = { path: [...top.path], positions: [], values: [] };
      holesByPath.set(JSON.stringify(top.path), top.holes);
    }
    top.holes.positions.push(top.step as number);
    record = start;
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
    const length = text.length;
    while (at < length) {
      if (inString) {
        if (!closeString()) return;
        inString = false;
        if (key >= 0) {
          frames[frames.length - 1].step = JSON.parse(text.slice(key, at)) as string;
          key = -1;
        }
        continue;
      }
      const c = text.charCodeAt(at);
      if (record >= 0) {
        if (c === quote) inString = true;
        else if (c === openBrace || c === openBracket) depth++;
        else if ((c === closeBrace || c === closeBracket) && --depth === 0) endRecord(at);
        at++;
        continue;
      }
      const top = frames[frames.length - 1];
      if (c === quote) {
        inString = true;
        if (top && !top.array && top.expectKey) {
          key = at;
          top.expectKey = false;
        }
      } else if (c === comma) {
        if (top?.array) top.step = (top.step as number) + 1;
        else if (top) top.expectKey = true;
      } else if (c === openBrace) {
        if (top?.array) beginRecord(top, at);
        else open(false);
      } else if (c === openBracket) {
        open(true);
      } else if (c === closeBrace || c === closeBracket) {
        frames.pop();
      }
      at++;
    }
  };

  // After a piece: the frame read so far is taken, and only what later reading needs is kept: the
  // record or the key being read, and a run of backslashes at the end of a string, which may
  // escape the quote that comes next.
  const keep = () => {
    let from = text.length;
    if (record >= 0) from = record;
    else {
      if (inString) while (from > segment && text.charCodeAt(from - 1) === backslash) from--;
      frameParts.push(text.slice(segment, from));
      segment = from;
      if (key >= 0) from = key;
    }
    text = text.slice(from);
    at -= from;
    segment -= from;
    if (record >= 0) record -= from;
    if (key >= 0) key -= from;
  };

  return {
    read(piece) {
      text += decoder.decode(piece, { stream: true });
      scan();
      keep();
    },
    finish() {
      text += decoder.decode();
      scan();
      // A record cut short leaves its list open, which the frame's parse refuses.
      if (record < 0) frameParts.push(text.slice(segment));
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
      memory.records = now;
      return value as T;
    },
  };
}
