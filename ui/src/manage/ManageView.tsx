/** The Manage view: the sidebar with its two tabs and the detail pane. */
export function ManageView() {
  return <main className="workspace mode-manage" />;
}
