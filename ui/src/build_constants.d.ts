/** The update feed's address in the shell's packaged configuration, set when the page is built. */
declare const __UPDATE_FEED__: string;
