import { afterEach, describe, expect, it, vi } from "vitest";
import type { Change, ChangeResult, LibrarySnapshot } from "../state/library_types";
import { nativeCalls } from "./native_commands";

afterEach(() => vi.unstubAllGlobals());

// The shell answering each command with the next of these texts.
function answering(...answers: string[]) {
  vi.stubGlobal("fetch", async () => new Response(answers.shift()));
}

describe("the library's answers", () => {
  it("keep the records of the last library over a save that met a conflict", async () => {
    const library = '{"banks":[{"id":1,"name":"Work"}],"prompts":[{"id":5,"text":"a"}]}';
    const conflict = '{"library":null,"promptId":null,"conflict":{"fields":["text"],"blocks":[{"id":9}]}}';
    answering(library, conflict, library, `{"library":${library},"promptId":5}`);
    const first = await nativeCalls.fetchSnapshot();
    const change = { type: "setTheme", theme: "dark" } as Change;
    expect(await nativeCalls.sendChange(change)).toEqual(JSON.parse(conflict));
    const again = await nativeCalls.fetchSnapshot();
    expect(again.prompts[0]).toBe(first.prompts[0]);
    const saved = (await nativeCalls.sendChange(change)) as ChangeResult & { library: LibrarySnapshot };
    expect(saved.library.banks[0]).toBe(first.banks[0]);
  });
});
