import { afterEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../native/bridge", async (original) => ({ ...(await original<typeof import("../native/bridge")>()), invoke }));
const { traceUpdate } = await import("./update_trace");

describe("traceUpdate", () => {
  afterEach(() => {
    vi.restoreAllMocks();
    invoke.mockReset();
  });

  it("writes the event with its detail, or null without one", async () => {
    invoke.mockResolvedValue(null);
    await traceUpdate("check.started", "timeoutMs=15000");
    await traceUpdate("check.current");
    expect(invoke.mock.calls).toEqual([
      ["updater_trace", { event: "check.started", detail: "timeoutMs=15000" }],
      ["updater_trace", { event: "check.current", detail: null }],
    ]);
  });

  it("never fails: a failure goes to the console", async () => {
    const console_error = vi.spyOn(console, "error").mockImplementation(() => undefined);
    invoke.mockRejectedValue("Permission denied (os error 13)");
    await expect(traceUpdate("update.failed", "phase=downloading error=x")).resolves.toBeUndefined();
    expect(console_error).toHaveBeenCalledExactlyOnceWith(
      "Could not write updater diagnostics:",
      "Permission denied (os error 13)",
    );
  });
});
