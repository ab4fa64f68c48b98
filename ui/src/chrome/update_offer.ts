// What the title bar, the menu and the start-up screen show of a release the update flow found.
export interface UpdateOffer {
  version: string;
  /** A download or an installation runs. */
  installing: boolean;
}
