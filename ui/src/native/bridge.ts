/*
 * The page's side of the bridge to the native shell.
 *
 * Calls. Every call is one request on the bridge's own origin:
 *     fetch("ipc://localhost/<name, percent-encoded>", { method: "POST", body: JSON.stringify(args) })
 * answered with status 200 and the answer as JSON text ("null" for a command that answers
 * nothing), or with a failure status and the plain error text. The answer comes as bytes, which
 * the page reads piece by piece as it arrives (answer_bytes.js): a library snapshot is tens of
 * megabytes. `invoke` parses the answer (the library's answers record by record as they come, see
 * answer_records.ts), gives way to the page's frames and input every few milliseconds while it
 * does, and turns every failure into a rejection whose value is the plain error text (a string).
 * The program's own commands go by their bare names ("load_library", ...); the shell's operations
 * carry the prefix "shell:" ("shell:window.hide", ...), and the shell refuses any other "shell:"
 * name.
 *
 * Events. The shell delivers an event by evaluating
 *     window.__quillstacksEvent("<name>", <payload as a JSON value>)
 * on its main loop while it has a listener for that name on record; one sent while it has none
 * waits there, the last of each name, and comes when the page next listens for that name.
 * `listen` records the handler here first, so an event that arrives before the shell has
 * answered is not lost, then asks "shell:event.listen" {event} for the shell's numeric id;
 * the function it answers removes the handler at once and tells the shell with
 * "shell:event.unlisten" {event, id}.
 *
 * Sizes and positions are those of the shell: the read operations answer physical pixels, and so
 * does setPosition take them; setMinSize and setSize take logical pixels.
 *
 * Drag regions. An element that carries the attribute `dragRegionAttribute` starts moving the
 * window when the primary button is pressed on it ("shell:window.startDragging"); only the
 * element pressed counts, so controls inside a marked element stay clickable.
 */

import { decodeAll, readPieces } from "./answer_bytes";
import type { AnswerReader } from "./answer_records";

declare global {
  interface Window {
    __quillstacksEvent?: (name: string, payload: unknown) => void;
  }
}

export type UnlistenFn = () => void;

export interface PhysicalSize {
  width: number;
  height: number;
}

export interface PhysicalPosition {
  x: number;
  y: number;
}

export interface LogicalSize {
  width: number;
  height: number;
}

export interface Monitor {
  name: string | null;
  position: PhysicalPosition;
  size: PhysicalSize;
  workArea: { position: PhysicalPosition; size: PhysicalSize };
  scaleFactor: number;
}

export const dragRegionAttribute = "data-drag-region";

/** The plain text of a failure: a text as it is, an error's message, anything else as text. */
export function failureText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  return String(failure);
}

/** Where the shell takes the page's calls. */
const bridgeOrigin = "ipc://localhost";

/** An answer read whole: its bytes gathered, then decoded and parsed at once. */
function wholeAnswer<T>(): AnswerReader<T> {
  const pieces: Uint8Array[] = [];
  return {
    read: (piece) => pieces.push(piece),
    finish: () => JSON.parse(decodeAll(pieces)) as T,
  };
}

/** Calls a command of the program or an operation of the shell; answers its decoded answer, read
 *  by `answer` (by default whole, at its end). */
export async function invoke<T>(cmd: string, args: object = {}, answer: AnswerReader<T> = wholeAnswer()): Promise<T> {
  const refusal: Uint8Array[] = [];
  // The reader's first failure; the rest of the answer is still read, to its end.
  const reading = { failed: false, failure: undefined as unknown };
  let ok: boolean;
  try {
    const response = await fetch(`${bridgeOrigin}/${encodeURIComponent(cmd)}`, {
      method: "POST",
      body: JSON.stringify(args),
    });
    ok = response.ok;
    await readPieces(response, (piece) => {
      if (!ok) refusal.push(piece);
      else if (!reading.failed) {
        try {
          answer.read(piece);
        } catch (failure) {
          Object.assign(reading, { failed: true, failure });
        }
      }
    });
  } catch (failure) {
    throw `The native bridge could not be reached: ${failureText(failure)}`;
  }
  if (!ok) throw decodeAll(refusal);
  try {
    if (reading.failed) throw reading.failure;
    return answer.finish();
  } catch (failure) {
    throw `The answer to ${cmd} was not valid JSON: ${failureText(failure)}`;
  }
}

const handlers = new Map<string, Set<(payload: unknown) => void>>();

function deliver(name: string, payload: unknown): void {
  for (const handler of [...(handlers.get(name) ?? [])]) {
    try {
      handler(payload);
    } catch (failure) {
      // One faulty handler must not keep the event from the others.
      console.error(failure);
    }
  }
}

/** Subscribes to a named event of the native side; answers the function that ends it. */
export async function listen<T>(event: string, handler: (payload: T) => void): Promise<UnlistenFn> {
  window.__quillstacksEvent ??= deliver;
  // A wrapper of its own, so the same function subscribed twice is two subscriptions.
  const entry = (payload: unknown) => handler(payload as T);
  let set = handlers.get(event);
  if (!set) handlers.set(event, (set = new Set()));
  set.add(entry);
  const forget = () => {
    set.delete(entry);
    if (set.size === 0 && handlers.get(event) === set) handlers.delete(event);
  };
  let id: number;
  try {
    id = await invoke<number>("shell:event.listen", { event });
  } catch (failure) {
    forget();
    throw failure;
  }
  let listening = true;
  return () => {
    if (!listening) return;
    listening = false;
    forget();
    // The handler is gone already; a shell that fails to drop its record only sends events
    // that nobody receives, so the failure is of no consequence.
    invoke("shell:event.unlisten", { event, id }).catch(() => undefined);
  };
}

export function writeClipboardText(text: string): Promise<void> {
  return invoke("shell:clipboard.writeText", { text });
}

export function setZoom(value: number): Promise<void> {
  return invoke("shell:webview.setZoom", { value });
}

/** The panel window's own operations. */
export const appWindow = {
  hide: (): Promise<void> => invoke("shell:window.hide"),
  innerSize: (): Promise<PhysicalSize> => invoke("shell:window.innerSize"),
  outerSize: (): Promise<PhysicalSize> => invoke("shell:window.outerSize"),
  outerPosition: (): Promise<PhysicalPosition> => invoke("shell:window.outerPosition"),
  scaleFactor: (): Promise<number> => invoke("shell:window.scaleFactor"),
  currentMonitor: (): Promise<Monitor | null> => invoke("shell:window.currentMonitor"),
  setMinSize: (size: LogicalSize): Promise<void> => invoke("shell:window.setMinSize", size),
  setSize: (size: LogicalSize): Promise<void> => invoke("shell:window.setSize", size),
  setPosition: (position: PhysicalPosition): Promise<void> =>
    invoke("shell:window.setPosition", position),
  startDragging: (): Promise<void> => invoke("shell:window.startDragging"),
};

/** Makes marked elements of the document move the window; answers the function that stops it. */
export function enableDragRegions(
  target: Pick<Document, "addEventListener" | "removeEventListener">,
): () => void {
  const onMouseDown = (event: MouseEvent) => {
    const element = event.target as Partial<Element> | null;
    if (event.button !== 0 || !element?.hasAttribute?.(dragRegionAttribute)) return;
    event.preventDefault();
    appWindow.startDragging().catch((failure) => console.error(failureText(failure)));
  };
  target.addEventListener("mousedown", onMouseDown);
  return () => target.removeEventListener("mousedown", onMouseDown);
}
