import { createRoot } from "react-dom/client";
import "./app.css";
import { App } from "./App";
import { enableDragRegions } from "./bridge";

enableDragRegions(document);
createRoot(document.getElementById("root")!).render(<App />);
