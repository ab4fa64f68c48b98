// A text held as the parts it arrived in, never joined, and read against the parts of another
// text as they arrive, whatever the parts' lengths on either side.

export interface PartedText {
  parts: string[];
  length: number;
}

/** How far a text has been followed, and whether what came so far was the same. */
export interface Following {
  text: PartedText;
  index: number; // the part of `text` that the next characters are held against
  inner: number; // and where in it
  length: number; // the characters followed
}

export const following = (text: PartedText): Following => ({ text, index: 0, inner: 0, length: 0 });

/** Whether `part` is the followed text's next characters; moves past them. */
export function follows(at: Following, part: string): boolean {
  const { parts } = at.text;
  for (let done = 0; done < part.length; ) {
    const known = parts[at.index];
    if (known === undefined) return false;
    const length = Math.min(known.length - at.inner, part.length - done);
    const same =
      length === part.length ? known.startsWith(part, at.inner) : known.startsWith(part.slice(done, done + length), at.inner);
    if (!same) return false;
    done += length;
    at.length += length;
    at.inner += length;
    if (at.inner === known.length) {
      at.index += 1;
      at.inner = 0;
    }
  }
  return true;
}

/** Whether the whole text has been followed. */
export const followedToEnd = (at: Following): boolean => at.length === at.text.length;
