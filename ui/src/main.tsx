import { createRoot } from "react-dom/client";
// One stylesheet, in this order: fonts, the base and shared controls, each part's rules, and
// reduced motion over everything.
import "./styles/fonts.css";
import "./styles/base.css";
import "./styles/chrome.css";
import "./styles/dialogs.css";
import "./styles/updates.css";
import "./styles/use.css";
import "./styles/manage.css";
import "./styles/blocks.css";
import "./styles/editor.css";
import "./styles/reduced_motion.css";
import { App } from "./App";
import { enableDragRegions } from "./native/bridge";
import { enableFocusByInput } from "./widgets/focus_by_input";
import { enableFocusKeeper } from "./widgets/focus_keeper";

enableDragRegions(document);
enableFocusByInput(document);
enableFocusKeeper(document);
createRoot(document.getElementById("root")!).render(<App />);
