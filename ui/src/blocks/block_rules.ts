// The page's copy of the library's rules for block names and {{name}} markers: what the editors
// show as a block, and what they let the user save.
import { trimWhiteSpace } from "../text";

const normalKey = (name: string): string => trimWhiteSpace(name).toLowerCase();

/** Two names are the same block name: trimmed and lower-cased (full, locale-free) they are equal. */
export const sameKey = (a: string, b: string): boolean => normalKey(a) === normalKey(b);

const keyBreaks = /[{}\r\n]/;

/** 1 to 40 code points once trimmed, and none of "{", "}", carriage return, line feed. */
export function isValidBlockName(name: string): boolean {
  const key = trimWhiteSpace(name);
  return key !== "" && [...key].length <= 40 && !keyBreaks.test(key);
}

/** A name as it may be typed into a name field: without braces and line breaks. */
export const withoutKeyBreaks = (text: string): string => text.replace(/[{}\r\n]/g, "");

interface FoundKey {
  key: string;
  normal: string;
}

/** The keys of a line's valid markers, in order. This is the library's own scan: no escapes, no
 *  nesting. No marker spans a line break, so a text's markers are its lines'. */
function lineMarkers(line: string): FoundKey[] {
  const keys: FoundKey[] = [];
  let at = 0;
  for (;;) {
    const open = line.indexOf("{{", at);
    if (open < 0) return keys;
    const close = line.indexOf("}}", open + 2);
    if (close < 0) return keys;
    const inner = line.slice(open + 2, close);
    if (isValidBlockName(inner)) {
      const key = trimWhiteSpace(inner);
      keys.push({ key, normal: key.toLowerCase() });
      at = close + 2;
    } else {
      at = open + 2;
    }
  }
}

// The last text scanned, by line: the editors scan the text again after every key, which
// changes one line of it.
let scanned = { text: "", keys: [] as string[], lines: new Map<string, FoundKey[]>() };

/** The keys of a text's valid markers, each once, trimmed, in order of first appearance. */
export function findMarkers(text: string): string[] {
  if (text === scanned.text) return [...scanned.keys];
  const lines = new Map<string, FoundKey[]>();
  const seen = new Set<string>();
  const keys: string[] = [];
  for (const line of text.split("\n")) {
    let found = lines.get(line) ?? scanned.lines.get(line);
    if (!found) found = lineMarkers(line);
    lines.set(line, found);
    for (const { key, normal } of found) {
      if (seen.has(normal)) continue;
      seen.add(normal);
      keys.push(key);
    }
  }
  scanned = { text, keys, lines };
  return [...keys];
}

/** A marker as the highlighter and renaming see it. Unlike `findMarkers`, inside "{{{key}}}" it
 *  matches the two innermost pairs of braces. */
export const markerPattern = /\{\{([^{}\r\n]*)\}\}/g;

/** The text with every marker of the old key written as "{{" + the new key + "}}". */
export const renameMarkers = (text: string, oldKey: string, newKey: string): string =>
  text.replace(markerPattern, (marker, inner: string) => (sameKey(inner, oldKey) ? `{{${newKey}}}` : marker));
