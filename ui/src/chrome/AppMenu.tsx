import { failureText } from "../native/bridge";
import {
  confirmBankDeletion,
  openNameDialog,
  openPromptTypesDialog,
  openTagsDialog,
  openUpdatesDialog,
} from "../dialogs/dialog_actions";
import type { Page } from "../state/page";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { hideLabel, menuLocked, scaleOf, selectedBank } from "../state/page_state";
import { countOf } from "../text";
import { useUpdateOffer } from "../update/updates_context";
import { EllipsisText } from "../widgets/EllipsisText";
import { menuId } from "./TitleBar";

const scales = [80, 90, 100, 110, 120] as const;

async function installAgentSkill(page: Page): Promise<void> {
  page.setError("");
  try {
    const written = await page.calls.installAgentSkill();
    page.showToast(`Agent skill installed in ${countOf(written.length, "folder")}`);
  } catch (failure) {
    page.setError(failureText(failure));
  }
}

export function AppMenu() {
  const page = usePage();
  const offer = useUpdateOffer();
  const state = usePageSlice((s) => ({
    library: s.snapshot !== null,
    busy: s.busy,
    layoutBusy: s.layoutBusy,
    macOS: s.macOS,
    locked: menuLocked(s),
    bank: selectedBank(s),
    scale: scaleOf(s),
    hideLabel: hideLabel(s),
  }));
  const { locked, bank, scale } = state;
  // A click on an entry closes the menu once its action has started.
  const entry = (label: string, disabled: boolean, action: () => void) => (
    <button
      type="button"
      disabled={disabled}
      onClick={() => {
        action();
        page.elements.menu?.hidePopover?.();
      }}
    >
      <EllipsisText text={label} />
    </button>
  );

  return (
    <nav
      id={menuId}
      ref={(element) => page.setElement("menu", element)}
      popover="auto"
      className="app-menu"
      aria-label="Application menu"
    >
      {state.library && (
        <>
          <h2>Banks</h2>
          {entry("New bank…", locked, () => openNameDialog(page, "bank"))}
          {bank && entry("Rename bank…", locked, () => openNameDialog(page, "bank", bank))}
          {bank && entry("Delete bank…", locked, () => confirmBankDeletion(page, bank))}
          <hr />
          <h2>Tags</h2>
          {entry("Manage tags…", locked, () => openTagsDialog(page))}
          <hr />
          <h2>Prompt types</h2>
          {entry("Manage prompt types…", locked, () => openPromptTypesDialog(page))}
          <hr />
          <h2>Agents</h2>
          {entry("Install agent skill", locked, () => void installAgentSkill(page))}
          <p className="menu-hint">Lets local coding agents manage this library.</p>
          <hr />
          {state.macOS !== undefined && (
            <>
              <p className="menu-hint">{state.macOS ? "Show or hide: ⌘⇧Space" : "Show or hide: tap Ctrl twice"}</p>
              <hr />
            </>
          )}
          <h2>Interface size</h2>
          <div className="menu-scale" role="group" aria-label="Interface size">
            {scales.map((value) => (
              <button
                key={value}
                type="button"
                aria-pressed={value === scale}
                disabled={state.busy || state.layoutBusy}
                onClick={() => {
                  void page.applyChange({ type: "setInterfaceScale", scale: value });
                  page.elements.menu?.hidePopover?.();
                }}
              >
                {value}%
              </button>
            ))}
          </div>
        </>
      )}
      {offer && (
        <>
          <hr />
          {entry(`Update available · v${offer.version}`, state.busy || offer.installing, () => openUpdatesDialog(page))}
        </>
      )}
      {(state.library || offer) && <hr />}
      {entry(state.hideLabel, false, () =>
        page.calls.hideWindow().catch((failure) => page.setError(failureText(failure))),
      )}
      {entry("Quit", state.busy, () => page.requestQuit())}
    </nav>
  );
}
