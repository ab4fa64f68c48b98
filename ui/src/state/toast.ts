// The one confirmation toast: a new one replaces the old and lives its full time again.
import type { Toast } from "./page_state";

export const toastLifetimeMs = 2200;

export const nextToast = (current: Toast | null, message: string): Toast => ({
  id: (current?.id ?? 0) + 1,
  message,
});

export interface Toaster {
  show(message: string): void;
  dispose(): void;
}

export function createToaster(update: (change: (toast: Toast | null) => Toast | null) => void): Toaster {
  let timer: ReturnType<typeof setTimeout> | undefined;
  return {
    show(message) {
      clearTimeout(timer);
      update((toast) => nextToast(toast, message));
      timer = setTimeout(() => {
        timer = undefined;
        update(() => null);
      }, toastLifetimeMs);
    },
    dispose() {
      clearTimeout(timer);
    },
  };
}
