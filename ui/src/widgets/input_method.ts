// Keys that belong to an input method. WebKit sends the key that commits a composition after the
// composition has ended, so it is not marked composing; only its key code 229 tells it apart.
export const forInputMethod = (event: Pick<KeyboardEvent, "isComposing" | "keyCode">): boolean =>
  event.isComposing || event.keyCode === 229;
