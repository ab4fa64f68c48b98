import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { Toast } from "./page_state";
import { createToaster, nextToast } from "./toast";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

function setUp() {
  let toast: Toast | null = null;
  const toaster = createToaster((change) => (toast = change(toast)));
  return { toaster, current: () => toast };
}

it("numbers a toast one past the one shown, or 1", () => {
  expect(nextToast(null, "Copied to clipboard")).toEqual({ id: 1, message: "Copied to clipboard" });
  expect(nextToast({ id: 4, message: "Prompt saved" }, "Block saved")).toEqual({ id: 5, message: "Block saved" });
});

it("shows a toast for 2,200 ms", () => {
  const { toaster, current } = setUp();
  toaster.show("Prompt saved");
  expect(current()).toEqual({ id: 1, message: "Prompt saved" });
  vi.advanceTimersByTime(2199);
  expect(current()).not.toBeNull();
  vi.advanceTimersByTime(1);
  expect(current()).toBeNull();
  toaster.show("Block saved");
  expect(current()).toEqual({ id: 1, message: "Block saved" });
});

it("gives a second toast within the time a new id and the full time again", () => {
  const { toaster, current } = setUp();
  toaster.show("Copied to clipboard");
  vi.advanceTimersByTime(2000);
  toaster.show("Prompt saved");
  expect(current()).toEqual({ id: 2, message: "Prompt saved" });
  vi.advanceTimersByTime(2199);
  expect(current()).toEqual({ id: 2, message: "Prompt saved" });
  vi.advanceTimersByTime(1);
  expect(current()).toBeNull();
});

it("cancels the pending timer when disposed", () => {
  const { toaster } = setUp();
  toaster.show("Copied to clipboard");
  toaster.dispose();
  expect(vi.getTimerCount()).toBe(0);
});
