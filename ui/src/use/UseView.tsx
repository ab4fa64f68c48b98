/** The Use view: find a prompt, make its choices, copy it. */
export function UseView() {
  return <main className="workspace mode-use" />;
}
