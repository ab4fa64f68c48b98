import { describe, expect, it } from "vitest";
import { createRecordMemory } from "../native/answer_records";
import type { ChangeResult, LibrarySnapshot } from "./library_types";
import { changedLibrary, generatedLibrary, random, readInPieces } from "./test_library_generator";
import { settle, testPage } from "./test_page";

describe("the library the page shows", () => {
  it("is after any reload or change exactly what a whole parse of the answer gives", async () => {
    for (let seed = 1; seed <= 20; seed++) {
      const r = random(seed);
      const memory = createRecordMemory();
      let library = generatedLibrary(r);
      let answer = JSON.stringify(library);
      let onOutsideChange = () => {};
      const { page } = await testPage(
        {},
        {
          fetchSnapshot: async () => readInPieces<LibrarySnapshot>(r, memory, answer),
          sendChange: async () => readInPieces<ChangeResult>(r, memory, answer),
          listen: async <T,>(event: string, handler: (payload: T) => void) => {
            if (event === "library-changed") onOutsideChange = () => handler(null as T);
            return () => undefined;
          },
        },
      );
      expect(page.get().snapshot).toEqual(JSON.parse(answer));
      for (let round = 0; round < 10; round++) {
        library = changedLibrary(r, library);
        const outside = r.next() < 0.5;
        answer = JSON.stringify(outside ? library : { library, promptId: null });
        if (outside) onOutsideChange();
        else await page.applyChange({ type: "setTheme", theme: "dark" });
        await settle();
        expect(page.get().snapshot).toEqual(outside ? JSON.parse(answer) : JSON.parse(answer).library);
      }
    }
  });
});
