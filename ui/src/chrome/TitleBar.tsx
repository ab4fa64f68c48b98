import { Ellipsis, Minus, Moon, Sun } from "lucide-react";
import { dragRegionAttribute, failureText } from "../native/bridge";
import type { ViewMode } from "../state/library_types";
import { usePage } from "../state/page_context";
import { usePageSlice } from "../state/page_slice";
import { anyDialogOpen, hideLabel, themeOf, viewOf } from "../state/page_state";
import { useUpdateOffer } from "../update/updates_context";
import { IconButton } from "../widgets/IconButton";
import logo from "./logo.svg";
import { useDragRegionReport } from "./use_drag_region_report";

const views: readonly { view: ViewMode; label: string; title: string }[] = [
  { view: "use", label: "Use", title: "Use: find prompts and copy them with one click" },
  { view: "manage", label: "Manage", title: "Manage: create, edit and organise prompts" },
];

export const menuId = "app-menu";

export function TitleBar() {
  const page = usePage();
  const offer = useUpdateOffer();
  const ref = useDragRegionReport();
  const state = usePageSlice((s) => ({
    macOS: s.macOS,
    testLibrary: s.testLibrary,
    appVersion: s.appVersion,
    library: s.snapshot !== null,
    busy: s.busy,
    view: viewOf(s),
    theme: themeOf(s),
    switchLocked: s.busy || s.layoutBusy || anyDialogOpen(s),
    hideLabel: hideLabel(s),
  }));
  const { view, theme } = state;
  // Only where the shell moves the window itself; before runtime_info answers nothing does.
  const drag = state.macOS === false ? { [dragRegionAttribute]: "" } : {};

  const hide = () => page.calls.hideWindow().catch((failure) => page.setError(failureText(failure)));
  const testing = state.testLibrary === true;
  const version = `v${state.appVersion}`;

  return (
    <header ref={ref} className="titlebar" {...drag}>
      <span className="wordmark" title={`quillstacks${testing ? " Testing" : ""} ${version}`} {...drag}>
        <img className="brand-logo" src={logo} width={20} height={20} alt="" draggable={false} {...drag} />
        <span className="wordmark-text" {...drag}>
          <span className="wordmark-name" {...drag}>
            quillstacks
          </span>
          {testing && (
            <span className="testing-tag" {...drag}>
              Testing
            </span>
          )}
          <span className="app-version" {...drag}>
            {version}
          </span>
        </span>
      </span>
      <span className="titlebar-spacer" {...drag} />
      {state.library && (
        <nav className="view-switch" aria-label="View">
          {views.map((entry) => (
            <button
              key={entry.view}
              type="button"
              title={entry.title}
              aria-current={entry.view === view ? "page" : undefined}
              disabled={state.switchLocked}
              onClick={() => {
                if (entry.view !== view) void page.applyChange({ type: "setViewMode", viewMode: entry.view });
              }}
            >
              {entry.label}
            </button>
          ))}
        </nav>
      )}
      {state.library && (
        <IconButton
          label={theme === "dark" ? "Use light theme" : "Use dark theme"}
          disabled={state.busy}
          onClick={() => void page.applyChange({ type: "setTheme", theme: theme === "dark" ? "light" : "dark" })}
        >
          {theme === "dark" ? <Sun size={16} aria-hidden="true" /> : <Moon size={16} aria-hidden="true" />}
        </IconButton>
      )}
      <IconButton
        label={offer ? "Application menu — update available" : "Application menu"}
        className="update-menu-trigger"
        popoverTarget={menuId}
      >
        <Ellipsis size={16} aria-hidden="true" />
        {offer && <span className="update-dot" aria-hidden="true" />}
      </IconButton>
      <IconButton label={state.hideLabel} onClick={hide}>
        <Minus size={16} aria-hidden="true" />
      </IconButton>
    </header>
  );
}
