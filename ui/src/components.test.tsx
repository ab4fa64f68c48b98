import { renderToStaticMarkup } from "react-dom/server";
import { describe, expect, it } from "vitest";
import { App } from "./App";
import { EmptyState } from "./EmptyState";
import { ErrorBar } from "./ErrorBar";
import { FeedbackToast } from "./FeedbackToast";

const noop = () => undefined;
const textOf = (html: string) => html.replace(/<[^>]*>/g, "|").split("|").filter(Boolean);

describe("page shell markup", () => {
  it("renders the root with its view and theme classes and the start-up screen", () => {
    const html = renderToStaticMarkup(<App />);
    expect(html).toMatch(/^<div class="app mode-use theme-light"><section class="empty-state">/);
  });

  it("shows the start-up screen while opening, without the retry button", () => {
    const html = renderToStaticMarkup(<EmptyState busy onRetry={noop} />);
    expect(textOf(html)).toEqual(["Opening your library", "Existing data is never replaced when opening fails."]);
  });

  it("offers the retry when opening failed", () => {
    const html = renderToStaticMarkup(<EmptyState busy={false} onRetry={noop} />);
    expect(textOf(html)).toEqual([
      "Could not open your library",
      "Existing data is never replaced when opening fails.",
      "Retry opening library",
    ]);
    expect(html).toContain('<div class="empty-actions"><button type="button" class="text-button">');
  });

  it("shows the error text as an alert with its dismiss button, and nothing without one", () => {
    const html = renderToStaticMarkup(<ErrorBar error="Changes were not saved: Enter a name." onDismiss={noop} />);
    expect(html).toMatch(/^<div class="error-message" role="alert"><span>Changes were not saved: Enter a name.<\/span>/);
    expect(html).toContain('class="icon-button" aria-label="Dismiss error" title="Dismiss error"');
    expect(renderToStaticMarkup(<ErrorBar error="" onDismiss={noop} />)).toBe("");
  });

  it("shows the toast as a status with a hidden check mark", () => {
    const html = renderToStaticMarkup(<FeedbackToast message="Copied to clipboard" />);
    expect(html).toMatch(/^<div class="feedback-toast" role="status"><span class="feedback-toast-icon" aria-hidden="true"><svg/);
    expect(textOf(html)).toEqual(["Copied to clipboard"]);
  });
});
