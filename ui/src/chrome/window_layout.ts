// Sizing, placing and zooming the panel window for its view and interface scale. Each view keeps
// the size the user last gave it (measured at 100 %); the window grows and shrinks with the scale
// and stays inside the monitor's work area, a cap that is never taken for the user's own size.
import type { Monitor, PhysicalPosition, PhysicalSize } from "../native/bridge";
import { failureText } from "../native/bridge";
import type { ViewMode } from "../state/library_types";

export interface Size {
  width: number;
  height: number;
}

export type RememberedSizes = Record<ViewMode, Size>;

export const startSizes: RememberedSizes = { use: { width: 420, height: 800 }, manage: { width: 1360, height: 900 } };

const minimumSizes: RememberedSizes = { use: { width: 320, height: 460 }, manage: { width: 860, height: 560 } };

/** Halves round up. */
export const roundHalfUp = (value: number): number => Math.floor(value + 0.5);

/** The inner size (physical pixels, scale factor s) as a logical size at 100 %. */
export function sizeAtFullScale(inner: PhysicalSize, s: number, appliedScale: number): Size {
  return {
    width: roundHalfUp(((inner.width / s) * 100) / appliedScale),
    height: roundHalfUp(((inner.height / s) * 100) / appliedScale),
  };
}

/** Whether the inner size (physical, scale factor s) is still the logical size a layout gave. */
const sameSize = (inner: PhysicalSize, s: number, given: Size): boolean =>
  roundHalfUp(inner.width / s) === given.width && roundHalfUp(inner.height / s) === given.height;

/** The remembered size at the scale, capped at the work area (logical) when one is given. */
export function scaledSize(stored: Size, scale: number, cap?: { area: PhysicalSize; s: number }): Size {
  const size = { width: roundHalfUp((stored.width * scale) / 100), height: roundHalfUp((stored.height * scale) / 100) };
  if (!cap) return size;
  return {
    width: Math.min(size.width, Math.floor(cap.area.width / cap.s)),
    height: Math.min(size.height, Math.floor(cap.area.height / cap.s)),
  };
}

export const minimumSize = (view: ViewMode, scale: number): Size => ({
  width: (minimumSizes[view].width * scale) / 100,
  height: (minimumSizes[view].height * scale) / 100,
});

/** Where the window goes (physical): for a new view its right edge and top stay put, for a new
 *  scale its left edge and top; either way it stays inside the work area when there is one. */
export function windowPosition(
  old: { position: PhysicalPosition; size: PhysicalSize },
  newSize: PhysicalSize,
  keep: "right" | "left",
  area: Monitor["workArea"] | undefined,
): PhysicalPosition {
  let x = keep === "right" ? old.position.x + old.size.width - newSize.width : old.position.x;
  let y = old.position.y;
  if (area) {
    x = Math.max(area.position.x, Math.min(x, area.position.x + area.size.width - newSize.width));
    y = Math.max(area.position.y, Math.min(y, area.position.y + area.size.height - newSize.height));
  }
  return { x: roundHalfUp(x), y: roundHalfUp(y) };
}

export interface WindowOps {
  innerSize(): Promise<PhysicalSize>;
  outerSize(): Promise<PhysicalSize>;
  outerPosition(): Promise<PhysicalPosition>;
  scaleFactor(): Promise<number>;
  currentMonitor(): Promise<Monitor | null>;
  setMinSize(size: Size): Promise<void>;
  setSize(size: Size): Promise<void>;
  setPosition(position: PhysicalPosition): Promise<void>;
  setZoom(value: number): Promise<void>;
}

export interface LayoutHost {
  /** What the window should show now: none while there is no library. */
  wanted(): { view: ViewMode; scale: number } | null;
  setLayoutBusy(busy: boolean): void;
  setError(text: string): void;
}

/** A layout that keeps failing is tried again this often, then waits for the next view or scale. */
export const layoutRetries = 3;

export interface WindowLayout {
  /** Lays the window out when the view or scale differs from the last layout, else sets the zoom. */
  apply(): Promise<void>;
}

export function createWindowLayout(host: LayoutHost, ops: WindowOps): WindowLayout {
  let appliedScale = 100;
  let appliedView: ViewMode = "use";
  const remembered: RememberedSizes = { use: { ...startSizes.use }, manage: { ...startSizes.manage } };
  // The size the last layout gave the window: while the window keeps it, nobody resized it by hand.
  let laidOut: Size | null = null;
  let running = false;
  let failed: { view: ViewMode; scale: number; count: number } | null = null;

  const layOut = async (view: ViewMode, scale: number) => {
    const viewChanged = view !== appliedView;
    const [inner, s] = await Promise.all([ops.innerSize(), ops.scaleFactor()]);
    const [position, outer, monitor] = await Promise.all([ops.outerPosition(), ops.outerSize(), ops.currentMonitor()]);
    if (!laidOut || !sameSize(inner, s, laidOut)) remembered[appliedView] = sizeAtFullScale(inner, s, appliedScale);
    const area = monitor?.workArea;
    const size = scaledSize(remembered[view], scale, area && { area: area.size, s });
    await ops.setMinSize(minimumSize(view, scale));
    await ops.setSize(size);
    laidOut = size;
    const newOuter = await ops.outerSize();
    const target = windowPosition({ position, size: outer }, newOuter, viewChanged ? "right" : "left", area);
    if (viewChanged || target.x !== position.x || target.y !== position.y) await ops.setPosition(target);
    await ops.setZoom(scale / 100);
    appliedScale = scale;
    appliedView = view;
  };

  return {
    async apply() {
      const wanted = host.wanted();
      if (!wanted || running) return;
      const { view, scale } = wanted;
      if (scale === appliedScale && view === appliedView) {
        failed = null;
        try {
          await ops.setZoom(scale / 100);
        } catch (failure) {
          host.setError(`The interface size could not be applied: ${failureText(failure)}`);
        }
        return;
      }
      if (failed && failed.view === view && failed.scale === scale && failed.count > layoutRetries) return;
      running = true;
      host.setLayoutBusy(true);
      try {
        await layOut(view, scale);
        failed = null;
      } catch (failure) {
        const count = failed && failed.view === view && failed.scale === scale ? failed.count + 1 : 1;
        failed = { view, scale, count };
        host.setError(`The interface layout could not be applied: ${failureText(failure)}`);
      } finally {
        running = false;
        host.setLayoutBusy(false);
      }
    },
  };
}
