// The library's records as the native side sends them, and the changes the page sends back.

export type Id = number;

export type Theme = "light" | "dark";
export type ViewMode = "use" | "manage";
export type InterfaceScale = 80 | 90 | 100 | 110 | 120;
export type GroupBy = null | "type";
export type OrderBy = "date" | "recent" | "usage" | "name";
export type BlockMode = "one" | "many" | "fixed";

export interface Preferences {
  bankId: Id | null;
  promptTypeIds: Id[];
  theme: Theme;
  interfaceScale: InterfaceScale;
  viewMode: ViewMode;
  groupBy: GroupBy;
  orderBy: OrderBy;
  showVariations: boolean;
  collapsedGroups: string[];
  expandedPromptIds: Id[];
}

export interface Bank {
  id: Id;
  name: string;
  promptCount: number;
}

export type Tag = Bank;

export interface PromptType {
  id: Id;
  name: string;
  icon: string;
}

export interface BlockOption {
  id?: Id | null;
  name: string;
  text: string;
  flagged: boolean;
}

export interface Block {
  id?: Id | null;
  key: string;
  mode: BlockMode;
  shared: boolean;
  options: BlockOption[];
}

export interface BlockUsage {
  promptId: Id;
  label: string;
}

export interface SharedBlock extends Block {
  id: Id;
  shared: true;
  usedBy: BlockUsage[];
}

export interface Prompt {
  id: Id;
  bankId: Id;
  name: string;
  text: string;
  blocks: Block[];
  usedBlockIds: Id[];
  chosenOptionIds: Id[];
  composed: string;
  tagIds: Id[];
  promptTypeId: Id | null;
  flagged: boolean;
  copyCount: number;
  createdAt: string;
  updatedAt: string;
}

export interface LibrarySnapshot {
  promptTypes: PromptType[];
  banks: Bank[];
  tags: Tag[];
  prompts: Prompt[];
  sharedBlocks: SharedBlock[];
  preferences: Preferences;
}

/** What the prompt editor shows of a stored prompt: the fields it edits. */
export interface PromptVersion {
  bankId: Id;
  promptTypeId: Id | null;
  flagged: boolean;
  name: string;
  text: string;
  blocks: Block[];
  tagNames: string[];
}

/** What the prompt editor opened, with which the library merges its save: the prompt (none for
 *  a new one) with its creation time, and the shared blocks the draft edits, as it took them. */
export interface OpenedPrompt {
  prompt: PromptVersion | null;
  createdAt: string | null;
  sharedBlocks: Block[];
  /** The ids of the prompt's tags, one for each of its tag names: a tag renamed since is the same. */
  tagIds: Id[];
}

/** A field of an editor's save: the prompt's, an own block's by its key, a shared block's by id. */
export interface ConflictField {
  field: "name" | "text" | "bankId" | "promptTypeId" | "flagged" | "block" | "key" | "mode" | "options";
  blockKey: string | null;
  blockId: Id | null;
}

/** An editor's save that stored nothing: the fields that it and another program both changed,
 *  and what the library holds now of what the editor opened. */
export interface SaveConflict {
  fields: ConflictField[];
  prompt: PromptVersion | null;
  sharedBlocks: Block[];
}

/** A change's answer: the library once it was stored, or an editor's save that stored nothing
 *  because it met a conflict (the library is then as it was, and the answer does not repeat it). */
export type ChangeResult = StoredChange | UnstoredSave;

export interface StoredChange {
  library: LibrarySnapshot;
  promptId: Id | null;
  conflict: null;
}

export interface UnstoredSave {
  library: null;
  promptId: null;
  conflict: SaveConflict;
}

export type Change =
  | { type: "createBank"; name: string }
  | { type: "renameBank"; id: Id; name: string; shownName?: string }
  | ({ type: "deleteBank"; id: Id; shownName?: string } & PromptsCounted)
  | { type: "renameTag"; id: Id; name: string; shownName?: string }
  | ({ type: "deleteTag"; id: Id; shownName?: string } & PromptsCounted)
  | { type: "selectBank"; id: Id | null }
  | { type: "selectPromptTypes"; promptTypeIds: Id[] }
  | { type: "createPromptType"; name: string; icon: string }
  | { type: "updatePromptType"; id: Id; name: string; icon: string }
  | { type: "setTheme"; theme: Theme }
  | { type: "setInterfaceScale"; scale: number }
  | { type: "setViewMode"; viewMode: ViewMode }
  | { type: "setArrangement"; groupBy: GroupBy; orderBy: OrderBy }
  | { type: "setShowVariations"; enabled: boolean }
  | { type: "setChoice"; id: Id; optionId: Id; chosen: boolean; createdAt?: string; optionText?: string }
  | { type: "saveSharedBlock"; block: Block; opened?: Block }
  | { type: "deleteSharedBlock"; id: Id }
  | { type: "setGroupCollapsed"; key: string; collapsed: boolean }
  | { type: "setPromptExpanded"; id: Id; expanded: boolean; createdAt?: string }
  | { type: "recordCopy"; id: Id; createdAt?: string }
  | ({ type: "savePrompt"; id?: Id | null; opened?: OpenedPrompt } & PromptVersion)
  | ({ type: "deletePrompts" } & PromptsShown)
  | ({ type: "movePrompts"; bankId: Id; bankName?: string } & PromptsShown)
  | ({ type: "setPromptsType"; promptTypeId: Id | null } & PromptsShown)
  | ({ type: "tagPrompts"; tagName: string } & PromptsShown)
  | ({ type: "untagPrompts"; tagId: Id; tagName?: string } & PromptsShown);

/** Prompts a change acts on, each named by its id and its creation time as the page showed it:
 *  the library leaves a prompt made later under a deleted one's id alone. Banks and tags are
 *  named by their id and the name shown (`shownName`, `bankName`, `tagName`) the same way. */
export interface PromptsShown {
  ids: Id[];
  createdAt: string[];
}

/** What the question of a bank's or a tag's deletion counted: the number of prompts it reaches,
 *  and those of them that the snapshot holds (the prompts of the page's filter), each by its id
 *  and creation time. The library refuses the deletion once it would reach any other. */
export interface PromptsCounted {
  promptCount: number;
  promptIds: Id[];
  createdAt: string[];
}

export interface RuntimeInfo {
  testLibrary: boolean;
  macOS: boolean;
  updaterLogPath: string;
  appVersion: string;
}
