import { memo, useCallback, useRef, type Ref } from "react";
import { isValidBlockName, markerPattern } from "../blocks/block_rules";
import { markTyping, useTypingMark } from "./typing_mark";

export interface TextPiece {
  text: string;
  marker: boolean;
}

/** The text cut into plain runs and the markers that name a valid block. */
export function markedPieces(text: string): TextPiece[] {
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const match of text.matchAll(markerPattern)) {
    if (!isValidBlockName(match[1])) continue;
    if (match.index > at) pieces.push({ text: text.slice(at, match.index), marker: false });
    pieces.push({ text: match[0], marker: true });
    at = match.index + match[0].length;
  }
  if (at < text.length) pieces.push({ text: text.slice(at), marker: false });
  return pieces;
}

export interface BackdropLine {
  /** Stays with the same text while lines before it come and go. */
  key: string;
  /** The line with its line break, the last line without one. */
  text: string;
}

/** The text cut into its lines, each keyed by its text and how often that text came before. */
export function backdropLines(text: string): BackdropLine[] {
  const seen = new Map<string, number>();
  const lines = text.split("\n");
  return lines.map((line, index) => {
    const count = seen.get(line) ?? 0;
    seen.set(line, count + 1);
    return { key: `${count}:${line}`, text: index < lines.length - 1 ? `${line}\n` : line };
  });
}

/** Lines of the backdrop per box of its own: a key typed lays out its chunk's boxes, not one box
 *  per line of the whole text. */
const chunkLines = 64;

/** The text cut into runs of `chunkLines` lines, each with its line breaks. */
export function backdropChunks(text: string): string[] {
  const chunks: string[] = [];
  let start = 0;
  let at = 0;
  for (let lines = 1; ; lines++) {
    const end = text.indexOf("\n", at);
    if (end < 0) break;
    at = end + 1;
    if (lines % chunkLines === 0) {
      chunks.push(text.slice(start, at));
      start = at;
    }
  }
  chunks.push(text.slice(start));
  return chunks;
}

/** One line of the backdrop in a box of its own, so that a key typed lays out its line alone. */
const MarkedLine = memo(function MarkedLine({ text }: { text: string }) {
  return (
    <div>
      {markedPieces(text).map((piece, index) => (piece.marker ? <mark key={index}>{piece.text}</mark> : piece.text))}
    </div>
  );
});

/** A run of lines, drawn again only when one of its lines changed. */
const MarkedChunk = memo(function MarkedChunk({ text }: { text: string }) {
  return (
    <div>
      {backdropLines(text).map((line) =>
        // A chunk that ends in a line break has an empty last line of nothing to draw.
        line.text === "" ? null : <MarkedLine key={line.key} text={line.text} />,
      )}
    </div>
  );
});

export interface TemplateInputProps {
  ref?: Ref<HTMLTextAreaElement>;
  value: string;
  autoFocus: boolean;
  onChange: (text: string) => void;
}

/** The prompt's text area over a backdrop that repeats its text with the markers tinted. */
export function TemplateInput({ ref, value, autoFocus, onChange }: TemplateInputProps) {
  const backdrop = useRef<HTMLDivElement>(null);
  const area = useRef<HTMLTextAreaElement | null>(null);
  const setArea = useCallback(
    (element: HTMLTextAreaElement | null) => {
      area.current = element;
      if (typeof ref === "function") ref(element);
      else if (ref) ref.current = element;
    },
    [ref],
  );
  useTypingMark(area);
  return (
    <div className="template-input">
      <div ref={backdrop} className="template-backdrop" aria-hidden="true">
        {backdropChunks(value + "\u200b").map((chunk, index) => (
          <MarkedChunk key={index} text={chunk} />
        ))}
      </div>
      <textarea
        ref={setArea}
        aria-label="Prompt text"
        required
        spellCheck={false}
        placeholder="Write the prompt exactly as it should be pasted. Put {{name}} where something should change."
        autoFocus={autoFocus}
        value={value}
        onChange={(event) => {
          markTyping();
          onChange(event.target.value);
        }}
        // Also when a line typed at the end scrolls it: its scroll event comes before that frame is
        // painted, and reading its offset at each render instead would lay out the page anew.
        onScroll={(event) => {
          if (backdrop.current) backdrop.current.scrollTop = event.currentTarget.scrollTop;
        }}
      />
    </div>
  );
}
