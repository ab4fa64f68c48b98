/** The prompt editor of the Manage view's detail pane, shown while a draft is open. */
export function PromptEditor() {
  return <form className="editor" onSubmit={(event) => event.preventDefault()} />;
}
