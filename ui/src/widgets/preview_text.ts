// How much of a text the hover preview is given. It shows nine lines of 280 px; a text of many
// megabytes laid out whole behind them held the page for over a minute.
export const previewCharacters = 4096;

/** The text's start, as much as the preview's lines can show, never half a character. */
export function previewText(text: string): string {
  if (text.length <= previewCharacters) return text;
  const high = text.charCodeAt(previewCharacters - 1);
  return text.slice(0, high >= 0xd800 && high < 0xdc00 ? previewCharacters - 1 : previewCharacters);
}
