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

/** The keys of a text's valid markers, each once, trimmed, in order of first appearance. This
 *  is the library's own scan: no escapes, no nesting. */
export function findMarkers(text: string): string[] {
  const keys: string[] = [];
  let at = 0;
  for (;;) {
    const open = text.indexOf("{{", at);
    if (open < 0) return keys;
    const close = text.indexOf("}}", open + 2);
    if (close < 0) return keys;
    const inner = text.slice(open + 2, close);
    if (isValidBlockName(inner)) {
      const key = trimWhiteSpace(inner);
      if (!keys.some((known) => sameKey(known, key))) keys.push(key);
      at = close + 2;
    } else {
      at = open + 2;
    }
  }
}

/** A marker as the highlighter and renaming see it. Unlike `findMarkers`, inside "{{{key}}}" it
 *  matches the two innermost pairs of braces. */
export const markerPattern = /\{\{([^{}\r\n]*)\}\}/g;

/** The text with every marker of the old key written as "{{" + the new key + "}}". */
export const renameMarkers = (text: string, oldKey: string, newKey: string): string =>
  text.replace(markerPattern, (marker, inner: string) => (sameKey(inner, oldKey) ? `{{${newKey}}}` : marker));
