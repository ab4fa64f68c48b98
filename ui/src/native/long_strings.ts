// The strings of a record that do not arrive in one piece: decoded a piece at a time as they come,
// so that a record of many megabytes leaves little to parse once it is whole, and put back into
// the record parsed with a short stand-in in the place of each.

const backslash = 0x5c;
const letterU = 0x75;
const longestEscape = 6; // \uXXXX

/** The JSON text that stands for the record's long string number `n`. */
export const standIn = (n: number): string => `"\\u0000${n}"`;

export interface LongString {
  /** The next characters of the string's JSON text, between its quotes. */
  add(text: string): void;
  /** The string, once the text up to its closing quote has been added; throws what JSON.parse
   *  throws. */
  value(): string;
}

/** The length of `text` without an escape cut short at its end; `text` begins where an escape
 *  may begin. */
function wholeEscapes(text: string): number {
  let last = text.length - 1;
  while (last >= 0 && last > text.length - longestEscape && text.charCodeAt(last) !== backslash) last--;
  if (last < 0 || last <= text.length - longestEscape) return text.length;
  let run = last;
  while (run > 0 && text.charCodeAt(run - 1) === backslash) run--;
  // The second backslash of an escaped one ends that escape.
  if ((last - run) % 2 === 1) return text.length;
  const needs = text.charCodeAt(last + 1) === letterU ? longestEscape : 2;
  return text.length - last < needs ? last : text.length;
}

export function longString(): LongString {
  const values: string[] = [];
  let held = ""; // an escape that the next characters complete
  return {
    add(text) {
      const whole = held + text;
      const end = wholeEscapes(whole);
      if (end > 0) values.push(JSON.parse(`"${whole.slice(0, end)}"`) as string);
      held = whole.slice(end);
    },
    value() {
      if (held) values.push(JSON.parse(`"${held}"`) as string);
      return values.join("");
    },
  };
}

/** The number of the long string that `text` stands for, or -1. */
function standsFor(text: string, count: number): number {
  if (text.charCodeAt(0) !== 0 || text.length > 16) return -1;
  const n = Number(text.slice(1));
  return Number.isInteger(n) && n < count && `\u0000${n}` === text ? n : -1;
}

/** Puts the long strings in their stand-ins' places in the record parsed with the stand-ins;
 *  false when a stand-in is a key (a long key) or was not found exactly once (the record held
 *  a string of the same text), and the record must be parsed whole instead. */
export function placeLongStrings(record: unknown, strings: string[]): boolean {
  const found = strings.map(() => 0);
  const pending: object[] = [record as object];
  for (let item = pending.pop(); item !== undefined; item = pending.pop()) {
    for (const key of Object.keys(item)) {
      if (standsFor(key, strings.length) >= 0) return false;
      const value = (item as Record<string, unknown>)[key];
      if (typeof value === "object" && value !== null) pending.push(value);
      else if (typeof value === "string") {
        const n = standsFor(value, strings.length);
        if (n < 0) continue;
        found[n] += 1;
        // Defined, not assigned: a key "__proto__" is a key like any other here.
        Object.defineProperty(item, key, { value: strings[n], writable: true, enumerable: true, configurable: true });
      }
    }
  }
  return found.every((count) => count === 1);
}
