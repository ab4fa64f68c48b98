// Counts in the page's texts take the singular word for exactly 1, the plural for every other
// number, zero included.
export const plural = (count: number, word: string): string => (count === 1 ? word : `${word}s`);

export const countOf = (count: number, word: string): string => `${count} ${plural(count, word)}`;

// Unicode's 25 White_Space characters, the ones the library trims names and block keys of
// (JavaScript's trim() also takes U+FEFF and leaves U+0085).
const whiteSpace = "\\u0009-\\u000d\\u0020\\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f\\u3000";
const edges = new RegExp(`^[${whiteSpace}]+|[${whiteSpace}]+$`, "g");

export const trimWhiteSpace = (text: string): string => text.replace(edges, "");

export const isBlank = (text: string): boolean => trimWhiteSpace(text) === "";

// Only Lithuanian, Turkish and Azeri lower-case differently from the plain mapping (Unicode's
// SpecialCasing); elsewhere the plain mapping gives the same text several times faster.
const defaultLanguage = new Intl.Locale(new Intl.Collator().resolvedOptions().locale).language;

/** Lower-cases with the rules of the page's locale, as searches and tag names compare. */
export const localeLowerCase: (text: string) => string = ["lt", "tr", "az"].includes(defaultLanguage)
  ? (text) => text.toLocaleLowerCase()
  : (text) => text.toLowerCase();
